/*
 * Checks how a JSON input map becomes button and axis bindings, and how polling copes with names
 * the map lacks. The tests load the shipped map or hand text to InputMap::Parse, then look
 * bindings up by name: FindButton and FindAxis give an index into buttons() and axes(), while
 * InputNames turns a key or controller name into the number a binding stores. The last test polls
 * through engine::Input instead, with a test world that steps the frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputNames.h"
#include "support/InputTestWorld.h"
#include "support/Refused.h"

namespace {

using engine::InputMap;
using engine::InputNames;

bool Has(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

TEST(InputMapTest, ShippedMapBindsEveryNameTheGameUses) {
  InputMap map = InputMap::Load(InputMap::DefaultPath());
  for (const char* b : {"Jump", "Roll", "Drop", "TimeRewind", "TimeSlow", "Walk", "Interact", "Toggle", "RightWeapon",
                        "LeftWeapon", "Fire", "Reload"}) {
    // The index is negative for a name the map lacks, so the ASSERT has to end the test before the
    // index is used.
    int i = map.FindButton(b);
    ASSERT_GE(i, 0) << b;
    const auto& binding = map.buttons()[i];
    EXPECT_FALSE(binding.keys.empty()) << b << " has no key";
    // A controller binding may sit in either list, so this fails only when both are empty.
    EXPECT_FALSE(binding.padButtons.empty() && binding.padTriggers.empty()) << b << " has no controller button";
  }
  for (const char* a : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"}) EXPECT_GE(map.FindAxis(a), 0) << a;

  // Returns a copy of the binding, which lives until the end of the statement using it. The index
  // is not checked again, since the names passed below have all been through the ASSERT in the
  // loop.
  auto button = [&](const char* n) { return map.buttons()[map.FindButton(n)]; };
  EXPECT_TRUE(Has(button("Jump").keys, InputNames::Key("Space")));
  EXPECT_TRUE(Has(button("Walk").keys, InputNames::Key("Left Shift")));
  EXPECT_TRUE(Has(button("TimeRewind").keys, InputNames::Key("T")));
  EXPECT_TRUE(Has(button("TimeSlow").keys, InputNames::Key("Y")));
  EXPECT_TRUE(Has(button("TimeRewind").padButtons, InputNames::PadButton("leftshoulder")));
  EXPECT_TRUE(Has(button("TimeSlow").padButtons, InputNames::PadButton("rightshoulder")));

  auto axis = [&](const char* n) { return map.axes()[map.FindAxis(n)]; };
  EXPECT_TRUE(Has(axis("Horizontal").positiveKeys, InputNames::Key("D")));
  EXPECT_TRUE(Has(axis("Horizontal").negativeKeys, InputNames::Key("Left")));
  EXPECT_TRUE(Has(axis("Vertical").positiveKeys, InputNames::Key("W")));
  EXPECT_TRUE(Has(axis("Vertical").positiveKeys, InputNames::Key("Up")));
  EXPECT_EQ(axis("Vertical").padAxis, InputNames::PadAxis("lefty"));
  EXPECT_TRUE(axis("Vertical").invert);  // SDL's stick y points down; forward is +1
  EXPECT_EQ(axis("Mouse X").mouseAxis, 0);
  EXPECT_EQ(axis("Mouse Y").padAxis, InputNames::PadAxis("righty"));
}

TEST(InputMapTest, BadMapsAreRefusedNamingFileAndField) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Where a field is at fault, the message is the file name given to Parse, the path to the field
  // and the reason. List positions count from 0, so the second key in the "Spcae" case is keys[1].
  // Broken JSON has no field to name and gets a position instead: the first text is 25 characters
  // long, so its error is at column 26, just past the end.
  const Case cases[] = {
      {R"({"buttons": {}, "axes": {)", "map.json: not valid JSON: parse error at line 1, column 26"},
      {R"([])", "map.json: expected an object"},
      {R"({"axes": {}})", "map.json: buttons: missing"},
      {R"({"buttons": {}, "axes": {}, "extra": 1})", "map.json: extra: unknown field"},
      {R"({"buttons": {"Jump": {"keys": ["Space", "Spcae"]}}, "axes": {}})",
       "map.json: buttons.Jump.keys[1]: unknown key name \"Spcae\""},
      {R"({"buttons": {"Jump": {"keys": "Space"}}, "axes": {}})", "map.json: buttons.Jump.keys: expected a list"},
      {R"({"buttons": {"Jump": {"gamepad": ["leftx"]}}, "axes": {}})",
       "map.json: buttons.Jump.gamepad[0]: unknown controller button \"leftx\""},
      {R"({"buttons": {"Fire": {"mouse": ["thumb"]}}, "axes": {}})",
       "map.json: buttons.Fire.mouse[0]: unknown mouse button \"thumb\""},
      {R"({"buttons": {"Jump": {"key": ["Space"]}}, "axes": {}})", "map.json: buttons.Jump.key: unknown field"},
      {R"({"buttons": {}, "axes": {"Horizontal": {"gamepad": "sideways"}}})",
       "map.json: axes.Horizontal.gamepad: unknown controller axis \"sideways\""},
      {R"({"buttons": {}, "axes": {"Horizontal": {"deadZone": 1.5}}})",
       "map.json: axes.Horizontal.deadZone: must be between 0 and 0.99, not 1.5"},
      {R"({"buttons": {}, "axes": {"Horizontal": {"range": 0}}})", "map.json: axes.Horizontal.range: must be between"},
      {R"({"buttons": {}, "axes": {"Horizontal": {"gravity": "fast"}}})",
       "map.json: axes.Horizontal.gravity: expected a number"},
      {R"({"buttons": {}, "axes": {"Mouse X": {"mouse": "z"}}})",
       "map.json: axes.Mouse X.mouse: expected \"x\" or \"y\""},
      {R"({"version": 2, "buttons": {}, "axes": {}})", "map.json: version: only version 1 is known"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        testing_support::Refused<engine::InputMapError>([&] { InputMap::Parse(c.text, "map.json"); }, {c.message}))
        << c.text;
  }
}

TEST(InputMapTest, UnknownNamesAreWarnedOnceNotOnEveryPoll) {
  testing_support::InputTestWorld world;
  engine::LogCapture log;
  // Three rounds of four polls make 12 lookups of unknown names. A poll of an unknown name still
  // answers, with false or 0, so a misspelt name does not stop the caller.
  for (int i = 0; i < 3; ++i) {
    world.Step();
    EXPECT_FALSE(engine::Input::GetButton("Jupm"));
    EXPECT_FALSE(engine::Input::GetButtonDown("Jupm"));
    EXPECT_EQ(engine::Input::GetAxis("Sideways"), 0.0f);
    EXPECT_FALSE(engine::Input::GetKeyDown("NoSuchKey"));
  }
  // One warning for each distinct name, not for each call: "Jupm" is asked for by both GetButton
  // and GetButtonDown but counts once, beside "Sideways" and "NoSuchKey".
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no button \"Jupm\""));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no axis \"Sideways\""));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no key \"NoSuchKey\""));
}

}  // namespace
