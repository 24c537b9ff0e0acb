/*
 * Covers what an Animator update does to a skeleton: layers laid over each other through bone
 * masks and weights, then hand goals and look-at in the IK pass. The fixture builds a few named
 * bones under one object; each test adds an Animator with a graph, updates it by hand and reads
 * the bone transforms. In the IK test a probe component sits in between: the test sets its fields,
 * and during the update it hands them to the animator.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace {

using engine::Animator;
using engine::AvatarIKGoal;
using engine::HumanBone;
namespace math = engine::math;

// Sets a left-hand goal and a look-at point in the IK pass of the base layer.
class ReachProbe : public engine::Component {
 public:
  // Both are in world space; the test derives them from, and compares them with, position().
  glm::vec3 goal{0.0f}, look{0.0f};
  float weight = 1, lookWeight = 0;
  // Grows with each update and is never cleared, so the test compares it right after the first
  // one.
  std::vector<int> layers;
  glm::vec3 animatedHand{0.0f};
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    if (layer != 0) return;
    auto* a = GetComponent<Animator>();
    // Read before the goal is set below, so it holds where the animation alone puts the hand.
    animatedHand = a->GetIKPosition(AvatarIKGoal::LeftHand);
    a->SetIKPosition(AvatarIKGoal::LeftHand, goal);
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    a->SetLookAtPosition(look);
    a->SetLookAtWeight(lookWeight, 0, 1, 0, 0);
  }
};
ENGINE_REGISTER_COMPONENT(ReachProbe);

// A spine with a head and a left arm hanging from the chest: enough bones for the checks here.
class AnimatorPoseTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  // Must stay below world: members are built in the order they are declared, and this one is made
  // from it.
  engine::SceneObject& root = world.scene().CreateObject("Figure");

  // The object's name is all that marks it as a bone, so it has to match the name the animator
  // looks for.
  engine::Transform& Bone(const char* name, engine::Transform& parent, glm::vec3 local) {
    auto& o = world.scene().CreateObject(name, &parent);
    o.transform().SetLocalPosition(local);
    return o.transform();
  }
  // Puts the shoulder at (-0.2, 1.45, 0) with the arm hanging straight down, 0.3 + 0.3 = 0.6 long.
  // The IK test's distances rely on these numbers.
  void SetUp() override {
    auto& hips = Bone("Hips", root.transform(), {0, 1, 0});
    auto& spine = Bone("Spine", hips, {0, 0.1f, 0});
    auto& chest = Bone("Chest", spine, {0, 0.2f, 0});
    auto& neck = Bone("Neck", chest, {0, 0.2f, 0});
    Bone("Head", neck, {0, 0.1f, 0});
    auto& upper = Bone("LeftUpperArm", chest, {-0.2f, 0.15f, 0});
    auto& lower = Bone("LeftLowerArm", upper, {0, -0.3f, 0});
    Bone("LeftHand", lower, {0, -0.3f, 0});
  }
  float Pitch(HumanBone b, Animator& a) { return math::EulerAngles(a.GetBoneTransform(b)->localRotation()).x; }
};

// Euler angles may come back as 0 to 360; this folds them so that 340 compares as -20.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

TEST_F(AnimatorPoseTest, UpperLayersPoseTheirMaskedBonesOverTheBaseByTheirWeight) {
  auto& a = root.AddComponent<Animator>();
  // Both keys of a curve hold the same value, so the pose does not depend on the time reached.
  // Raise also turns the Spine, which its layer's mask leaves out, to show that the mask filters
  // it.
  a.SetGraph(engine::AnimatorGraph::Parse(R"({
    "clips": [{"name": "Lean", "length": 1, "loop": true, "bones": [
                 {"bone": "Spine", "x": {"keys": [[0, 10], [1, 10]]}}, {"bone": "LeftUpperArm", "x": {"keys": [[0, 20], [1, 20]]}}],
               "hips": {"y": {"keys": [[0, -0.2], [1, -0.2]]}}},
              {"name": "Raise", "length": 1, "loop": true, "bones": [
                 {"bone": "LeftUpperArm", "x": {"keys": [[0, -60], [1, -60]]}}, {"bone": "Spine", "x": {"keys": [[0, 50], [1, 50]]}}]}],
    "layers": [{"name": "Base", "states": [{"name": "Lean", "motion": "Lean"}]},
               {"name": "Arm", "mask": ["LeftUpperArm"], "states": [{"name": "Empty"}, {"name": "Raise", "motion": "Raise"}]}]})",
                                          "pose.graph.json"));
  a.Update(0.1f);
  EXPECT_NEAR(Signed(Pitch(HumanBone::Spine, a)), 10, 1e-2f);
  EXPECT_NEAR(Signed(Pitch(HumanBone::LeftUpperArm, a)), 20, 1e-2f);
  // The hips curve is an offset from the rest height: 1 - 0.2 = 0.8.
  EXPECT_NEAR(a.GetBoneTransform(HumanBone::Hips)->localPosition().y, 0.8f, 1e-5f);
  // An upper layer playing nothing, or at weight 0, leaves the base pose.
  a.SetLayerWeight(1, 1);
  a.Update(0.1f);
  EXPECT_NEAR(Signed(Pitch(HumanBone::LeftUpperArm, a)), 20, 1e-2f);
  a.Play("Raise", 1);
  a.SetLayerWeight(1, 0.5f);
  a.Update(0.1f);
  EXPECT_NEAR(Signed(Pitch(HumanBone::LeftUpperArm, a)), -20, 1e-2f);  // half way from 20 to -60
  EXPECT_NEAR(Signed(Pitch(HumanBone::Spine, a)), 10, 1e-2f);          // not in the mask
}

TEST_F(AnimatorPoseTest, TheIKPassMovesAHandOntoItsGoalAndTheHeadTowardItsLookAtPoint) {
  auto& probe = root.AddComponent<ReachProbe>();
  auto& a = root.AddComponent<Animator>();
  a.SetGraph(engine::AnimatorGraph::Parse(R"({"layers": [
      {"name": "Base", "ikPass": true, "states": [{"name": "Idle"}]}, {"name": "Upper", "states": [{"name": "Idle"}]},
      {"name": "Arms", "ikPass": true, "states": [{"name": "Idle"}]}]})",
                                          "ik.graph.json"));
  engine::Transform* hand = a.GetBoneTransform(HumanBone::LeftHand);
  engine::Transform* shoulder = a.GetBoneTransform(HumanBone::LeftUpperArm);
  glm::vec3 rest = hand->position();

  // This lies 0.35 from the shoulder, well inside the arm's reach of 0.6, so the elbow has to bend
  // to get there.
  probe.goal = {-0.35f, 1.55f, 0.3f};
  a.Update(0.02f);
  EXPECT_EQ(probe.layers, (std::vector<int>{0, 2}));  // only layers with an IK pass
  EXPECT_NEAR(glm::length(probe.animatedHand - rest), 0, 1e-5f);
  EXPECT_LT(glm::length(hand->position() - probe.goal), 2e-3f);
  // The upper arm keeps its length of 0.3: the solver may turn bones but not stretch them.
  EXPECT_NEAR(glm::length(a.GetBoneTransform(HumanBone::LeftLowerArm)->position() - shoulder->position()), 0.3f, 1e-4f);
  // The elbow bends back, not forward, from a straight arm.
  EXPECT_LT(a.GetBoneTransform(HumanBone::LeftLowerArm)->position().z, hand->position().z);

  // Out of reach: the arm stretches straight toward the goal.
  probe.goal = shoulder->position() + glm::vec3(0, 0, 2);
  a.Update(0.02f);
  // The goal is 2 away but the arm ends at its full 0.6.
  EXPECT_NEAR(glm::length(hand->position() - shoulder->position()), 0.6f, 1e-3f);
  EXPECT_NEAR(math::Normalized(hand->position() - shoulder->position()).z, 1.0f, 1e-3f);

  // A look-at point to the right turns the head to face it.
  probe.weight = 0;
  // Level with the head, so facing it is a pure quarter turn from +z to +x.
  probe.look = a.GetBoneTransform(HumanBone::Head)->position() + glm::vec3(3, 0, 0);
  probe.lookWeight = 1;
  a.Update(0.02f);
  EXPECT_NEAR(a.GetBoneTransform(HumanBone::Head)->forward().x, 1.0f, 1e-3f);
}

}  // namespace
