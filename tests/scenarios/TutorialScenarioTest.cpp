// The tutorial played by keyboard alone (tests/scenarios/tutorial_by_keyboard.json): Enter closes
// each message, the player runs the course, jumps the gap, takes the ramp up past the ledge,
// drops down, walks past the hazard and confirms the last message into the level selection. The
// camera does not swing behind the runner by itself here (CAMERA_RECENTER 0), so that the
// script's steering means the same on every run of the course.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/GameProcess.h"
#include "support/JsonReader.h"

namespace {

using testing_support::JsonValue;

TEST(TutorialScenarioTest, AKeyboardPlayerFinishesTheTutorialIntoTheLevelSelection) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.file("data"));
  std::ofstream(dir.file("data/preferences.json")) << R"({"version": 1, "ints": {"CAMERA_RECENTER": 0}, "floats": {}})";
  auto run = testing_support::RunGame(
      dir, {"--headless", "--scene", "tutorial_level", "--seconds", "27.5", "--data-dir", dir.file("data"), "--trace",
            dir.file("t.jsonl"), "--input-script",
            std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/tutorial_by_keyboard.json"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> scenes;
  int boxesOpened = 0, respawns = 0;
  float furthest = 0;
  std::istringstream in(testing_support::ReadText(dir.file("t.jsonl")));
  for (std::string line; std::getline(in, line);) {
    const JsonValue r = JsonValue::Parse(line, "the trace");
    if (r.contains("scene")) scenes.push_back(r["scene"]);
    if (r.contains("event") && r["event"] == "EVENT_DISABLE_INPUT") ++boxesOpened;
    if (r.contains("event") && r["event"] == "EVENT_RESPAWNED_IN_TUTORIAL") ++respawns;
    if (r.contains("player") && scenes.size() == 1)
      furthest = std::max(furthest, static_cast<float>(r["player"]["pos"][2].num()));
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"tutorial_level", "LoadingScene", "LevelSelection"}));
  EXPECT_EQ(boxesOpened, 1 + 8) << "the start, then each of the eight stations once";
  EXPECT_EQ(respawns, 0);
  EXPECT_GT(furthest, 60.0f);
  EXPECT_NE(testing_support::ReadText(dir.file("data/preferences.json")).find("\"SKIP_TUTORIAL\": 1"),
            std::string::npos);
}

}  // namespace
