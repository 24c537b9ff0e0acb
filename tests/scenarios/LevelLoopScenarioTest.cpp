// level_1 played headless from its first frame with tests/scenarios/level_1_clear.json: the tour
// skipped, the run to the finish, the result screen, the rewind unlocked and saved, continue to
// level_2, and a rewind there. The camera does not swing behind the runner by itself
// (CAMERA_RECENTER 0), so the script's steering along the harbour means the same on every run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Preferences.h"
#include "support/GameProcess.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

const std::string kScript = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/level_1_clear.json";

TEST(LevelLoopScenarioTest, ClearingLevelOneUnlocksRewindAndContinuesToLevelTwoWhereRewindWorks) {
  LevelWorld world;
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  Globals::currentLevelIndex = 1;
  world.input->Play(engine::InputScript::Load(kScript, engine::Input::map()));
  world.Load("level_1", false);
  bool cleared = false, revealed = false;
  for (int i = 0; i < 40 * 60 && world.scene().name() == "level_1"; ++i) {
    world.Step();
    if (world.scene().name() != "level_1") break;  // on its way to level_2: no game controller here
    cleared |= world.state() == EGameState::LEVEL_CLEARED;
    revealed |= world.Shown("ButtonLayout");
  }
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(revealed);
  EXPECT_EQ(engine::Preferences::GetInt("TIME_REWIND_ENABLED"), 1);
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_1"), 1);
  ASSERT_TRUE(world.StepUntilScene("level_2", 60));
  EXPECT_EQ(Globals::currentLevelIndex, 2);
  int rewinds = 0;
  GlobalEvents::AddEvent(EventsRegister::EVENT_TIME_REWIND_TRIGGERED,
                         [&](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam&) { ++rewinds; });
  world.StepSeconds(7.0);
  EXPECT_EQ(world.state(), EGameState::RUNNING);
  EXPECT_EQ(rewinds, 1);
  EXPECT_EQ(Globals::gRewindUsage, 1) << "counted in this level only";
}

TEST(LevelLoopScenarioTest, AHeadlessRunOfTheLevelLoopGivesTheSameTraceTwice) {
  testing_support::TempDir dir;
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    testing_support::TempDir data;
    std::ofstream(data.file("preferences.json")) << R"({"version": 1, "ints": {"CAMERA_RECENTER": 0}, "floats": {}})";
    const std::string trace = dir.file("run" + std::to_string(i) + ".jsonl");
    auto run = testing_support::RunGame(dir, {"--scene", "level_1", "--headless", "--seconds", "40", "--data-dir",
                                              data.path(), "--input-script", kScript, "--trace", trace});
    ASSERT_EQ(run.status, 0) << run.err;
    traces[i] = testing_support::ReadText(trace);
  }
  EXPECT_NE(traces[0].find("\"scene\": \"level_2\""), std::string::npos);
  EXPECT_NE(traces[0].find("adverts: 1 loaded"), std::string::npos);
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
