// The game binary run as the player or a script runs it: arguments, exit status, standard error
// and the trace it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "game/events/Globals.h"
#include "support/DamagedAssets.h"
#include "support/GameProcess.h"
#include "support/JsonReader.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using testing_support::GameRun;
using testing_support::JsonValue;
using testing_support::ReadText;
using testing_support::RunGame;
using testing_support::TempDir;

std::vector<JsonValue> ReadTrace(const std::string& path) { return testing_support::ReadJsonLines(path); }

// The bus events of a trace as "NAME" or "NAME param".
std::vector<std::string> Events(const std::vector<JsonValue>& trace) {
  std::vector<std::string> out;
  for (auto& r : trace)
    if (r.contains("event")) out.push_back(r["event"].str() + (r["param"].isNull() ? "" : " " + r["param"].dump()));
  return out;
}

std::vector<std::string> Scenes(const std::vector<JsonValue>& trace) {
  std::vector<std::string> out;
  for (auto& r : trace)
    if (r.contains("scene")) out.push_back(r["scene"]);
  return out;
}

// The data and the trace both live in dir. Runs that share a TempDir therefore share stored
// preferences, and runs with separate ones know nothing of each other.
std::vector<std::string> Headless(const TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--trace", dir.file("t.jsonl")};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(GameBinaryTest, AFirstVisitOfALevelOpensOnItsTourAndRunsTheSameEveryTime) {
  // Two directories make both runs first visits; in a shared one the second could find what the
  // first had stored.
  TempDir first, second;
  for (const TempDir* dir : {&first, &second}) {
    GameRun run = RunGame(*dir, Headless(*dir, {"--scene", "level_1", "--frames", "120"}));
    ASSERT_EQ(run.status, 0) << run.err;
  }
  auto trace = ReadTrace(first.file("t.jsonl"));
  EXPECT_EQ(Scenes(trace), std::vector<std::string>{"level_1"});
  EXPECT_EQ(Events(trace), (std::vector<std::string>{"EVENT_DISABLE_INPUT", "GAME_CONTROLLER_STATE_CHANGED 2"}));
  // The traces are compared as raw text, so a record holding anything that differs between runs,
  // such as the wall clock or the directory's path, would break this.
  EXPECT_EQ(ReadText(first.file("t.jsonl")), ReadText(second.file("t.jsonl")));
}

// The counterpart of the test above: input is enabled instead of disabled and the state is 4
// instead of 2. Both events must come within ten frames.
TEST(GameBinaryTest, SkippingTheOverviewStartsTheLevelInPlay) {
  TempDir dir;
  GameRun run = RunGame(dir, Headless(dir, {"--scene", "level_1", "--frames", "10", "--skip-overview"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Events(ReadTrace(dir.file("t.jsonl"))),
            (std::vector<std::string>{"EVENT_ENABLE_INPUT", "GAME_CONTROLLER_STATE_CHANGED 4"}));
}

TEST(GameBinaryTest, AFirstLaunchGoesFromTheStartUpScreenToTheTutorialAndAfterItToTheLevelSelection) {
  TempDir dir;
  // First launch: the title for 5 s, then the tutorial; its skip button (top right) ends it.
  std::ofstream(dir.file("skip.json")) << R"([{"time": 7.0, "tap_at": [0.958, 0.079]}])";
  GameRun run = RunGame(dir, Headless(dir, {"--seconds", "8", "--input-script", dir.file("skip.json")}));
  ASSERT_EQ(run.status, 0) << run.err;
  auto trace = ReadTrace(dir.file("t.jsonl"));
  EXPECT_EQ(Scenes(trace), (std::vector<std::string>{"Dedication", "LoadingScene", "tutorial_level", "LoadingScene",
                                                     "LevelSelection"}));
  for (auto& r : trace)
    if (r.contains("scene") && r["scene"] == "tutorial_level") {
      EXPECT_NEAR(r["time"].num(), 5.0, 0.1);
    }
  EXPECT_NE(ReadText(dir.file("data/preferences.json")).find("\"SKIP_TUTORIAL\": 1"), std::string::npos);

  // Every later launch: the level selection; Enter picks the first level by keyboard alone.
  std::ofstream(dir.file("keys.json")) << R"([{"time": 5.5, "key_down": "Return"}, {"time": 5.55, "key_up": "Return"},
    {"time": 5.7, "key_down": "Return"}, {"time": 5.75, "key_up": "Return"}])";
  run = RunGame(dir, Headless(dir, {"--seconds", "6.5", "--input-script", dir.file("keys.json")}));
  ASSERT_EQ(run.status, 0) << run.err;
  trace = ReadTrace(dir.file("t.jsonl"));
  EXPECT_EQ(Scenes(trace),
            (std::vector<std::string>{"Dedication", "LoadingScene", "LevelSelection", "LoadingScene", "level_1"}));
}

