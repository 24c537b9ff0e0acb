// The touch layer of the levels (assets/templates/touch_controls.json) driving a character's input
// component: fingers injected on the canvas and input-script pointer actions by element name.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/AxisInputReceiver.h"
#include "engine/input/InputAction.h"
#include "support/InputTestWorld.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerInput.h"
#include "engine/ui/RectTransform.h"
#include "game/character/input/CameraScroller.h"
#include "game/character/input/InputManager.h"
#include "game/character/input/MobileButton.h"
#include "game/character/input/MobileInputController.h"
#include "game/character/input/MobileJoystick.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "support/LogExpectations.h"
#include "support/JsonReader.h"

namespace {

using engine::PointerInput;
using engine::Preferences;
using Varnhal::ThirdPersonSystem::CameraScroller;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using Varnhal::ThirdPersonSystem::InputButton;
using Varnhal::ThirdPersonSystem::InputManager;
using Varnhal::ThirdPersonSystem::MobileButton;
using Varnhal::ThirdPersonSystem::MobileInputController;
using Varnhal::ThirdPersonSystem::MobileJoystick;

// A free-look camera stand-in: the look input it is handed, frame by frame.
class TouchLookProbe : public engine::Component, public engine::AxisInputReceiver {
 public:
  // Overwritten at each call, so a test reads the last look input handed over. It starts at zero,
  // so a test has to drive it away from zero before a zero proves anything.
  glm::vec2 got{0.0f};
  void SetAxisInputValues(float h, float v) override { got = {h, v}; }
};
// Makes the type known by name, which is how the "Look" object in the level text below gets its
// component.
ENGINE_REGISTER_COMPONENT(TouchLookProbe);

// The touch layer comes before the character, so the controller must wait for the input component's
// creation (which clears manual mode) whatever the order in the file.
const char* kLevel = R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"template": "touch_controls"},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Look", "components": [{"type": "TouchLookProbe"}]},
  {"name": "Player", "tag": "Player", "components": [{"type": "InputManager"}]}]})";

// Loading is left to the test body rather than SetUp, so that preferences and the touch switch can
// be set first; both take effect when a level starts. A test may load more than once, and whatever
// it took from the earlier scene is then stale.
class TouchControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Screen::Reset();
    // The switch is static and decides at level start whether the layer is active, so it has to be
    // on before the test loads anything.
    MobileInputController::SetTouchControlsEnabled(true);
  }
  // Static state outlives the fixture; left on, the switch would carry over into whichever test
  // runs next in the process.
  void TearDown() override { MobileInputController::SetTouchControlsEnabled(false); }

  void Load() {
    world.LoadText(kLevel);
    // One frame runs before the lookups, so the controller has had the chance to find the
    // character and bind its controls.
    world.Step();
    input = world.scene().Find("Player")->GetComponent<InputManager>();
    // The argument lets the search return inactive objects as well. With touch switched off the
    // controller's object is inactive, and a test still needs to get hold of it.
    controls = world.scene().FindObjectOfType<MobileInputController>(true);
    look = world.scene().Find("Look")->GetComponent<TouchLookProbe>();
  }
  // The first object with the name wins. A miss is recorded as a failure without stopping the
  // test, so the scene's first object is returned to keep the reference valid; the scene must hold
  // at least one object.
  engine::SceneObject& Obj(const char* name) {
    for (auto& o : world.scene().objects())
      if (o->name() == name) return *o;
    ADD_FAILURE() << "no object " << name;
    return *world.scene().objects().front();
  }
  // Asks about the whole parent chain, so a control also counts as hidden when one of its parents
  // is switched off.
  bool Shown(const char* name) { return Obj(name).activeInHierarchy(); }
  // Gives screen pixels, the unit of the injected fingers. A hidden control is not found, so
  // centres must be taken while the layer is shown; a miss fails the test and yields (0, 0).
  glm::vec2 Centre(const char* name) {
    auto info = PointerInput::FindElement(world.scene(), name);
    EXPECT_TRUE(info.has_value()) << name << " is not on the canvas";
    return info ? info->center : glm::vec2(0.0f);
  }
  // Screen pixels per canvas unit. The lookup is dereferenced directly, so the joystick has to be
  // on the canvas when this is called.
  float Scale() { return PointerInput::FindElement(world.scene(), "Joystick")->scaleFactor; }
  MobileJoystick& Stick() { return *Obj("Joystick").GetComponent<MobileJoystick>(); }
  // The stick's base radius in screen pixels.
  float StickRadiusPx() { return Stick().m_BackgroundRect->size().x * 0.5f * Scale(); }
  // Sends the action the way an input script does, by element name, so no coordinates are passed.
  void ScriptPointer(engine::InputAction::Kind kind, const std::string& element) {
    engine::InputAction a;
    a.kind = kind;
    a.name = element;
    world.input->Apply(a);
  }

  testing_support::InputTestWorld world;
  // These three point into the loaded scene without owning anything. They stay null until Load
  // runs, and a second Load replaces them.
  InputManager* input = nullptr;
  MobileInputController* controls = nullptr;
  TouchLookProbe* look = nullptr;
};

