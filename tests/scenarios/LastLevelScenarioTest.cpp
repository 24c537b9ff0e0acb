// The last level played headless with its recorded clearing run, then continue on its result
// screen: the game ends on the final screen, not on a ninth level or the level selection.
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Preferences.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;

TEST(LastLevelScenarioTest, ContinueAfterClearingTheLastLevelOpensTheFinalScreen) {
  LevelWorld world;
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  engine::Preferences::SetInt("TIME_REWIND_ENABLED", 1);
  engine::Preferences::SetInt("DOUBLE_JUMP_ENABLED", 1);
  Globals::currentLevelIndex = 8;
  const std::string script = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/level_8_clear.json";
  world.input->Play(engine::InputScript::Load(script, engine::Input::map()));
  world.Load("level_8", false);
  bool cleared = false;
  for (int i = 0; i < 60 * 120 && !cleared; ++i) {
    world.Step();
    cleared = world.state() == EGameState::LEVEL_CLEARED;
  }
  ASSERT_TRUE(cleared);
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_8"), 1);
  for (int i = 0; i < 60 * 10 && !world.Shown("ContinueButton"); ++i) world.Step();
  ASSERT_TRUE(world.Shown("ContinueButton"));
  world.Step(60 * 4);  // the result rows have counted up
  world.Tap("ContinueButton");
  EXPECT_EQ(world.Count(Varnhal::ThirdPersonSystem::EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL), 1);
  ASSERT_TRUE(world.StepUntilScene("FinalScene", 60 * 10)) << "at " << world.scene().name();
  EXPECT_EQ(Globals::currentLevelIndex, 8) << "no level after the last";
}

}  // namespace
