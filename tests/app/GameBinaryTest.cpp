// The game binary run as the player or a script runs it: arguments, exit status, standard error
// and the trace it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/CommandLine.h"
#include "game/events/Globals.h"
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

std::vector<std::string> Headless(const TempDir& dir, std::vector<std::string> more) {
  std::vector<std::string> args{"--headless", "--data-dir", dir.file("data"), "--trace", dir.file("t.jsonl")};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(GameBinaryTest, AFirstVisitOfALevelOpensOnItsTourAndRunsTheSameEveryTime) {
  TempDir first, second;
  for (const TempDir* dir : {&first, &second}) {
    GameRun run = RunGame(*dir, Headless(*dir, {"--scene", "level_1", "--frames", "120"}));
    ASSERT_EQ(run.status, 0) << run.err;
  }
  auto trace = ReadTrace(first.file("t.jsonl"));
  EXPECT_EQ(Scenes(trace), std::vector<std::string>{"level_1"});
  EXPECT_EQ(Events(trace), (std::vector<std::string>{"EVENT_DISABLE_INPUT", "GAME_CONTROLLER_STATE_CHANGED 2"}));
  EXPECT_EQ(ReadText(first.file("t.jsonl")), ReadText(second.file("t.jsonl")));
}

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
  EXPECT_EQ(Scenes(trace), (std::vector<std::string>{"Dedication", "LoadingScene", "LevelSelection", "LoadingScene",
                                                     "level_1"}));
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
      {{"--headless", "--frame-dt", "1e-300", "--seconds", "1"}, "retrograde: --frame-dt must be at least 0.0001 seconds", true},
      {{"--headless", "--seconds", "1e300"}, "retrograde: --seconds is too long", true},
      {{"--headless", "--frame-dt", "0.0001", "--seconds", "1e12"}, "retrograde: --seconds is too long", true},
      {{"--frames", "99999999999999999999"}, "retrograde: --frames needs a whole number", true},
      {{"--headless", "--scene", "../scenes/level_1"}, "retrograde: unknown scene \"../scenes/level_1\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TempDir dir;
    std::vector<std::string> args{"--data-dir", dir.file("data")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GameRun run = RunGame(dir, args);
    EXPECT_EQ(run.status, 2);
    size_t end = run.err.find('\n');
    EXPECT_EQ(run.err.substr(0, end).rfind(c.reason, 0), 0u) << run.err;
    if (c.usageFollows)
      EXPECT_EQ(run.err.substr(end + 1).rfind("usage: retrograde", 0), 0u) << run.err;
    else
      EXPECT_EQ(end, run.err.size() - 1) << "one line: " << run.err;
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
  EXPECT_NE(run.err.find("preferences.json.bak is damaged (the number 1e400 is too big); starting with defaults"),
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
    Globals::ResetAll();
    std::string error;
    auto cl = app::ParseCommandLine(c.args, &error);
    ASSERT_TRUE(cl) << error;
    app::ConfigureGame(*cl);
    EXPECT_EQ(Globals::s_LevelOverviewDone, c.overviewDone);
    EXPECT_EQ(Globals::currentLevelIndex, c.levelIndex);
  }
  Globals::ResetAll();
  EXPECT_EQ(app::StartupScene(), "Dedication");
}

}  // namespace