// Compares each axis by itself, so the tolerance bounds x and y and not the distance between the
// two points.
void ExpectVec2(glm::vec2 got, glm::vec2 want, const std::string& what, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

TEST_F(TouchControlsTest, TheLayerTakesOverTheCharactersInputWithItsControlsBound) {
  Load();
  ASSERT_NE(controls, nullptr);
  EXPECT_TRUE(input->touchControls);
  EXPECT_EQ(controls->m_Character.get(), input);
  // The same seven that EachButtonDrivesItsRecordByScript walks through; a new button in the
  // template needs a row there too.
  EXPECT_EQ(controls->m_Buttons.size(), 7u);
  // An ASSERT, because the next lines dereference both.
  ASSERT_TRUE(controls->m_Movement && controls->m_CameraController);
  EXPECT_EQ(controls->m_Movement->m_InputManager.get(), input);
  EXPECT_EQ(controls->m_CameraController->m_InputManager.get(), input);

  // Every control a script names is on the canvas; the camera area's centre is clear of the buttons
  // in front of it, so a drag there turns the camera.
  for (const char* name : {"Joystick", "Jump", "Roll", "Drop", "TimeSlow", "CameraArea"}) Centre(name);
  EXPECT_EQ(world.scene().System<engine::CanvasSystem>().Raycast(Centre("CameraArea")), &Obj("CameraArea"));

  // The keyboard and gamepad keep working beside the touch controls, and the two combine: a touch
  // release does not let go of a key still held, and the stick adds to the keys' movement.
  world.input->Press("Jump");
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed && input->jumpButton.IsPressed);
  world.Step();
  EXPECT_TRUE(input->jumpButton.IsPressed);
  EXPECT_FALSE(input->jumpButton.WasPressed);
  // Hands the record a touch release directly while the key is still down. One source letting go
  // must show neither a release edge nor a lifted button as long as the other holds.
  input->jumpButton.SetTouchState(false, true, false);
  EXPECT_TRUE(input->jumpButton.IsPressed);
  EXPECT_FALSE(input->jumpButton.WasReleased);
  world.input->Release("Jump");
  world.Step();
  // The release edge appears now that the key, the last source holding the button, has gone up.
  EXPECT_TRUE(input->jumpButton.WasReleased);
  EXPECT_FALSE(input->jumpButton.IsPressed);
  world.input->SetAxis("Vertical", 1.0f);
  world.Step(2);
  ExpectVec2(glm::vec2(input->Move()), {0, 1}, "keys move the character");
  input->SetTouchMove({0.5f, 0.5f, 0.0f});
  // The sum is limited per axis: x is 0 + 0.5 = 0.5, y is 1 + 0.5 = 1.5 cut to 1. No frame runs in
  // between, so Move has to reflect the new touch value at once.
  ExpectVec2(glm::vec2(input->Move()), {0.5f, 1}, "keys and stick together, each axis within -1 to 1");
  world.input->SetAxis("Vertical", 0.0f);
}

