// Runs the game binary headless on a scene of its own, as a player would use --input-script and
// --record-input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "support/GameProcess.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Write(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An assets folder with the shipped settings and input map and one scene that logs its input.
class GameRun : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(engine::Assets::Path("project.json"), assets.file("project.json"));
    fs::copy_file(engine::Assets::Path("input.json"), assets.file("input.json"));
    Write(assets.file("scenes/probe.json"), R"({"objects": [
      {"id": "bus", "name": "Events", "components": [{"type": "GlobalEvents"}]},
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -5], "components": [{"type": "Camera"}]},
      {"name": "Player", "tag": "Player", "components": [{"type": "InputManager"},
        {"type": "InputMonitor", "buttons": ["Jump", "TimeRewind"],
         "axes": ["Horizontal", "Vertical", "Mouse X"]}]}]})");
    Write(assets.file("scenes/menu.json"), R"({"objects": [{"name": "PlayButton"}]})");
  }

  // Exit status of the binary; its standard error in `err`.
  int Run(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.begin(), {"--headless", "--data-dir", work.path()});
    testing_support::GameRun run = testing_support::RunGame(work, args, {"RETROGRADE_ASSETS=" + assets.path()});
    if (err) *err = run.err;
    return run.status;
  }

  testing_support::TempDir assets;
  testing_support::TempDir work;
};

TEST_F(GameRun, ARecordedRunReplaysToTheSameTraceAndTheSameRecording) {
  Write(work.file("script.json"), R"([
    {"frame": 2, "press": "Jump"},
    {"frame": 5, "release": "Jump"},
    {"time": 0.1, "key_down": "D"},
    {"frame": 8, "key_down": "T"},
    {"frame": 9, "key_up": "T"},
    {"frame": 12, "axis": "Vertical", "value": 0.6},
    {"frame": 14, "tap_at": [0.25, 0.75]},
    {"frame": 20, "key_up": "D"},
    {"frame": 21, "axis": "Mouse X", "value": 0.5},
    {"frame": 25, "axis": "Mouse X", "value": 0}
  ])");
  ASSERT_EQ(Run({"--scene", "probe", "--frames", "40", "--input-script", work.file("script.json"), "--record-input",
                 work.file("rec1.json"), "--trace", work.file("trace1.jsonl")}),
            0);
  ASSERT_EQ(Run({"--scene", "probe", "--frames", "40", "--input-script", work.file("rec1.json"), "--record-input",
                 work.file("rec2.json"), "--trace", work.file("trace2.jsonl")}),
            0);

  std::string trace = Read(work.file("trace1.jsonl"));
  // The trace shows what the input did, so equal traces mean equal input.
  EXPECT_NE(trace.find(R"("frame": 2, )"), std::string::npos);
  EXPECT_NE(trace.find(R"(input: \"Jump\" down)"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"(input: \"TimeRewind\" up)"), std::string::npos);
  EXPECT_NE(trace.find(R"(input: \"Horizontal\" = 0.05)"), std::string::npos);
  EXPECT_NE(trace.find(R"(input: \"Mouse X\" = 0.5)"), std::string::npos);
  EXPECT_EQ(Read(work.file("trace2.jsonl")), trace);

  std::string rec = Read(work.file("rec1.json"));
  EXPECT_NE(rec.find(R"({"frame": 6, "key_down": "D"})"), std::string::npos) << rec;
  EXPECT_NE(rec.find(R"({"frame": 14, "pointer_down_at": [0.25, 0.75], "pointer": 1000})"), std::string::npos) << rec;
  EXPECT_EQ(Read(work.file("rec2.json")), rec);
}

TEST_F(GameRun, BadInputFilesStopTheRunBeforeItStarts) {
  struct Case {
    const char* script;  // null: no script, the input map is damaged instead
    const char* message;
  };
  const Case cases[] = {
      {"[{\"frame\": 0, \"press\": \"Jump\"},\n {\"frame\": 1, \"key_down\": \"Spcae\"}]",
       "script.json: action [1] at line 2: unknown key \"Spcae\""},
      {R"([{"frame": 0, "tap": "PauseButtn"}])",
       "script.json: action [0] at line 1: unknown canvas element \"PauseButtn\""},
      {nullptr, "input.json: buttons.Jump.keys[0]: unknown key name \"Spaec\""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--scene", "probe", "--frames", "2"};
    if (c.script) {
      Write(work.file("script.json"), c.script);
      args.insert(args.end(), {"--input-script", work.file("script.json")});
    } else {
      Write(assets.file("input.json"), R"({"buttons": {"Jump": {"keys": ["Spaec"]}}, "axes": {}})");
    }
    std::string err;
    EXPECT_EQ(Run(args, &err), 2) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST_F(GameRun, AnUnknownElementIsLookedForSafelyInDamagedSceneFiles) {
  // Looking for the element in the other scene files meets files nested far too deep, numbers
  // too big for a double and a folder named like a scene: the script is refused all the same.
  Write(assets.file("scenes/deep.json"),
        R"({"objects": [{"name": "PauseButton", "x": )" + std::string(200000, '[') + std::string(200000, ']') + "}]}");
  Write(assets.file("scenes/huge.json"), R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})");
  fs::create_directories(assets.file("scenes/folder.json"));
  Write(work.file("script.json"), R"([{"frame": 0, "tap": "PauseButtn"}])");
  std::string err;
  EXPECT_EQ(Run({"--scene", "probe", "--frames", "2", "--input-script", work.file("script.json")}, &err), 2);
  EXPECT_NE(err.find("script.json: action [0] at line 1: unknown canvas element \"PauseButtn\""), std::string::npos)
      << err;
}

TEST_F(GameRun, ElementsOfLaterScenesAreAccepted) {
  // A script may travel from scene to scene: "PlayButton" is only in the menu scene's file.
  Write(work.file("script.json"), R"([{"frame": 1, "tap": "PlayButton"}])");
  std::string err;
  EXPECT_EQ(Run({"--scene", "probe", "--frames", "3", "--input-script", work.file("script.json")}, &err), 0) << err;
}

}  // namespace
