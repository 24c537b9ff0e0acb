// The camera rig of assets/templates/camera_rig.json on the running character: it follows what
// is drawn, so at a frame rate that does not match the physics steps the camera moves as evenly
// as the figure; and it stays out of walls behind the character.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/character/CharacterWorld.h"
#include "engine/platform/Preferences.h"
#include "game/camera/CameraRecentering.h"
#include <cmath>

namespace character_test {
namespace {

class CameraRigTest : public CharacterWorld {
 protected:
  engine::Transform* camera = nullptr;
  void LoadRig(const std::string& extra = "") {
    world.frameDt = 1.0 / 60.0;
    plainCamera = false;
    std::string rig = R"({"template": "camera_rig", "overrides": {"stateCamera": {"components": {"StateDrivenCamera": {
        "m_Follow": "player", "m_LookAt": "player", "m_AnimatedTarget": "player"}}}}})";
    Load(extra.empty() ? rig : extra + "," + rig);
    camera = &world.scene().FindWithTag("MainCamera")->transform();
  }
};

TEST_F(CameraRigTest, FollowsTheRunningCharacterAsEvenlyAsItIsDrawn) {
  LoadRig();
  Stick(0, 1);
  StepSeconds(2.5);  // up to speed, the camera caught up
  float lo = 1e9f, hi = 0;
  glm::vec3 last = camera->position();
  for (int i = 0; i < 60; ++i) {
    world.Step();
    const float moved = camera->position().z - last.z;
    last = camera->position();
    lo = std::min(lo, moved), hi = std::max(hi, moved);
  }
  // 4.5 m/s at 60 frames a second: 7.5 cm a frame, with 50 physics steps a second behind it.
  EXPECT_NEAR(lo, 0.075f, 0.004f);
  EXPECT_NEAR(hi, 0.075f, 0.004f);
  EXPECT_LT(camera->position().z, Position().z - 3.0f) << "behind the character";
}

TEST_F(CameraRigTest, StaysOnTheCharactersSideOfAWallBehindIt) {
  LoadRig(R"({"name": "Wall", "layer": 14, "position": [0, 2, -2], "components": [
      {"type": "BoxCollider", "size": [10, 4, 0.4]}]})");
  StepSeconds(1.0);
  EXPECT_GT(camera->position().z, -1.8f + 0.2f);
  EXPECT_LT(camera->position().z, 0.0f);
}

TEST_F(CameraRigTest, AtItsLowestPitchTheCameraStillShowsTheFeetAndTheWayAhead) {
  LoadRig();
  world.input->SetAxis("Mouse Y", 1.0f);  // look up as far as it goes: the camera goes down
  StepSeconds(2.0);
  world.input->SetAxis("Mouse Y", 0.0f);
  StepSeconds(0.5);
  const glm::vec3 eye = camera->position();
  EXPECT_GT(eye.y, Position().y + 0.8f) << "not down at floor level";
  // The feet are in the picture: within the vertical half-angle of the 60 degree view.
  const glm::vec3 toFeet = glm::normalize(Position() - eye);
  EXPECT_GT(glm::dot(toFeet, camera->forward()), std::cos(glm::radians(28.0f)));
  EXPECT_LT(camera->forward().y, 0.15f) << "looking along the way ahead, not up at the sky";
}

TEST_F(CameraRigTest, TheRecentringFollowsThePlayersSetting) {
  struct Case {
    bool stored;
    int value;
    bool on;
  } cases[] = {{false, 0, true}, {true, 1, true}, {true, 0, false}};
  for (const Case& c : cases) {
    engine::Preferences::DeleteKey(CameraRecentering::kPreferenceKey);
    if (c.stored) engine::Preferences::SetInt(CameraRecentering::kPreferenceKey, c.value);
    LoadRig();
    auto* orbit = world.scene().FindObjectOfType<engine::FreeLookCamera>();
    world.Step();
    EXPECT_EQ(orbit->m_RecenterToTargetHeading.m_enabled, c.on) << c.stored << " " << c.value;
  }
  // Switched in the settings during play, it takes effect at once.
  engine::Preferences::SetInt(CameraRecentering::kPreferenceKey, 1);
  world.Step();
  EXPECT_TRUE(world.scene().FindObjectOfType<engine::FreeLookCamera>()->m_RecenterToTargetHeading.m_enabled);
  engine::Preferences::DeleteKey(CameraRecentering::kPreferenceKey);
}