TEST_F(TouchControlsTest, TheStickDeflectsWithinItsRadiusAndComesBack) {
  Load();
  MobileJoystick& stick = Stick();
  const float r = StickRadiusPx();
  // The finger moves in screen pixels but the knob's anchoredPosition is in canvas units, hence a
  // second radius without the scale.
  const float rUnits = stick.m_BackgroundRect->size().x * 0.5f;
  // Each component of a diagonal of length 1, about 0.707. The finger at (-2, -2) is 2.83 radii
  // out, and dividing by that length gives (-0.707, -0.707).
  const float s = std::sqrt(0.5f);
  struct Case {
    glm::vec2 offset;  // of the finger from the base's centre, in radii
    bool invertY, camera;
    glm::vec2 output;
  };
  const Case cases[] = {
      {{0.0f, 0.5f}, false, false, {0.0f, 0.5f}},
      {{-0.3f, -0.4f}, false, false, {-0.3f, -0.4f}},
      {{3.0f, 0.0f}, false, false, {1.0f, 0.0f}},  // three radii out: length 1, same direction
      {{-2.0f, -2.0f}, false, false, {-s, -s}},
      {{0.0f, 0.8f}, true, false, {0.0f, -0.8f}},  // inverted: up gives a negative y
      {{0.6f, 0.0f}, false, true, {0.6f, 0.0f}},   // a camera stick turns the view instead
  };
  for (const Case& c : cases) {
    std::string what = "finger at " + std::to_string(c.offset.x) + "," + std::to_string(c.offset.y) +
                       (c.invertY ? " inverted" : "") + (c.camera ? " camera" : "");
    // The settings are changed on the live stick between cases, so they must take effect without a
    // reload.
    stick.InvertY = c.invertY;
    stick.IsCameraJoystick = c.camera;
    const glm::vec2 centre = Centre("Joystick");
    PointerInput::InjectDown(0, centre + glm::vec2(0.1f, 0.0f) * r);  // the press alone deflects
    // Checked before any frame runs: the press has to set the deflection itself and not wait for a
    // move or an update.
    EXPECT_NEAR(stick.targetPoint.x, 0.1f, 1e-3f) << what;
    PointerInput::InjectMove(0, centre + c.offset * r);
    // No further move arrives during the two frames, so the deflection also has to persist.
    world.Step(2);
    ExpectVec2(c.camera ? input->ScrollView() : glm::vec2(input->Move()), c.output, what);
    // The stick feeds either the movement or the view. The one it does not feed must stay at zero,
    // or a camera stick would also walk the character.
    ExpectVec2(c.camera ? glm::vec2(input->Move()) : input->ScrollView(), {0, 0}, what + ": other output");
    // The small slack allows for float rounding when a far finger is scaled back to length 1.
    EXPECT_LE(glm::length(stick.targetPoint), 1.0f + 1e-5f) << what;
    // The knob follows the limited deflection and so cannot leave the base with the finger. With a
    // radius of 100 units and a move range of 1, a deflection of 0.5 puts it 50 units out. The
    // wider tolerance is in canvas units, not in fractions of the radius.
    ExpectVec2(stick.m_HandleStickRect->anchoredPosition, stick.targetPoint * rUnits * stick.m_MoveRange,
               what + ": knob", 0.05f);

    // Lifting also frees the stick for the next case, which presses with finger 0 again.
    PointerInput::InjectUp(0, centre + c.offset * r);
    world.Step();
    ExpectVec2(glm::vec2(input->Move()), {0, 0}, what + ": released");
    ExpectVec2(input->ScrollView(), {0, 0}, what + ": released");
    ExpectVec2(stick.m_HandleStickRect->anchoredPosition, {0, 0}, what + ": knob back");
  }
}

