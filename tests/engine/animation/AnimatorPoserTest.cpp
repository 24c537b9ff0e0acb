/*
 * Loads a figure whose AnimatorPoser names a state, a time and a float, and checks that the
 * Animator beside it ends up with them.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorPoser.h"
#include "support/TestWorld.h"

namespace {

TEST(AnimatorPoserTest, PutsTheAnimatorInItsStateWithItsParametersAndCanHoldThePose) {
  testing_support::TestWorld world;
  world.LoadText(R"({"objects": [{"name": "Figure", "components": [
    {"type": "Animator", "graph": "character", "applyRootMotion": false},
    {"type": "AnimatorPoser", "state": "Climb.Hang Idle", "normalizedTime": 0.3, "hold": true,
     "floats": [{"name": "Forward", "value": 0.75}]}]}]})");
  // Ten frames would move a playing state on, so finding 0.3 afterwards shows that the time is
  // held.
  world.Step(10);
  auto* animator = world.scene().Find("Figure")->GetComponent<engine::Animator>();
  engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.fullPath, "Climb.Hang Idle");
  EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-4f) << "held";
  EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0.75f);
}

}  // namespace
