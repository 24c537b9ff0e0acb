/*
 * Puts an AnimatorManager and a real engine Animator on one object, over a small graph generated
 * as JSON, and checks how the manager drives layer weights, answers playback questions and damps
 * parameters. A test calls Build first, since the animator and manager pointers are null until
 * then. Requests then go in through the manager, and world.Step lets it carry layer weights over
 * to the animator, where the tests read them back. Playback queries and parameter setters are
 * checked directly after the call, with no step between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/character/AnimatorManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

using Varnhal::ThirdPersonSystem::AnimatorManager;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// A graph of `layers` layers, each with a one-second clip that ends and one that loops.
std::string GraphText(int layers) {
  std::string text = R"({"clips": [{"name": "Once", "length": 1}, {"name": "Cycle", "length": 1, "loop": true}],
    "parameters": [{"name": "Forward"}, {"name": "Turn"}, {"name": "Vertical"}, {"name": "Horizontal"},
                   {"name": "Animation Multiplier", "default": 1}], "layers": [)";
  // The separator goes before each layer except the first, so the array stays valid JSON for one
  // layer or many.
  for (int i = 0; i < layers; ++i)
    text +=
        std::string(i ? ", " : "") + R"({"name": "Layer )" + std::to_string(i) +
        R"(", "states": [{"name": "Idle", "motion": "Cycle"}, {"name": "Air.Land", "motion": "Once"}, {"name": "Loop", "motion": "Cycle"}]})";
  return text + "]}";
}

class AnimatorManagerTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  // Both point at components that live in the world's scene; the fixture never frees them.
  engine::Animator* animator = nullptr;
  AnimatorManager* manager = nullptr;

  // The graph is set before the manager is added because its layer count is read straight after
  // Build, without a step. Calling it again adds another character and repoints both members to
  // the new one.
  void Build(int layers) {
    auto& character = world.scene().CreateObject("Character");
    animator = &character.AddComponent<engine::Animator>();
    animator->SetGraph(engine::AnimatorGraph::Parse(GraphText(layers), "manager.graph.json"));
    animator->updateMode = engine::Animator::UpdateMode::AnimatePhysics;
    manager = &character.AddComponent<AnimatorManager>();
    world.frameDt = 0.02;  // one physics step a frame
  }
};

TEST_F(AnimatorManagerTest, PlayingAStateOnALayerBlendsTheLayerFullyInTheTransitionTime) {
  Build(2);
  world.Step(1);
  // The manager keeps its own weight beside the animator's, so both start at 0.5 to agree on where
  // the blend begins.
  manager->layerWeight[1] = 0.5f;
  animator->SetLayerWeight(1, 0.5f);
  // The velocity is the remaining weight over the transition time: (1 - 0.5) / 0.2 = 2.5 per
  // second. Five steps of 0.02 s then add 0.25, giving 0.75, and five more reach 1.
  manager->SetAnimatorState("Air.Land", 0.2f, 1);
  EXPECT_FLOAT_EQ(manager->layerVelocity[1], 2.5f);
  EXPECT_TRUE(animator->IsInTransition(1));
  world.Step(5);
  EXPECT_NEAR(animator->GetLayerWeight(1), 0.75f, 1e-4f);
  world.Step(5);
  EXPECT_NEAR(animator->GetLayerWeight(1), 1.0f, 1e-5f);
  EXPECT_TRUE(manager->IsPlayingState("Air.Land", 1));
  world.Step(5);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);  // the velocity stays, the weight is held at 1

  // Fading out runs the same sum towards zero: (0 - 1) / 0.1 = -10 per second, so five steps take
  // the full weight away.
  manager->DisableLayer("", 0.1f, 1);
  EXPECT_FLOAT_EQ(manager->layerVelocity[1], -10.0f);
  world.Step(5);
  EXPECT_NEAR(animator->GetLayerWeight(1), 0.0f, 1e-6f);

  // No time at all: the layer is in at the next step, with no division by zero.
  manager->SetAnimatorState("Idle", 0, 1);
  world.Step(1);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 1.0f);
}

TEST_F(AnimatorManagerTest, OnlyTheFirstFourLayersAreDriven) {
  struct Case {
    int layers, expected;
  } cases[] = {{1, 1}, {4, 4}, {6, 4}};
  for (const Case& c : cases) {
    Build(c.layers);
    EXPECT_EQ(manager->m_MaxAnimatorLayers, c.expected) << c.layers;
    // These weights are set behind the manager's back. Driven layers are overwritten with its own
    // zero weights, while layers 4 and 5 of the six-layer graph keep 0.3.
    for (int i = 0; i < c.layers; ++i) animator->SetLayerWeight(i, 0.3f);
    world.Step(2);
    for (int i = 0; i < c.layers; ++i)
      EXPECT_FLOAT_EQ(animator->GetLayerWeight(i), i < 4 ? 0.0f : 0.3f) << c.layers << " layers, layer " << i;
  }
  // Without an animator there is one layer and nothing to drive.
  auto& bare = world.scene().CreateObject("Bare").AddComponent<AnimatorManager>();
  EXPECT_EQ(bare.m_MaxAnimatorLayers, 1);
  EXPECT_FALSE(bare.HasFinishedAnimation("Idle"));
}

TEST_F(AnimatorManagerTest, AStateHasFinishedAtNinetyPercentAndALoopOnlyWhenLoopsAreIncluded) {
  Build(1);
  // A loop is judged by its current pass: 2.95 counts as 0.95 and has finished, 2.85 as 0.85 and
  // has not. A clip that ends is judged by its whole time, so 1.7 is finished although its
  // fraction is only 0.7.
  struct Case {
    const char* state;
    float time;
    const char* asked;
    bool includeLoop, finished;
  } cases[] = {
      {"Air.Land", 0.89f, "Air.Land", false, false}, {"Air.Land", 0.9f, "Air.Land", false, true},
      {"Air.Land", 1.7f, "Air.Land", false, true},   {"Air.Land", 0.95f, "Idle", false, false},  // another state
      {"Loop", 2.95f, "Loop", false, false},         {"Loop", 2.95f, "Loop", true, true},
      {"Loop", 2.85f, "Loop", true, false},          {"Air.Land", 0.9f, "Air.Land", true, true},
  };
  for (const Case& c : cases) {
    animator->Play(c.state, 0, c.time);
    EXPECT_EQ(manager->HasFinishedAnimation(c.asked, 0, c.includeLoop), c.finished)
        << c.state << " at " << c.time << " asked " << c.asked << (c.includeLoop ? " with loops" : "");
  }
  animator->Play("Air.Land", 0, 0.9f);
  EXPECT_TRUE(manager->HasFinishedAnimation("Air.Land"));
  animator->Play("Loop", 0, 2.95f);
  EXPECT_NEAR(manager->GetNormalizedTime(0, false), 2.95f, 1e-5f);
  EXPECT_NEAR(manager->GetNormalizedTime(0, true), 0.95f, 1e-5f);
  EXPECT_TRUE(manager->IsPlayingState("Loop", 0));
  EXPECT_FALSE(manager->IsPlayingState("Idle", 0));
}

TEST_F(AnimatorManagerTest, SettersDampOverThePhysicsStepAndEnablingInputStopsTheWalk) {
  Build(1);
  // These two carry the damping state in parallel with the manager's, so three calls must match
  // three SmoothDamp steps of 0.02 s.
  float expected = 0, velocity = 0;
  for (int i = 0; i < 3; ++i) {
    manager->SetForwardParameter(1);
    expected = engine::math::SmoothDamp(expected, 1, velocity, manager->m_TransitionDuration, 0.02f);
  }
  EXPECT_NEAR(manager->GetForwardParameter(), expected, 1e-6f);
  manager->SetFloatParameter("Forward", 1);
  // A damping time of zero must land on the value in a single call.
  manager->SetTurnParameter(0.5f, 0);
  manager->SetHorizontalParameter(-1, 0);
  manager->SetVerticallParameter(0.25f, 0);
  manager->SetAnimationMultiplierParameter(2, 0);
  EXPECT_FLOAT_EQ(manager->GetForwardParameter(), 1);
  EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), 0.5f);
  EXPECT_FLOAT_EQ(manager->GetHorizontalParameter(), -1);
  EXPECT_FLOAT_EQ(manager->GetVerticallParameter(), 0.25f);
  EXPECT_FLOAT_EQ(manager->GetAnimationMultiplierParameter(), 2);

  float last = 1;
  // Each event has to lower Forward by itself. Snapping to zero would fail too, since the next
  // pass would compare 0 with 0.
  for (int i = 0; i < 20; ++i) {
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
    float now = manager->GetForwardParameter();
    EXPECT_LT(now, last);
    last = now;
  }
  EXPECT_LT(last, 0.05f);

  // The base layer plays with the default transition.
  manager->SetAnimatorState("Air.Land");
  EXPECT_TRUE(animator->IsInTransition(0));
  world.Step(6);
  EXPECT_TRUE(manager->IsPlayingState("Air.Land", 0));

  // Both log helpers must exist before the call that logs. Layer 4 lies outside this one-layer
  // graph, so the request must end in an error.
  engine::LogCapture log;
  testing_support::ExpectLoggedError outside("layer 4");
  manager->SetAnimatorState("Idle", 0.1f, 4);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "layer 4"));
}

}  // namespace
