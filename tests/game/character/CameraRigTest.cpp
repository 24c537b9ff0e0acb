// The camera rig of assets/templates/camera_rig.json on the running character: it follows what
// is drawn, so at a frame rate that does not match the physics steps the camera moves as evenly
// as the figure; and it stays out of walls behind the character.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/character/CharacterWorld.h"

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

}  // namespace
}  // namespace character_test