TEST_F(TouchControlsTest, OneFingerSteersWhileAnotherJumps) {
  Load();
  const float r = StickRadiusPx();
  const glm::vec2 stick = Centre("Joystick");
  // Pressed dead centre, so the press adds no deflection and the 0.7 comes from the move alone.
  PointerInput::InjectDown(0, stick);
  PointerInput::InjectMove(0, stick + glm::vec2(0.0f, 0.7f * r));
  world.Step();
  PointerInput::InjectDown(1, Centre("Jump"));
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed && input->jumpButton.IsPressed);
  EXPECT_NEAR(input->Move().y, 0.7f, 1e-3f);
  // A second finger landing on the stick does not take it from the first.
  PointerInput::InjectDown(2, stick - glm::vec2(0.0f, 0.5f * r));
  // Neither the landing nor the lifting of finger 2 may count: taking over would turn y to -0.5,
  // and its release would zero the stick under finger 0.
  PointerInput::InjectUp(2, stick - glm::vec2(0.0f, 0.5f * r));
  world.Step();
  EXPECT_FALSE(input->jumpButton.WasPressed) << "a press is seen for one frame";
  EXPECT_TRUE(input->jumpButton.IsPressed);
  EXPECT_NEAR(input->Move().y, 0.7f, 1e-3f);

  PointerInput::InjectMove(0, stick + glm::vec2(0.7f * r, 0.0f));
  // The move of one finger and the lift of the other fall into the same frame and must each reach
  // their own control.
  PointerInput::InjectUp(1, Centre("Jump"));
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasReleased && !input->jumpButton.IsPressed);
  EXPECT_NEAR(input->Move().x, 0.7f, 1e-3f);
  world.Step();
  EXPECT_FALSE(input->jumpButton.WasReleased);
  EXPECT_NEAR(input->Move().x, 0.7f, 1e-3f) << "the stick holds while the finger rests";
}

TEST_F(TouchControlsTest, EachButtonDrivesItsRecordByScript) {
  // Set before Load, because the rewind button stays hidden, and so cannot be pressed by name,
  // unless this is 1 when the controls are shown.
  Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  Load();
  using Kind = engine::InputAction::Kind;
  struct Case {
    const char* element;
    InputButton* record;
  };
  // Built after Load, since the pointers aim into the InputManager of the loaded scene. Crouch and
  // Aim write to action01 and action02, the two pairs whose names do not match.
  const Case cases[] = {{"Jump", &input->jumpButton},
                        {"Roll", &input->rollButton},
                        {"Drop", &input->dropButton},
                        {"TimeSlow", &input->timeSlowButton},
                        {"TimeRewind", &input->timeRewindButton},
                        {"Crouch", &input->action01},
                        {"Aim", &input->action02}};
  for (const Case& c : cases) {
    auto& button = *Obj(c.element).GetComponent<MobileButton>();
    ScriptPointer(Kind::PointerDown, c.element);
    world.Step();
    EXPECT_TRUE(c.record->WasPressed && c.record->IsPressed) << c.element;
    EXPECT_EQ(button.m_TargetGraphic->tint, button.PressedColor) << c.element;
    world.Step();
    EXPECT_TRUE(!c.record->WasPressed && c.record->IsPressed) << c.element << " held";
    // A button wired to the wrong record would show up here as a second pressed record.
    for (const Case& other : cases)
      if (other.record != c.record) {
        EXPECT_FALSE(other.record->IsPressed) << c.element << " pressed " << other.element;
      }
    ScriptPointer(Kind::PointerUp, c.element);
    world.Step();
    EXPECT_TRUE(c.record->WasReleased && !c.record->IsPressed) << c.element;
    EXPECT_EQ(button.m_TargetGraphic->tint, button.NormalColor) << c.element;
    // A tap that begins and ends between two frames still shows both edges, once.
    ScriptPointer(Kind::Tap, c.element);
    world.Step();
    // Both edges are true in the same frame while IsPressed is false, so code that looks at
    // IsPressed alone never notices such a tap.
    EXPECT_TRUE(c.record->WasPressed && c.record->WasReleased && !c.record->IsPressed) << c.element << " tap";
    world.Step();
    EXPECT_FALSE(c.record->WasPressed || c.record->WasReleased) << c.element << " after the tap";
  }
}

