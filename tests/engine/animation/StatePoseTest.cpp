/*
 * Checks that adding animation states into a pose by hand gives the same figure an Animator draws
 * when it plays them. Each test drives the animator to a known moment, sums the matching states
 * with their weights and normalizes by the total weight. The result is laid on a second, unplayed
 * copy of the figure and compared with the played one. The animator has to be updated before its
 * bones or state info are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/HumanBone.h"
#include "engine/animation/Pose.h"
#include "engine/animation/StatePose.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace state_pose_test {

using engine::HumanBone;

// A played figure and an untouched one (whose bones are at rest), side by side.
struct Figures {
  testing_support::TestWorld world;
  engine::Animator* animator = nullptr;
  engine::Transform* played = nullptr;
  engine::Transform* rest = nullptr;

  Figures() {
    world.LoadText(R"({"objects": [
      {"name": "Played", "components": [{"type": "Animator", "graph": "character", "applyRootMotion": false}],
       "children": [{"id": "a", "template": "character_figure"}]},
      {"name": "Rest", "children": [{"id": "b", "template": "character_figure"}]}]})");
    world.Step();
    animator = world.scene().Find("Played")->GetComponent<engine::Animator>();
    played = &world.scene().Find("Played")->transform();
    rest = &world.scene().Find("Rest")->transform();
  }

  // What the animator drew matches the sampled pose laid on the rest pose, bone by bone.
  void ExpectDrawn(const engine::Pose& pose) {
    for (int i = 0; i < engine::kHumanBoneCount; ++i) {
      const char* name = engine::HumanBoneName(static_cast<HumanBone>(i));
      SCOPED_TRACE(name);
      const glm::quat drawn = played->Find(name)->localRotation();
      // The sampled rotation is an offset from rest, multiplied on the right so that it turns the
      // bone in its own rest frame.
      const glm::quat sampled = rest->Find(name)->localRotation() * pose.rotation[i];
      // A quaternion and its negative are the same rotation, hence the absolute value. The dot
      // product is the cosine of half the angle between them, so 0.99999 allows about half a
      // degree.
      EXPECT_GT(std::abs(glm::dot(drawn, sampled)), 0.99999f);
    }
    // Hips is the one bone whose position is compared too; the others are checked by rotation
    // alone.
    const glm::vec3 hips = rest->Find("Hips")->localPosition() + pose.hipsOffset;
    EXPECT_LT(glm::length(played->Find("Hips")->localPosition() - hips), 1e-4f);
  }

  // One value per graph parameter, in the graph's order, because the list carries no names.
  // Anything that is not a Float is read as a bool and becomes 1 or 0.
  std::vector<float> Parameters() const {
    std::vector<float> p;
    for (const auto& param : animator->graph()->parameters)
      p.push_back(param.type == engine::AnimatorGraph::ParameterType::Float
                      ? animator->GetFloat(param.name)
                      : (animator->GetBool(param.name) ? 1.0f : 0.0f));
    return p;
  }
};

TEST(StatePoseTest, AStateSampledWithoutPlayingIsThePoseTheAnimatorDraws) {
  struct Case {
    const char* state;
    float time;
    float forward, turn;
    bool mirror;
  };
  const Case cases[] = {
      {"Grounded", 0.3f, 0.6f, 0.2f, false},           // a 2D blend between running and turning
      {"Air.Jump", 0.5f, 0.0f, 0.0f, true},            // mirrored by its parameter
      {"Climb Left.Shimmy", 0.7f, 0.0f, 0.0f, false},  // mirrored by the state
      {"Climb.Ladder", 1.25f, -0.5f, 0.0f, false},     // a 1D blend, past the end of a loop
      {"Roll", 1.6f, 0.0f, 0.0f, false},               // held at the end of a clip that does not loop
  };
  Figures f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // All cases share one animator, so every parameter is set each time; otherwise the jump's
    // Mirror would carry over into the climbing cases.
    f.animator->SetFloat("Forward", c.forward);
    f.animator->SetFloat("Turn", c.turn);
    f.animator->SetBool("Mirror", c.mirror);
    f.animator->Play(c.state, 0, c.time);
    // A zero-length update poses the bones without moving time on, so the drawn state is still at
    // c.time.
    f.animator->Update(0.0f);
    const int state = f.animator->graph()->FindState(0, c.state);
    ASSERT_GE(state, 0);
    engine::Pose sum = engine::Pose::Zero();
    float total = 0.0f;
    engine::StatePose::Add(*f.animator->graph(), 0, state, c.time, f.Parameters(), 1.0f, sum, total);
    ASSERT_GT(total, 0.0f);
    sum.Normalize(total);
    f.ExpectDrawn(sum);
  }
}

TEST(StatePoseTest, AFadeIsTheTwoStatesWeightedByItsProgress) {
  Figures f;
  f.animator->SetFloat("Forward", 1.0f);
  f.animator->Play("Grounded", 0, 0.2f);
  f.animator->Update(0.0f);
  f.animator->CrossFadeInFixedTime("Roll", 0.4f, 0);
  // 0.1 s into a 0.4 s fade gives a progress of 0.1 / 0.4 = 0.25.
  f.animator->Update(0.1f);
  ASSERT_TRUE(f.animator->IsInTransition(0));
  const engine::AnimatorStateInfo from = f.animator->GetCurrentAnimatorStateInfo(0);
  const engine::AnimatorStateInfo to = f.animator->GetNextAnimatorStateInfo(0);
  const float progress = f.animator->GetTransitionProgress(0);
  EXPECT_NEAR(progress, 0.25f, 1e-4f);
  const auto& graph = *f.animator->graph();
  engine::Pose sum = engine::Pose::Zero();
  float total = 0.0f;
  // The incoming state weighs 0.25 and the outgoing one 0.75, both added to the same sum and
  // total. Their times come from the animator after the update, so they include the 0.1 s just
  // played.
  engine::StatePose::Add(graph, 0, graph.FindState(0, to.fullPath), to.normalizedTime, f.Parameters(), progress, sum,
                         total);
  engine::StatePose::Add(graph, 0, graph.FindState(0, from.fullPath), from.normalizedTime, f.Parameters(),
                         1.0f - progress, sum, total);
  sum.Normalize(total);
  f.ExpectDrawn(sum);

  // A state or layer the graph does not have adds nothing.
  engine::Pose none = engine::Pose::Zero();
  float nothing = 0.0f;
  engine::StatePose::Add(graph, 0, -1, 0.0f, f.Parameters(), 1.0f, none, nothing);
  engine::StatePose::Add(graph, 7, 0, 0.0f, f.Parameters(), 1.0f, none, nothing);
  EXPECT_EQ(nothing, 0.0f);
}

}  // namespace state_pose_test