// Dropped over a lip to hang on its far side, the character is seen from out over the drop, with
// the ledge: the camera left on the floor's side would look at it through the lip, and come in to
// its minimum distance, the screen full of the character's arms.
TEST_F(CameraRigTest, AHangingCharacterIsSeenFromItsOwnSideWithTheLedgeAboveIt) {
  // A floor 3 m up whose edge faces -z at z = 1, a ledge strip along the edge.
  LoadRig(R"({"name": "Wall", "layer": 14, "position": [0, 1.35, 3],
               "components": [{"type": "BoxCollider", "size": [6, 2.7, 4]}]},
             {"name": "Strip", "layer": 18, "position": [0, 2.85, 1.15],
               "components": [{"type": "BoxCollider", "size": [6, 0.3, 0.3]}]},
             {"name": "Top", "layer": 14, "position": [0, 2.85, 3.15],
               "components": [{"type": "BoxCollider", "size": [6, 0.3, 3.7]}]})");
  auto* orbit = world.scene().FindObjectOfType<engine::FreeLookCamera>();
  Place({0, 3.0f, 1.3f});
  T().SetRotation(engine::math::Euler(0, 180, 0));  // at the edge, facing out over it
  orbit->m_XAxis.Value = 180;                       // the camera behind, over the floor
  StepSeconds(0.5);
  ASSERT_GT(camera->position().z, Position().z) << "starts on the floor's side";
  Press("Drop");
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "ClimbingAbility"; }, 3.0));
  StepSeconds(2.0);
  ASSERT_EQ(ActiveName(), "ClimbingAbility");
  const glm::vec3 chest = Position() + glm::vec3(0, 1.2f, 0);
  EXPECT_LT(camera->position().z, 1.0f) << "out on the character's own side of the wall";
  EXPECT_GT(orbit->currentDistance(), 3.0f) << "not in among its arms";
  EXPECT_GT(camera->position().y, 3.0f) << "above the ledge, looking down at it";
  engine::RaycastHit hit;
  const glm::vec3 toChest = chest - camera->position();
  EXPECT_FALSE(engine::Physics::Raycast(camera->position(), glm::normalize(toChest), hit, glm::length(toChest) - 0.5f,
                                        system->GroundMask(), engine::QueryTriggers::Ignore))
      << "nothing between the camera and the character";
}

// After the level's tour the brain glides the camera back to the gameplay view over a second;
// the stick steers by the view it glides to, so forward runs the way the camera will look, from
// the first step.
TEST_F(CameraRigTest, WhileTheCameraGlidesToTheGameplayViewForwardRunsTheWayItWillLook) {
  LoadRig();
  StepSeconds(0.5);
  auto* brain = world.scene().FindObjectOfType<engine::CameraBrain>();
  brain->SetEnabled(false);  // the tour: the camera is elsewhere, looking along +x
  camera->SetPositionAndRotation({-10, 5, 0}, engine::math::Euler(20, 90, 0));
  world.Step();
  brain->SetEnabled(true);
  Stick(0, 1);
  StepSeconds(0.6);
  ASSERT_TRUE(brain->IsBlending()) << "still gliding back";
  const glm::vec3 moved = Position();
  EXPECT_GT(moved.z, 1.0f);
  EXPECT_LT(std::fabs(moved.x), 0.1f * moved.z) << "straight along the gameplay view (+z), not sideways";
}

}  // namespace
}  // namespace character_test
