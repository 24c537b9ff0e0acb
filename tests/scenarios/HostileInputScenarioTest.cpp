// A level fed the most extreme values an input script can hold stays playable: every axis is held
// to its range, and the camera and the character keep finite poses (a transform refused for not
// being finite is logged as an error, which fails the test).
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"

namespace {

TEST(HostileInputScenarioTest, TheLargestAxisValuesAScriptCanHoldLeaveTheLevelPlayable) {
  testing_support::LevelWorld world;
  testing_support::PrepareForLevel(1);
  world.input->Play(engine::InputScript::Parse(R"([
    {"frame": 10, "axis": "Mouse X", "value": 3.4e38}, {"frame": 10, "axis": "Mouse Y", "value": -3.4e38},
    {"frame": 10, "axis": "Vertical", "value": 3.4e38},
    {"frame": 40, "axis": "Mouse X", "value": 0}, {"frame": 40, "axis": "Mouse Y", "value": 0}])",
                                               "hostile.json", engine::Input::map()),
                    world.frameDt);
  world.Load("level_1");
  engine::Transform& player = world.scene().FindWithTag("Player")->transform();
  engine::Transform& camera = world.scene().FindWithTag("MainCamera")->transform();
  const glm::vec3 start = player.position();
  for (int frame = 0; frame < 120; ++frame) {
    world.Step();
    ASSERT_TRUE(engine::math::IsFinite(camera.position()) && engine::math::IsFinite(camera.rotation()))
        << "frame " << frame;
    ASSERT_TRUE(engine::math::IsFinite(player.position())) << "frame " << frame;
  }
  EXPECT_EQ(engine::Input::GetAxis("Vertical"), 1.0f);
  EXPECT_GT(glm::distance(player.position(), start), 1.0f) << "forward, held to 1, still runs";
}

}  // namespace