TEST_F(TouchControlsTest, TheCameraAreaTurnsByEachFramesDragTimesTheSensitivity) {
  Load();
  // The expected values below are pixels times this factor, so 30 pixels turn into 6.
  EXPECT_FLOAT_EQ(controls->m_CameraController->m_XSenstivity, 0.2f);
  const glm::vec2 start = Centre("CameraArea");
  PointerInput::InjectDown(0, start);
  world.Step();
  // Unlike the stick, the area measures movement and not position, so a press alone gives nothing.
  ExpectVec2(input->ScrollView(), {0, 0}, "pressed, not moved");
  // Two moves in one frame: the frame's whole drag counts.
  PointerInput::InjectMove(0, start + glm::vec2(20, -5));
  PointerInput::InjectMove(0, start + glm::vec2(30, -10));
  world.Step();
  // The drag counts from where the frame began: (30, -10) * 0.2 = (6, -2). Using the last move
  // alone would give (2, -1).
  ExpectVec2(input->ScrollView(), {6.0f, -2.0f}, "dragged 30,-10 px");
  ExpectVec2(look->got, {6.0f, -2.0f}, "the cameras get it");
  PointerInput::InjectMove(0, start + glm::vec2(20, -10));
  world.Step();
  // Measured from the previous frame's position and not from the press: x goes from 30 to 20, and
  // -10 * 0.2 = -2.
  ExpectVec2(input->ScrollView(), {-2.0f, 0.0f}, "dragged back 10 px");
  // A resting finger: the last drag still serves one frame, then the camera stops turning.
  world.Step();
  ExpectVec2(look->got, {-2.0f, 0.0f}, "the frame after the last move");
  world.Step();
  ExpectVec2(look->got, {0.0f, 0.0f}, "finger resting");
  PointerInput::InjectMove(0, start + glm::vec2(25, -10));
  world.Step();
  // The rest did not lose the reference point: from x = 20 to 25 is 5 pixels, times 0.2 is 1.
  ExpectVec2(input->ScrollView(), {1.0f, 0.0f}, "moving again");
  PointerInput::InjectUp(0, start + glm::vec2(25, -10));
  // Read without a step in between, so lifting the finger has to clear the look input itself.
  ExpectVec2(input->ScrollView(), {0, 0}, "lifted");
}

TEST_F(TouchControlsTest, AScriptDragsTheStickAndTheCameraByReferencePixels) {
  Load();
  using Kind = engine::InputAction::Kind;
  const float rUnits = Stick().m_BackgroundRect->size().x * 0.5f;
  auto drag = [&](const char* element, glm::vec2 by, int frames) {
    engine::InputAction a;
    a.kind = Kind::Drag;
    a.name = element;
    // Given in canvas units, so the stick's distance uses the unscaled radius, while the camera's
    // result below has to be multiplied by the scale.
    a.point = glm::dvec2(by);
    a.frames = frames;
    world.input->Apply(a);
  };
  drag("Joystick", {0.0f, 0.5f * rUnits}, 5);
  drag("CameraArea", {-100.0f, 0.0f}, 10);
  // Six frames are enough for the stick's five-frame drag to finish and hold at 0.5, while the
  // camera's ten-frame drag is still running and so still yields a turn.
  world.Step(6);
  ExpectVec2(glm::vec2(input->Move()), {0.0f, 0.5f}, "stick pushed half way up", 2e-3f);
  // 10 reference pixels a frame, in screen pixels, times the default sensitivity.
  ExpectVec2(input->ScrollView(), {-10.0f * Scale() * 0.2f, 0.0f}, "camera dragged left", 2e-3f);
  ScriptPointer(Kind::PointerUp, "Joystick");
  // This lift comes after six of the drag's ten frames, so it also has to end a drag that is still
  // under way.
  ScriptPointer(Kind::PointerUp, "CameraArea");
  world.Step();
  ExpectVec2(glm::vec2(input->Move()), {0, 0}, "stick let go");
  ExpectVec2(input->ScrollView(), {0, 0}, "camera let go");
}