TEST(GameBinaryTest, ADamagedPreferencesFileIsSetAsideAndTheGameRuns) {
  TempDir dir;
  fs::create_directories(dir.file("data"));
  std::ofstream(dir.file("data/preferences.json")) << "{\"version\": 1, \"ints\": {\"MUSIC_TOG";
  GameRun run = RunGame(dir, Headless(dir, {"--scene", "level_1", "--frames", "10"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("[error] preferences file " + dir.file("data/preferences.json") + " is damaged"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(fs::exists(dir.file("data/preferences.json.damaged")));
  auto trace = ReadTrace(dir.file("t.jsonl"));
  bool logged = false;
  for (auto& r : trace)
    logged |= r.contains("log") && r["level"] == "error" && r["log"].str().find("is damaged") != std::string::npos;
  EXPECT_TRUE(logged) << "the error is in the trace too";
  EXPECT_EQ(Events(trace).size(), 2u) << "the level runs as usual";
}

TEST(GameBinaryTest, BadArgumentsAndUnknownScenesExitWithTwoAndOneLineOfReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;  // the start of standard error's first line
    bool usageFollows;   // argument errors add the usage after the reason
  };
  const Case cases[] = {
      {{"--headless", "--scene", "no_such_scene", "--frames", "1"},
       "retrograde: unknown scene \"no_such_scene\"",
       false},
      {{"--bogus"}, "retrograde: unknown argument \"--bogus\"", true},
      {{"--frames", "0"}, "retrograde: --frames needs a whole number from 1 to 9007199254740992, not \"0\"", true},
      {{"--scene"}, "retrograde: --scene needs a value", true},
      {{"--frames", "2", "--seconds", "1"}, "retrograde: --frames and --seconds cannot be used together", true},
      // Frame counts that would wrap: a run for ever, or one cut to the default 10 s.
      {{"--headless", "--frame-dt", "1e-300", "--seconds", "1"},
       "retrograde: --frame-dt must be at least 0.0001 seconds",
       true},
      {{"--headless", "--seconds", "1e300"}, "retrograde: --seconds is too long", true},
      {{"--headless", "--frame-dt", "0.0001", "--seconds", "1e12"}, "retrograde: --seconds is too long", true},
      {{"--frames", "99999999999999999999"}, "retrograde: --frames needs a whole number", true},
      {{"--headless", "--scene", "../scenes/level_1"}, "retrograde: unknown scene \"../scenes/level_1\"", false},
      // An input script is a file: a device would be read without end, a FIFO waited on for ever.
      {{"--headless", "--input-script", "/dev/zero"},
       "retrograde: /dev/zero: the input script cannot be read: not a regular file",
       false},
      {{"--headless", "--input-script", "FIFO"}, "the input script cannot be read: not a regular file", false},
      {{"--headless", "--input-script", "/no/such/script.json"},
       "retrograde: /no/such/script.json: the input script cannot be read: No such file or directory",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::vector<std::string> args{"--data-dir", dir.file("data")};
    for (const std::string& a : c.args) args.push_back(a == "FIFO" ? dir.file("fifo") : a);
    GameRun run = RunGame(dir, args);
    EXPECT_EQ(run.status, 2);
    size_t end = run.err.find('\n');
    EXPECT_NE(run.err.substr(0, end).find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("retrograde: ", 0), 0u) << run.err;
    if (c.usageFollows)
      EXPECT_EQ(run.err.substr(end + 1).rfind("usage: retrograde", 0), 0u) << run.err;
    else
      EXPECT_EQ(end, run.err.size() - 1) << "one line: " << run.err;
  }
}

// A scene that fails to load on the way (through the loading screen) ends a headless run with 2
// and the reason naming the file as its last line, rather than a run that sits on "LOADING".
TEST(GameBinaryTest, AFailedLoadOnTheWayEndsAHeadlessRunWithTwoAndTheFile) {
  testing_support::DamagedAssets assets(
      {{"scenes/tutorial_level.json", R"({"objects": [{"name": "X", "layer": 99}]})"}});
  struct Case {
    std::vector<std::string> args;
    std::string lastLine;
  };
  const Case cases[] = {
      // A first launch: the title, then the tutorial.
      {{"--seconds", "8"},
       "retrograde: " + assets.file("scenes/tutorial_level.json") +
           ": object \"X\", field \"layer\": must be 0 to 31, not 99"},
      {{"--scene", "LoadingScene"}, "retrograde: unknown scene \"\" (no scene was named)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastLine);
    TempDir dir;
    GameRun run = RunGame(dir, Headless(dir, c.args), {"RETROGRADE_ASSETS=" + assets.path()});
    EXPECT_EQ(run.status, 2) << run.err;
    ASSERT_FALSE(run.err.empty());
    const size_t start = run.err.rfind('\n', run.err.size() - 2);
    EXPECT_EQ(run.err.substr(start == std::string::npos ? 0 : start + 1), c.lastLine + "\n");
    auto trace = ReadTrace(dir.file("t.jsonl"));
    EXPECT_EQ(Scenes(trace).back(), "LoadingScene") << "the run stopped on the loading screen";
  }
}

// A trace or a recording cut short by a full disk (/dev/full refuses every write) is not a run
// that ended normally: the run says so in one line and exits 2.
TEST(GameBinaryTest, ATraceOrRecordingThatCannotBeWrittenWholeEndsTheRunWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"--trace", "/dev/full"},
       "retrograde: the trace file /dev/full could not be written whole: No space left on device\n"},
      {{"--record-input", "/dev/full", "--input-script", "SCRIPT"},
       "retrograde: the input recording /dev/full could not be written whole: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    std::ofstream(dir.file("script.json")) << R"([{"frame": 3, "axis": "Vertical", "value": 1}])";
    std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--scene", "empty", "--frames", "30"};
    for (const std::string& a : c.args) args.push_back(a == "SCRIPT" ? dir.file("script.json") : a);
    GameRun run = RunGame(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.line);
  }
}

// The game's own settings files, damaged, are refused as themselves before anything runs, in the
// one-line form of scene files: no library's message prefix, no blame on the first scene.
TEST(GameBinaryTest, ADamagedSettingsFileIsRefusedAsItselfInOneLine) {
  struct Case {
    std::string file, text, reason;
  };
  const Case cases[] = {
      {"physics_materials.json", R"({"materials": {"Ice": {"bounciness": 3}}})",
       ": field \"materials.Ice.bounciness\": must be 0 to 1"},
      {"physics_materials.json", R"({"materials": {"Ice": )", ": not valid JSON: parse error at line 1, column 23: "},
      {"input.json", R"({"buttons": )", ": not valid JSON: parse error at line 1, column 13: "},
      {"project.json", "{\"tags\": [\n 1e400]}", ": line 2: the number 1e400 is too big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.text);
    testing_support::DamagedAssets assets({{c.file, c.text}});
    TempDir dir;
    GameRun run = RunGame(dir, {"--headless", "--data-dir", dir.file("data"), "--scene", "sandbox", "--frames", "2"},
                          {"RETROGRADE_ASSETS=" + assets.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("retrograde: " + assets.file(c.file) + c.reason, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.find("json.exception"), std::string::npos) << run.err;
  }
}

TEST(GameBinaryTest, DamagedPreferencesNeverStopTheStartUp) {
  // A number too big for a double, in the file and in its backup: the game starts with defaults.
  TempDir dir;
  std::filesystem::create_directories(dir.file("data"));
  const std::string damaged = R"({"version": 1, "ints": {}, "floats": {"SLIDER": 1e400}})";
  std::ofstream(dir.file("data/preferences.json")) << damaged;
  std::ofstream(dir.file("data/preferences.json.bak")) << damaged;
  GameRun run = RunGame(dir, {"--headless", "--scene", "empty", "--frames", "2", "--data-dir", dir.file("data")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("preferences.json is damaged (the number 1e400 is too big)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("preferences.json.bak is damaged (the number 1e400 is too big); set aside as " +
                         dir.file("data/preferences.json.bak.damaged") + "; starting with defaults"),
            std::string::npos)
      << run.err;
}

TEST(GameSetupTest, TheCommandLineSetsWhatTheFirstSceneReads) {
  testing_support::TestWorld world;  // fresh shared state
  struct Case {
    std::vector<std::string> args;
    bool overviewDone;
    int levelIndex;
  };
  // 1 is the index for scenes that are not numbered levels, except the tutorial, which gets 0.
  // "level_12" shows that the whole number is read: one digit alone would give 1 or 2.
  const Case cases[] = {
      {{}, false, 1},
      {{"--skip-overview"}, true, 1},
      {{"--scene", "level_4"}, false, 4},
      {{"--scene", "level_12", "--skip-overview"}, true, 12},
      {{"--scene", "tutorial_level"}, false, 0},
      {{"--scene", "LevelSelection"}, false, 1},
      {{"--scene", "level_04"}, false, 1},  // not a level name
      {{"--scene", "level_x"}, false, 1},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // The globals outlive a case. Without the reset, the overview flag set by the second case
    // could still be set in the third, which expects false.
    Globals::ResetAll();
    std::string error;
    auto cl = app::ParseCommandLine(c.args, &error);
    // cl is dereferenced next, so a refused command line has to end the test here.
    ASSERT_TRUE(cl) << error;
    app::ConfigureGame(*cl);
    EXPECT_EQ(Globals::s_LevelOverviewDone, c.overviewDone);
    EXPECT_EQ(Globals::currentLevelIndex, c.levelIndex);
  }
  // Clears the last case's settings, so the start-up scene is asked for from default state and
  // later tests inherit nothing.
  Globals::ResetAll();
  EXPECT_EQ(app::StartupScene(), "Dedication");
}

}  // namespace
