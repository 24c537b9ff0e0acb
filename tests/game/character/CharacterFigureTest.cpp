// How the character's figure is drawn between physics steps: it keeps moving smoothly when frames
// and steps do not line up, game code reads the step's own pose in a step, and a facing snapped
// round by game code is eased out instead of popping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "game/character/CharacterWorld.h"

namespace character_test {
namespace {

namespace math = engine::math;

class CharacterFigureTest : public CharacterWorld {
 protected:
  engine::Transform& Hips() const {
    return *character->GetComponent<engine::Animator>()->GetBoneTransform(engine::HumanBone::Hips);
  }
  // The hips' facing about the vertical, degrees.
  float HipsYaw() const {
    const glm::vec3 f = Hips().rotation() * math::kForward;
    return std::atan2(f.x, f.z) * math::kRad2Deg;
  }
};

// At 60 frames a second and 50 steps, one frame in six has no step: drawn at the step's pose the
// figure would stand still in that frame and jump in the next.
TEST_F(CharacterFigureTest, RunningAtSixtyFramesASecondTheFigureAdvancesEveryFrameAlike) {
  Load();
  world.frameDt = 1.0 / 60.0;
  Stick(0, 1);
  StepSeconds(1.5);
  std::vector<float> advances;
  float last = Hips().position().z;
  for (int i = 0; i < 30; ++i) {
    Steps(1);
    advances.push_back(Hips().position().z - last);
    last = Hips().position().z;
  }
  const auto [least, most] = std::minmax_element(advances.begin(), advances.end());
  EXPECT_GT(*least, 0.05f) << "a frame without a step still moves the figure";
  EXPECT_LT(*most - *least, 0.03f) << "frames advance alike";
}

TEST_F(CharacterFigureTest, AFacingSnappedRoundIsEasedOutAndTheStepSeesItsOwnPose) {
  Load();
  world.frameDt = 1.0 / 60.0;
  StepSeconds(1.0);
  const float standing = HipsYaw();  // the idle's own stance, not quite square
  T().SetRotation(math::AngleAxis(180.0f, math::kUp));
  Steps(2);
  // Still facing mostly the old way a step later, round within half a second.
  EXPECT_LT(std::fabs(math::DeltaAngle(HipsYaw(), standing)), 90.0f);
  StepSeconds(0.5);
  EXPECT_LT(std::fabs(math::DeltaAngle(HipsYaw(), standing + 180.0f)), 3.0f);

  // A drawn frame between two steps does not leak into the next step's game code.
  auto* anim = character->GetComponent<engine::Animator>();
  anim->RestoreStepPose();
  const glm::quat stepPose = Hips().localRotation();
  anim->PoseForFrame();
  anim->RestoreStepPose();
  EXPECT_GT(std::fabs(glm::dot(Hips().localRotation(), stepPose)), 1.0f - 1e-6f);
}

}  // namespace
}  // namespace character_test