TEST_F(TouchControlsTest, TheSensitivityIsThePlayersSettingAndDefaultsOnce) {
  engine::LogCapture log;
  Load();
  // Absent: 0.2, stored and saved at the first level start.
  ASSERT_TRUE(std::filesystem::exists(Preferences::FilePath()));
  const auto saved = testing_support::ReadJsonFile(Preferences::FilePath());
  EXPECT_FLOAT_EQ(static_cast<float>(saved["floats"]["SLIDER"].num()), 0.2f);

  // The settings slider changes it; the next level start uses the new value and keeps it.
  Preferences::SetFloat(CameraScroller::SLIDER, 0.7f);
  Load();
  EXPECT_FLOAT_EQ(controls->m_CameraController->m_XSenstivity, 0.7f);
  EXPECT_FLOAT_EQ(controls->m_CameraController->m_YSenstivity, 0.7f);
  EXPECT_FLOAT_EQ(Preferences::GetFloat(CameraScroller::SLIDER), 0.7f);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

  // A whole number where the setting should be (a hand-edited file) is reported and reset.
  Preferences::SetInt(CameraScroller::SLIDER, 3);
  testing_support::ExpectLoggedError notASensitivity("\"SLIDER\" is not a camera sensitivity");
  Load();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"SLIDER\""));
  EXPECT_FLOAT_EQ(controls->m_CameraController->m_XSenstivity, 0.2f);
  EXPECT_FLOAT_EQ(Preferences::GetFloat(CameraScroller::SLIDER), 0.2f);
}

TEST_F(TouchControlsTest, TheRewindButtonWaitsForTheUnlockAndTheNextShow) {
  Load();
  EXPECT_FALSE(Shown("TimeRewind")) << "locked from the start";
  EXPECT_TRUE(Shown("TimeSlow"));
  // This event shows the controls, and the unlock is looked up again each time it is published
  // here.
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  EXPECT_FALSE(Shown("TimeRewind"));
  Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 2);  // only 1 unlocks
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  EXPECT_FALSE(Shown("TimeRewind"));

  Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  world.Step();
  // A changed preference alone is not noticed by a running frame; the button waits for the event.
  EXPECT_FALSE(Shown("TimeRewind")) << "shown from the next show on";
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  EXPECT_TRUE(Shown("TimeRewind"));
  ScriptPointer(engine::InputAction::Kind::PointerDown, "TimeRewind");
  world.Step();
  EXPECT_TRUE(input->timeRewindButton.WasPressed);
}

