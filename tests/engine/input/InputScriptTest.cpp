/*
 * Checks input scripts from text to effect. InputScript::Parse turns a JSON array into a list of
 * actions or refuses it, CheckElements later tests the canvas names, and the test world's input
 * plays the list back as its frames are stepped. Played actions show up in two places: named
 * buttons, keys and axes are read back through engine::Input, and pointer actions arrive at a
 * FakeCanvas that notes each call with its frame. A script has to be handed to Play before the
 * frames it names are stepped, and the first stepped frame is frame 0.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "support/InputTestWorld.h"
#include "engine/input/PointerTarget.h"
#include "support/Refused.h"

namespace {

using engine::InputAction;
using engine::InputScript;
using Kind = engine::InputAction::Kind;

// Button, key and axis names are checked while parsing, buttons and axes against the current input
// map, so a script with a misspelt one never becomes an InputScript. The name "run.json" is only a
// label for error messages; no file is read.
InputScript Parse(const std::string& text) { return InputScript::Parse(text, "run.json", engine::Input::map()); }

TEST(InputScriptTest, ReadsEveryKindOfAction) {
  InputScript s = Parse(R"([
    {"frame": 0, "press": "Jump", "comment": "jump at once"},
    {"frame": 2, "release": "Jump"},
    {"time": 0.5, "key_down": "Left Shift"},
    {"frame": 3, "axis": "Horizontal", "value": -0.25},
    {"frame": 4, "tap": "PauseButton"},
    {"frame": 5, "pointer_down": "Jump"},
    {"frame": 6, "pointer_up": "Jump"},
    {"frame": 7,
     "drag": "Joystick", "by": [10, -20], "frames": 4},
    {"frame": 8, "tap_at": [0.25, 1]},
    {"frame": 9, "pointer_down_at": [0.5, 0.5], "pointer": 2},
    {"frame": 9, "pointer_move_at": [0.6, 0.5], "pointer": 2},
    {"frame": 9, "pointer_up_at": [0.6, 0.5], "pointer": 2}
  ])");
  const auto& a = s.actions();
  ASSERT_EQ(a.size(), 12u);
  EXPECT_EQ(a[0].kind, Kind::Press);
  EXPECT_EQ(a[0].name, "Jump");
  EXPECT_EQ(a[0].line, 2);
  EXPECT_TRUE(a[2].atTime);
  EXPECT_DOUBLE_EQ(a[2].time, 0.5);
  EXPECT_EQ(a[2].kind, Kind::KeyDown);
  EXPECT_EQ(a[3].value, -0.25f);
  EXPECT_EQ(a[4].kind, Kind::Tap);
  EXPECT_EQ(a[7].kind, Kind::Drag);
  EXPECT_EQ(a[7].point, glm::dvec2(10, -20));
  EXPECT_EQ(a[7].frames, 4);
  EXPECT_EQ(a[7].line, 9);
  EXPECT_EQ(a[8].point, glm::dvec2(0.25, 1));
  EXPECT_EQ(a[9].pointer, 2);
  EXPECT_EQ(a[11].kind, Kind::PointerUpAt);

  // Written back, each action reads as itself.
  std::string text = "[";
  // The text holds just "[" before the first action, so only the later ones get a comma in front
  // and the result is a valid array.
  for (auto& x : a) text += (text.size() > 1 ? ",\n" : "\n") + InputScript::ToJson(x);
  InputScript again = Parse(text + "\n]");
  ASSERT_EQ(again.actions().size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(again.actions()[i].kind, a[i].kind);
    EXPECT_EQ(again.actions()[i].name, a[i].name);
    EXPECT_EQ(again.actions()[i].value, a[i].value);
    EXPECT_EQ(again.actions()[i].point, a[i].point);
  }
}

TEST(InputScriptTest, BadScriptsAreRefusedWithTheActionAndWhatIsWrong) {
  struct Case {
    // A std::string, not a const char*, because the last case builds its text of 1001 brackets at
    // run time.
    std::string text;
    const char* message;
  };
  // The expected messages are fragments, some with the file and action in front and some with the
  // reason alone. Order is checked between stamps of the same sort, frame against frame and time
  // against time. The huge integers guard against wrapping: cut to 32 bits, 4294967296 would
  // become pointer 0 and 4294967297 a drag of 1 frame, both of which would pass. 1e39 fits a
  // double but not a float, so it is refused as a value, while 1e400 already fails as a number and
  // names only its line.
  const Case cases[] = {
      {R"([{"frame": 0, "press": "Jump"},)", "run.json: line 1: not valid JSON"},
      {R"({"frame": 0})", "run.json: an input script is a JSON array of actions"},
      {"[\n\"jump\"]", "action [0] at line 2: expected an object"},
      {R"([{"press": "Jump"}])", "action [0] at line 1: needs exactly one of \"frame\" and \"time\""},
      {R"([{"frame": 1, "time": 1, "press": "Jump"}])", "needs exactly one of \"frame\" and \"time\""},
      {R"([{"frame": 1.5, "press": "Jump"}])", "\"frame\" must be a whole number"},
      {R"([{"time": -1, "press": "Jump"}])", "\"time\" must be a number of seconds"},
      {R"([{"frame": 5, "press": "Jump"}, {"frame": 4, "release": "Jump"}])",
       "action [1] at line 1: frame 4 comes after frame 5"},
      {R"([{"time": 2, "press": "Jump"}, {"time": 1, "release": "Jump"}])", "time 1 comes after time 2"},
      {R"([{"frame": 0}])", "no action (one of press, release, key_down"},
      {R"([{"frame": 0, "press": "Jump", "tap": "X"}])", "two actions in one entry (\"press\" and \"tap\")"},
      {R"([{"frame": 0, "press": "Jump", "value": 1}])", "unknown field \"value\" for \"press\""},
      {"[{\"frame\": 0, \"press\": \"Jump\"},\n {\"frame\": 1, \"press\": \"Jupm\"}]",
       "action [1] at line 2: unknown button \"Jupm\""},
      {R"([{"frame": 0, "key_down": "Spcae"}])", "unknown key \"Spcae\""},
      {R"([{"frame": 0, "axis": "Sideways", "value": 1}])", "unknown axis \"Sideways\""},
      {R"([{"frame": 0, "axis": "Horizontal"}])", "\"axis\" needs a \"value\" number"},
      {R"([{"frame": 0, "tap": ""}])", "\"tap\" names the object of a canvas element"},
      {R"([{"frame": 0, "drag": "Joystick", "frames": 3}])", "\"drag\" needs \"by\""},
      {R"([{"frame": 0, "drag": "Joystick", "by": [1], "frames": 3}])", "\"by\" must be a list of two numbers"},
      {R"([{"frame": 0, "drag": "Joystick", "by": [1, 2], "frames": 0}])", "\"drag\" needs \"frames\""},
      {R"([{"frame": 0, "tap_at": [0.5, 1.5]}])", "normalised screen point"},
      {R"([{"frame": 0, "pointer_up": "Jump"}])", "pointer_up \"Jump\" without a pointer_down or drag"},
      {R"([{"frame": 0, "pointer_down": "Jump"}, {"frame": 1, "drag": "Jump", "by": [0, 1], "frames": 1}])",
       "action [1] at line 1: \"Jump\" is still held"},
      {R"([{"frame": 0, "pointer_move_at": [0, 0]}])", "pointer_move_at for pointer 0 that is not down"},
      {R"([{"frame": 0, "pointer_down_at": [0, 0], "pointer": 1},
           {"frame": 0, "pointer_down_at": [0, 0], "pointer": 1}])",
       "pointer 1 is still down"},
      // Numbers beyond their range name the action too, or the line for one beyond a double.
      {"[{\"frame\": 0, \"press\": \"Jump\"},\n {\"frame\": 1, \"axis\": \"Horizontal\", \"value\": 1e400}]",
       "run.json: line 2: the number 1e400 is too big"},
      {R"([{"frame": 0, "axis": "Horizontal", "value": 1e39}])", "action [0] at line 1: \"value\" is out of range"},
      {R"([{"frame": 18446744073709551615, "press": "Jump"}])",
       "action [0] at line 1: \"frame\" must be a whole number"},
      {R"([{"frame": 0, "pointer_down_at": [0, 0], "pointer": 18446744073709551615}])",
       "\"pointer\" must be a pointer id"},
      {R"([{"frame": 0, "pointer_down_at": [0, 0], "pointer": 4294967296}])", "\"pointer\" must be a pointer id"},
      {R"([{"frame": 0, "drag": "Joystick", "by": [1, 2], "frames": 4294967297}])", "\"drag\" needs \"frames\""},
      {R"([{"frame": 0, "drag": "Joystick", "by": [1e300, 2], "frames": 3}])",
       "\"by\" is at most 1000000 reference pixels"},
      {"[" + std::string(1000, '['), "run.json: line 1: nested deeper than 100 levels"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(testing_support::Refused<engine::InputScriptError>([&] { Parse(c.text); }, {c.message})) << c.text;
  }
}

TEST(InputScriptTest, ElementNamesAreCheckedByTheGivenRule) {
  // Parse takes both tap names without knowing whether such elements exist, because that depends
  // on the canvas and is left to CheckElements.
  InputScript s =
      Parse(R"([{"frame": 0, "press": "Jump"}, {"frame": 1, "tap": "Pause"}, {"frame": 2, "tap": "Paws"}])");
  // The rule does not know "Jump", yet nothing is thrown: button names are not put to it.
  EXPECT_NO_THROW(s.CheckElements([](const std::string& n) { return n == "Pause" || n == "Paws"; }));
  // The index counts the whole list, not just the taps, so "Paws" is action [2].
  EXPECT_TRUE(testing_support::Refused<engine::InputScriptError>(
      [&] { s.CheckElements([](const std::string& n) { return n == "Pause"; }); },
      {"action [2] at line 1: unknown canvas element \"Paws\""}));
}

// A canvas stand-in: fixed element centres, and every pointer call it gets.
class FakeCanvas : public engine::PointerTarget {
 public:
  std::map<std::string, glm::vec2> elements{{"Pause", {100, 50}}, {"Joystick", {200, 600}}};
  std::vector<std::string> calls;
  bool HasElement(const std::string& n) override { return elements.count(n) > 0; }
  // An empty result stands for an element that is not there, which the player answers with a
  // warning rather than a pointer call.
  std::optional<glm::vec2> ElementCentre(const std::string& n) override {
    auto it = elements.find(n);
    return it == elements.end() ? std::nullopt : std::optional<glm::vec2>(it->second);
  }
  float ReferenceScale() override { return 2.0f; }
  // Writes one call as frame, kind, pointer id and position, for example "3 move 1000 210,580".
  // The frame is read at the moment of the call, so the list proves timing as well as order.
  // Casting to int drops any fraction of a pixel.
  void Note(const char* what, int id, glm::vec2 p) {
    calls.push_back(std::to_string(engine::Time::frameCount()) + " " + what + " " + std::to_string(id) + " " +
                    std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
  }
  void PointerDown(int id, glm::vec2 p) override { Note("down", id, p); }
  void PointerMove(int id, glm::vec2 p) override { Note("move", id, p); }
  void PointerUp(int id, glm::vec2 p) override { Note("up", id, p); }
};

// Plays scripts against the fake canvas. The provider is a global setting, so each test swaps it
// in SetUp and puts the old one back in TearDown.
class ScriptPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetProvider hands back the provider it replaces. The lambda captures this, so it must not
    // stay installed once the fixture is gone.
    canvasProvider = engine::PointerTarget::SetProvider([this](engine::Scene&) { return &canvas; });
  }
  void TearDown() override { engine::PointerTarget::SetProvider(canvasProvider); }
  FakeCanvas canvas;
  engine::PointerTarget::Provider canvasProvider;  // the real canvas's, put back afterwards
  testing_support::InputTestWorld world;
};

TEST_F(ScriptPlayTest, PointerActionsReachTheCanvasAtTheirFrames) {
  world.input->Play(Parse(R"([
    {"frame": 1, "tap": "Pause"},
    {"frame": 2, "drag": "Joystick", "by": [15, 30], "frames": 3},
    {"frame": 4, "tap": "Missing"},
    {"time": 0.1, "pointer_up": "Joystick"},
    {"frame": 7, "tap_at": [0.5, 0.25]}
  ])"));
  engine::LogCapture log;
  // Runs frames 0, 1 and 2. The drag starts in frame 2, so its touch is still in its first phase
  // here; one more step would move it on.
  world.Step(3);
  EXPECT_EQ(engine::Input::touchCount(), 1);  // the drag's pointer, held
  EXPECT_EQ(engine::Input::GetTouch(0).phase, engine::TouchPhase::Began);
  // Runs frames 3 to 8, enough for the last action at frame 7.
  world.Step(6);
  // The drag covers 15 x 2 = 30 pixels right and 30 x 2 = 60 up, split over 3 frames into steps of
  // 10 and -20. The pointer goes down at the element's centre in frame 2, moves in frames 3 to 5
  // and stays down until the script lifts it. A tap is down and up within one frame, and the point
  // [0.5, 0.25] lands on 640,180 of a 1280 x 720 screen. The missing element leaves no call at
  // frame 4.
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"1 down 1000 100,50", "1 up 1000 100,50",
                                                    // 15 x 30 reference pixels at scale 2, +y up on a y-down screen
                                                    "2 down 1000 200,600", "3 move 1000 210,580", "4 move 1000 220,560",
                                                    "5 move 1000 230,540",
                                                    "6 up 1000 230,540",  // time 0.1 s is the start of frame 6
                                                    "7 down 1000 640,180", "7 up 1000 640,180"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no active canvas element \"Missing\""));
  EXPECT_TRUE(world.input->scriptFinished());
}

TEST_F(ScriptPlayTest, TimeStampsOfAFixedStepRunAreCountedInFrames) {
  // 103.6 s is frame 6216 at 60 frames a second; a float clock summed frame by frame is a frame
  // late there, after the "frame" stamp listed before it, and warns that the list is out of order.
  world.input->Play(Parse(R"([{"frame": 6216, "key_down": "T"}, {"time": 103.6, "press": "Jump"}])"), 1.0 / 60.0);
  engine::LogCapture log;
  int64_t pressedAt = -1;
  // Stops at the press, or after 6220 frames so that a press that never comes fails the test
  // instead of hanging it.
  for (int f = 0; f < 6220 && pressedAt < 0; ++f) {
    world.Step();
    // Step has already moved the count on to the next frame, so the frame just played is one less.
    if (engine::Input::GetButtonDown("Jump")) pressedAt = engine::Time::frameCount() - 1;
  }
  EXPECT_EQ(pressedAt, 6216);
  EXPECT_TRUE(engine::Input::GetKey("T"));
  // A warning would mean the time stamp was placed on another frame than 6216. Its text is printed
  // on failure, and the check for an empty list keeps the index valid.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << (log.Lines().empty() ? "" : log.Lines()[0].second);
  // 0.1 s at 60 frames a second is 6 frames, although neither 0.1 nor 1/60 is exact in binary.
  EXPECT_EQ(engine::InputScriptPlayer::FrameAt(0.1, 1.0 / 60.0), 6);
  // A time too far off to count in frames is capped at 2^62, so the result never overflows an
  // int64_t.
  EXPECT_EQ(engine::InputScriptPlayer::FrameAt(1e300, 1.0 / 60.0), INT64_C(1) << 62);
}

TEST_F(ScriptPlayTest, NamedInputsFollowTheScript) {
  world.input->Play(Parse(R"([
    {"frame": 1, "press": "Jump"}, {"frame": 2, "key_down": "T"},
    {"frame": 2, "axis": "Mouse X", "value": 0.75}, {"frame": 3, "release": "Jump"}
  ])"));
  std::vector<int> down, held;
  // The first step plays frame 0, so position f in both lists belongs to frame f. Pressed at 1 and
  // released at 3, the button is held in frames 1 and 2 and counts as down only in frame 1.
  for (int f = 0; f < 5; ++f) {
    world.Step();
    down.push_back(engine::Input::GetButtonDown("Jump"));
    held.push_back(engine::Input::GetButton("Jump"));
  }
  EXPECT_EQ(down, (std::vector<int>{0, 1, 0, 0, 0}));
  EXPECT_EQ(held, (std::vector<int>{0, 1, 1, 0, 0}));
  // The key and the axis were set in frame 2 and nothing undoes them, so both still hold after
  // frame 4.
  EXPECT_TRUE(engine::Input::GetKey("T"));
  EXPECT_EQ(engine::Input::GetAxis("Mouse X"), 0.75f);
}

TEST_F(ScriptPlayTest, AnActionListedAfterALaterOneWaitsForItAndSaysSo) {
  // At 60 frames a second, time 0.1 is frame 6: the release listed after it cannot come first.
  world.input->Play(Parse(R"([{"frame": 1, "press": "Jump"}, {"time": 0.1, "key_down": "T"},
                              {"frame": 2, "release": "Jump"}])"));
  engine::LogCapture log;
  int releasedAt = -1;
  for (int f = 0; f < 8; ++f) {
    world.Step();
    if (engine::Input::GetButtonUp("Jump")) releasedAt = f;
  }
  // The list is played strictly in order, so the release happens in the key's frame, 6, and not in
  // its own, 2.
  EXPECT_EQ(releasedAt, 6);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "action [2] at line 2: is due at frame 2 but waited"));
}

}  // namespace
