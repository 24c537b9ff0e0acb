// Every level scene checked for what a level needs, and the levels that have a recorded clearing
// run played headless from their first frame to the result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Preferences.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/flow/FinishPoint.h"
#include "game/flow/LevelOverview.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;

std::vector<std::string> LevelScenes() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(RETRO_SOURCE_ASSETS) + "/scenes")) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && stem.rfind("level_", 0) == 0) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LevelsScenarioTest, EveryLevelHasTheKitSpawnPointsATourAFinishAndSomethingToClimb) {
  const std::vector<std::string> levels = LevelScenes();
  ASSERT_GE(levels.size(), 4u);
  for (const std::string& name : levels) {
    SCOPED_TRACE(name);
    LevelWorld world;
    world.Load(name);
    engine::Scene& scene = world.scene();
    EXPECT_NE(scene.Find("Level Kit"), nullptr) << "built on the level kit";
    EXPECT_NE(scene.FindObjectOfType<GameController>(), nullptr);
    EXPECT_GE(scene.FindObjectsWithTag("Respawn").size(), 1u);
    EXPECT_EQ(scene.FindObjectsOfType<FinishPoint>().size(), 1u);
    auto tours = scene.FindObjectsOfType<LevelOverview>(true);
    ASSERT_EQ(tours.size(), 1u);
    engine::Transform* waypoints = tours[0]->transform().Find("Waypoints");
    ASSERT_NE(waypoints, nullptr);
    EXPECT_GE(waypoints->childCount(), 2);
    auto* climbing = scene.FindWithTag("Player")->GetComponentInChildren<Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility>();
    ASSERT_NE(climbing, nullptr);
    int climbable = 0;
    for (engine::Collider* c : scene.FindObjectsOfType<engine::Collider>())
      if (!c->isTrigger && (climbing->ClimbingMask() & (1 << c->object().layer()))) ++climbable;
    EXPECT_GE(climbable, 1) << "a ledge on a layer the climbing searches";
  }
}

// The levels with a recorded clearing run, tests/scenarios/level_N_clear.json, each played with
// what clearing the levels before it unlocks: the rewind after level 1, the double jump after 3.
struct ClearingRun {
  std::string level;
  int index;
};

std::vector<ClearingRun> ClearingRuns() {
  std::vector<ClearingRun> runs;
  for (const std::string& name : LevelScenes()) {
    const std::string script = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + name + "_clear.json";
    if (std::filesystem::exists(script)) runs.push_back({name, std::stoi(name.substr(6))});
  }
  return runs;
}

class LevelClearTest : public ::testing::TestWithParam<ClearingRun> {};

// The run starts with the camera tour (its script skips it) and must reach the result screen
// with time on the clock, without a life lost or the game-over dialog.
TEST_P(LevelClearTest, TheRecordedRunClearsTheLevelWithTimeToSpare) {
  const ClearingRun& run = GetParam();
  LevelWorld world;
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  if (run.index >= 2) engine::Preferences::SetInt("TIME_REWIND_ENABLED", 1);
  if (run.index >= 4) engine::Preferences::SetInt("DOUBLE_JUMP_ENABLED", 1);
  Globals::currentLevelIndex = run.index;
  const std::string script = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + run.level + "_clear.json";
  world.input->Play(engine::InputScript::Load(script, engine::Input::map()));
  world.Load(run.level, false);
  CountdownTimer* clock = world.scene().FindObjectOfType<CountdownTimer>();
  ASSERT_NE(clock, nullptr);
  bool cleared = false, died = false;
  float left = 0;
  for (int i = 0; i < 60 * 180 && !cleared; ++i) {
    world.Step();
    died |= world.state() == EGameState::DEAD || world.state() == EGameState::GAME_OVER;
    cleared = world.state() == EGameState::LEVEL_CLEARED;
    left = clock->m_RemainingTime;
  }
  EXPECT_TRUE(cleared) << "the player stood at " << world.scene().FindWithTag("Player")->transform().position().x << ", "
                       << world.scene().FindWithTag("Player")->transform().position().y << ", "
                       << world.scene().FindWithTag("Player")->transform().position().z;
  EXPECT_FALSE(died);
  EXPECT_EQ(world.Count(EventsRegister::LIFE_UTILIZED), 0);
  EXPECT_GT(left, 5.0f) << "time to spare";
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_" + std::to_string(run.index)), 1);
  if (run.index == 1) {
    EXPECT_EQ(engine::Preferences::GetInt("TIME_REWIND_ENABLED"), 1) << "the rewind unlocked";
  }
  if (run.index == 3) {
    EXPECT_EQ(engine::Preferences::GetInt("DOUBLE_JUMP_ENABLED"), 1) << "the double jump unlocked";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelClearTest, ::testing::ValuesIn(ClearingRuns()),
                         [](const auto& info) { return info.param.level; });

}  // namespace