TEST_F(TouchControlsTest, DisablingInputHidesTheControlsAndLetsGoOfEverything) {
  Load();
  const glm::vec2 stick = Centre("Joystick"), area = Centre("CameraArea"), jump = Centre("Jump");
  PointerInput::InjectDown(0, stick);
  // A full radius up gives y = 1, and the 40 pixels below give a look input of 8 at the default
  // sensitivity, well clear of the thresholds asserted next.
  PointerInput::InjectMove(0, stick + glm::vec2(0.0f, StickRadiusPx()));
  PointerInput::InjectDown(1, area);
  PointerInput::InjectMove(1, area + glm::vec2(40, 0));
  PointerInput::InjectDown(2, jump);
  world.Step();
  // These have to hold first; otherwise the zeros checked after the event would prove nothing.
  ASSERT_GT(input->Move().y, 0.9f);
  ASSERT_GT(input->ScrollView().x, 1.0f);
  ASSERT_TRUE(input->jumpButton.IsPressed);

  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
  for (const char* name : {"Joystick", "CameraArea", "Jump", "Roll", "Drop", "TimeSlow"})
    EXPECT_FALSE(Shown(name)) << name;
  // Hiding switches off the controls but not the controller's own object, unlike a level without
  // touch, where that object is inactive as well.
  EXPECT_TRUE(controls->object().activeInHierarchy());
  ExpectVec2(glm::vec2(input->Move()), {0, 0}, "stick zeroed at once");
  ExpectVec2(input->ScrollView(), {0, 0}, "look zeroed at once");
  // The held jump is let go: its release is seen, and the record is not left pressed.
  EXPECT_TRUE(input->jumpButton.WasReleased && !input->jumpButton.IsPressed);
  world.Step();
  // The event came between two frames, so the release edge has to survive one complete step before
  // it clears, or a reader in that frame would miss it.
  EXPECT_TRUE(input->jumpButton.WasReleased) << "a whole frame sees the release";
  world.Step();
  EXPECT_FALSE(input->jumpButton.WasReleased || input->jumpButton.IsPressed);

  // The fingers lift while the controls are hidden; shown again, nothing is held and a new finger
  // takes the stick.
  PointerInput::InjectUp(0, stick);
  PointerInput::InjectUp(1, area);
  PointerInput::InjectUp(2, jump);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  world.Step(2);
  EXPECT_TRUE(Shown("Joystick") && Shown("CameraArea") && Shown("Jump"));
  EXPECT_FALSE(input->jumpButton.IsPressed || input->jumpButton.WasReleased);
  ExpectVec2(glm::vec2(input->Move()), {0, 0}, "shown again");
  // Uses an unused finger id on purpose: a stick that still believed finger 0 was holding it would
  // ignore finger 3.
  PointerInput::InjectDown(3, Centre("Joystick") + glm::vec2(-0.5f * StickRadiusPx(), 0.0f));
  world.Step();
  EXPECT_NEAR(input->Move().x, -0.5f, 1e-3f);
}

// In a level the screen carries the buttons for the moves met so far: the tutorial's two, slow
// motion from level 6, crouch and roll from level 7; the aim stance no level asks for. A scene that
// is no level (a gym, a lab) shows every button, and the rewind keeps its own lock throughout.
TEST_F(TouchControlsTest, ALevelShowsTheButtonsForTheMovesMetSoFar) {
  Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  struct Case {
    const char* scene;
    std::vector<std::string> shown;
  };
  const std::vector<std::string> all{"Jump", "Drop", "TimeRewind", "TimeSlow", "Roll", "Crouch", "Aim"};
  const Case cases[] = {
      {"tutorial_level", {"Jump", "Drop", "TimeRewind"}},
      {"level_1", {"Jump", "Drop", "TimeRewind"}},
      {"level_5", {"Jump", "Drop", "TimeRewind"}},
      {"level_6", {"Jump", "Drop", "TimeRewind", "TimeSlow"}},
      {"level_7", {"Jump", "Drop", "TimeRewind", "TimeSlow", "Roll", "Crouch"}},
      {"level_12", {"Jump", "Drop", "TimeRewind", "TimeSlow", "Roll", "Crouch"}},
      {"moves_gym", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    world.LoadText(kLevel, c.scene);
    world.Step();
    for (const std::string& name : all) {
      const bool wanted = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
      EXPECT_EQ(Shown(name.c_str()), wanted) << name;
    }
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
    EXPECT_EQ(Shown("Roll"), std::find(c.shown.begin(), c.shown.end(), "Roll") != c.shown.end()) << "each show";
  }
}

// A message that explains the controls shows them greyed and out of reach: they are there to see,
// no finger reaches them and nothing is left held; the next show makes them live again.
TEST_F(TouchControlsTest, AHeldShowKeepsTheControlsInSightButOutOfReach) {
  Load();
  const glm::vec2 stick = Centre("Joystick"), jump = Centre("Jump");
  PointerInput::InjectDown(0, stick);
  PointerInput::InjectMove(0, stick + glm::vec2(0.0f, StickRadiusPx()));
  world.Step();
  ASSERT_GT(input->Move().y, 0.9f);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
  controls->ShowHeld();
  EXPECT_TRUE(controls->held());
  EXPECT_FALSE(controls->shown());
  for (const char* name : {"Joystick", "CameraArea", "Jump", "Drop"}) EXPECT_TRUE(Shown(name)) << name;
  EXPECT_NEAR(engine::CanvasGroup::EffectOn(Obj("Jump")).alpha, MobileInputController::kHeldAlpha, 1e-6f);
  ExpectVec2(glm::vec2(input->Move()), {0, 0}, "the stick is let go");
  PointerInput::InjectUp(0, stick);
  PointerInput::InjectTap(1, jump);
  world.Step(2);
  EXPECT_FALSE(input->jumpButton.WasPressed || input->jumpButton.IsPressed) << "out of reach";

  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  EXPECT_FALSE(controls->held());
  EXPECT_NEAR(engine::CanvasGroup::EffectOn(Obj("Jump")).alpha, 1.0f, 1e-6f);
  PointerInput::InjectDown(2, jump);
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed);
}

TEST_F(TouchControlsTest, WithoutATouchScreenTheLayerStaysOutOfTheWay) {
  // Overrides SetUp's choice and has to come before Load, which is when the switch takes effect.
  MobileInputController::SetTouchControlsEnabled(false);
  Load();
  ASSERT_NE(controls, nullptr);
  EXPECT_FALSE(controls->object().activeInHierarchy());
  EXPECT_FALSE(input->touchControls);
  EXPECT_FALSE(PointerInput::FindElement(world.scene(), "Jump").has_value());
  world.input->Press("Jump");
  world.Step();
  EXPECT_TRUE(input->jumpButton.WasPressed) << "the keyboard and pads keep driving the character";
  // Hiding and showing leave it off.
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  EXPECT_FALSE(controls->object().activeInHierarchy());
}

TEST_F(TouchControlsTest, WithoutACharacterTheLayerIsInert) {
  engine::LogCapture log;
  // Load is not used here, because it looks up "Player" and "Look", which this level does not
  // have.
  world.LoadText(
      R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]},
                                 {"template": "touch_controls"}]})");
  world.Step();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no character input"));
  PointerInput::InjectDown(0, Centre("Joystick") + glm::vec2(30, 0));
  PointerInput::InjectTap(1, Centre("Jump"));
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
  world.Step(2);
  // Without a character the disable event does not hide the controls either.
  EXPECT_TRUE(Shown("Jump"));
}

TEST_F(TouchControlsTest, TheFirstLevelDrivesItsCharacterFromTheLayer) {
  for (bool tour : {true, false}) {
    // A static flag that survives scene changes, so each pass sets it before its level is loaded.
    Globals::s_LevelOverviewDone = !tour;
    world.LoadScene("level_1");
    world.Step(2);
    auto* player = world.scene().FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->GetComponent<InputManager>()->touchControls);
    // Hidden during the camera tour, shown when play starts.
    EXPECT_EQ(PointerInput::FindElement(world.scene(), "Jump").has_value(), !tour) << (tour ? "tour" : "play");
  }
}

TEST_F(TouchControlsTest, OnADesktopTheCommandLineAsksForTheLayer) {
  // No window here, so no touch screen: only --touch turns the controls on.
  for (bool touch : {true, false}) {
    app::CommandLine cl;
    cl.touch = touch;
    // SetUp has already turned the switch on, so the pass with false shows that this call also
    // turns it off and does not merely leave it alone.
    app::ConfigureGame(cl);
    EXPECT_EQ(MobileInputController::TouchControlsEnabled(), touch);
  }
}

}  // namespace
