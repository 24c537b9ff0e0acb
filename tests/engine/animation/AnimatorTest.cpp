/*
 * Exercises the animator mainly by calling Update with chosen time steps and reading back state
 * info, parameters and the root motion of the last step. Graphs come from inline JSON whose clips
 * mostly move at constant speed, so fades, loops and layers can be checked by simple sums. Two
 * probe components write events and hooks into one global log, where the order of entries matters
 * as much as their number. Later tests restore a played moment into another animator, let the
 * world decide when the animator runs, and load animators from scene text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/animation/RootMotionHandler.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"

namespace {

using engine::Animator;
using engine::AnimatorGraph;
namespace math = engine::math;

// Shared by both probes so that calls on different components can be compared in order; the
// fixture clears it before each test.
std::vector<std::string> g_log;

// Receives animation events and logs its hooks.
class AnimProbe : public engine::Component {
 public:
  // The argument holds one of several types and get_if yields null for those it does not hold, so
  // the logged text shows which type arrived. to_string prints a float with six decimals, which is
  // why 2.5 is expected as 2.500000.
  void Describe(engine::Fields& f) override {
    f.Method("Hit", [](const engine::MethodArg& a) {
      if (auto* s = std::get_if<std::string>(&a.value))
        g_log.push_back("hit " + *s);
      else if (auto* i = std::get_if<int>(&a.value))
        g_log.push_back("hit int " + std::to_string(*i));
      else if (auto* x = std::get_if<float>(&a.value))
        g_log.push_back("hit float " + std::to_string(*x));
      else
        g_log.push_back("hit");
    });
  }
  void OnPhysicsStep() override { g_log.push_back("step"); }
  void OnFrame() override { g_log.push_back("frame"); }
};
ENGINE_REGISTER_COMPONENT(AnimProbe);

// Takes over root motion.
class MoveProbe : public engine::Component, public engine::RootMotionHandler {
 public:
  std::vector<glm::vec3> deltas;
  // Reads the animator on the same object without a null check, so this probe may only go on an
  // object that has one. Each call adds one delta, which makes the size of the list the number of
  // calls.
  void OnAnimatorMove() override {
    deltas.push_back(GetComponent<Animator>()->deltaPosition());
    g_log.push_back("move");
  }
};
ENGINE_REGISTER_COMPONENT(MoveProbe);

std::shared_ptr<const AnimatorGraph> Graph(const std::string& text) {
  return AnimatorGraph::Parse(text, "test.graph.json");
}

// Two loops of one second: A walks along +x, B along +z, each at 1 m/s.
const char* kTwoWalks = R"({
  "clips": [
    {"name": "A", "length": 1, "loop": true, "root": {"x": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}},
    {"name": "B", "length": 1, "loop": true, "root": {"z": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}],
  "layers": [{"name": "Base Layer", "states": [{"name": "Move.A", "motion": "A"}, {"name": "Move.B", "motion": "B"}]}]})";

// The order of the members matters: the object is created in the world and the animator on the
// object, and C++ initialises members in the order they are declared. GoogleTest builds a new
// fixture per test, so each starts with an animator that has no graph yet.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  testing_support::TestWorld world;
  engine::SceneObject& obj = world.scene().CreateObject("Char");
  Animator& anim = obj.AddComponent<Animator>();

  // Updates only the animator, so no physics step or frame hook of the world runs. The number of
  // steps is rounded to the nearest: 2 s in steps of 0.3 s is 7 steps, or 2.1 s.
  void Run(float seconds, float dt = 0.02f) {
    int n = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < n; ++i) anim.Update(dt);
  }
};

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(AnimatorTest, CrossFadeRunsItsFixedTimeWithTheOldStateCurrentUntilItEnds) {
  anim.SetGraph(Graph(kTwoWalks));
  // At 1 m/s a step of 0.05 s moves 0.05 m; deltaPosition covers the last update alone and does
  // not add up.
  anim.Update(0.05f);
  ExpectVec(anim.deltaPosition(), {0.05f, 0, 0});

  anim.CrossFadeInFixedTime("Move.B", 0.2f);
  // Two steps make 0.1 s of the 0.2 s fade, so each state contributes half of its 0.05 m.
  anim.Update(0.05f);
  anim.Update(0.05f);
  // Half way: both move with half weight; the old state is still the current one.
  ExpectVec(anim.deltaPosition(), {0.025f, 0, 0.025f});
  EXPECT_TRUE(anim.IsInTransition(0));
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Move.A"));
  EXPECT_TRUE(anim.GetNextAnimatorStateInfo(0).IsName("Move.B"));
  EXPECT_TRUE(anim.GetNextAnimatorStateInfo(0).IsName("Base Layer.Move.B"));
  EXPECT_TRUE(anim.GetNextAnimatorStateInfo(0).IsName(Animator::StringToHash("Move.B")));
  EXPECT_FALSE(anim.GetNextAnimatorStateInfo(0).IsName("B"));  // short names are not state names
  EXPECT_NEAR(anim.GetTransitionProgress(0), 0.5f, 1e-5f);

  anim.Update(0.05f);
  EXPECT_TRUE(anim.IsInTransition(0));
  anim.Update(0.05f);  // 0.2 s: over
  ExpectVec(anim.deltaPosition(), {0, 0, 0.05f});
  EXPECT_FALSE(anim.IsInTransition(0));
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Move.B"));
  EXPECT_FALSE(anim.GetNextAnimatorStateInfo(0).valid);
  // The state that faded in started at its beginning when the fade began.
  EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-5f);

  // A fade interrupted half way fades both out from where they are.
  anim.CrossFadeInFixedTime("Move.A", 0.2f);
  // Leaves both states at half weight when the next fade cuts in.
  anim.Update(0.1f);
  anim.CrossFadeInFixedTime("Move.B", 0.1f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Move.B"));  // the heavier one, at 0.5 each: the first
  // Half of the new 0.1 s fade. B is in the mix twice, as the old state and as the new one: 0.25 +
  // 0.5 = 0.75 of 0.05 m is 0.0375 along z, and A's remaining quarter gives 0.0125 along x.
  anim.Update(0.05f);
  // B old (0.5 x 0.5) + A (0.5 x 0.5) + B new (0.5).
  ExpectVec(anim.deltaPosition(), {0.0125f, 0, 0.0375f});
  anim.Update(0.05f);
  ExpectVec(anim.deltaPosition(), {0, 0, 0.05f});

  // A zero duration switches at once.
  anim.CrossFadeInFixedTime("Move.A", 0);
  EXPECT_FALSE(anim.IsInTransition(0));
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Move.A"));
}

TEST_F(AnimatorTest, NormalisedTimeFollowsStateSpeedMultiplierAndAnimatorSpeed) {
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "Two", "length": 2}, {"name": "TwoLoop", "length": 2, "loop": true}],
    "parameters": [{"name": "Mult", "default": 0.5}],
    "layers": [{"name": "L", "states": [
      {"name": "Once", "motion": "Two", "speed": 2, "speedParameter": "Mult"},
      {"name": "Cycle", "motion": "TwoLoop"},
      {"name": "Forced", "motion": "TwoLoop", "loop": false}]}]})"));
  Run(1.0f);
  auto info = anim.GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-4f);  // 2 x 0.5 over 2 s
  EXPECT_FALSE(info.loop);
  // Only the state's own speed shortens the reported length; the parameter's 0.5 is reported apart
  // as the multiplier. Counting both would give 2 s here.
  EXPECT_FLOAT_EQ(info.length, 1.0f);  // 2 s at speed 2
  EXPECT_FLOAT_EQ(info.speedMultiplier, 0.5f);
  Run(2.0f);
  EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);  // counts on past the end

  anim.SetFloat("Mult", -1);  // backwards
  // The rate is now 2 x -1 = -2, so 0.5 s takes back one second of the 2 s clip, from 1.5 to 1.0.
  Run(0.5f);
  EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f, 1e-4f);

  anim.Play("Cycle");
  // Cycle has no speed of its own, so the animator's speed acts alone: 2.5 s x 2 over a length of
  // 2 s is 2.5 cycles.
  anim.speed = 2;
  Run(2.5f);
  info = anim.GetCurrentAnimatorStateInfo(0);
  EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-3f);
  EXPECT_TRUE(info.loop);
  // This state plays the looping clip but sets loop to false, and the state's setting wins over
  // the clip's.
  anim.Play("Forced");
  EXPECT_FALSE(anim.GetCurrentAnimatorStateInfo(0).loop);
}

TEST_F(AnimatorTest, RootMotionIsTheClipCurveOverTheStepInTheObjectsFrame) {
  // An eased move of 2 m along the clip's forward, and a cycle that loops.
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "Ease", "length": 1, "root": {"z": {"keys": [[0, 0, 0, 0], [1, 2, 0, 0]]}}},
              {"name": "EaseLoop", "length": 1, "loop": true, "root": {"z": {"keys": [[0, 0, 0, 0], [1, 2, 0, 0]]}}}],
    "layers": [{"name": "L", "states": [{"name": "Ease", "motion": "Ease"}, {"name": "Loop", "motion": "EaseLoop"}]}]})"));
  // The expected deltas are taken from the parsed curve itself, since the eased curve has no
  // constant speed to work from.
  const auto* clip = anim.graph()->FindClip("Ease");
  auto z = [&](float t) { return clip->root.z.Evaluate(t); };
  // Turned so that the clip's forward, its z, comes out as world x. A delta left in the clip's own
  // frame would show up in the wrong component.
  obj.transform().SetRotation(math::Euler(0, 90, 0));  // facing +x
  Run(0.3f);
  anim.Update(0.05f);
  ExpectVec(anim.deltaPosition(), {z(0.35f) - z(0.3f), 0, 0}, 1e-5f);
  // Takes the time to 1.35 s, beyond the 1 s clip, so the next step has no curve left to cover.
  Run(1.0f);
  anim.Update(0.05f);
  ExpectVec(anim.deltaPosition(), {0, 0, 0});  // a clip that does not loop stops at its end

  // Across the wrap of a loop: the end of one cycle and the start of the next.
  anim.Play("Loop", 0, 0.95f);
  // Play starts at 0.95 of the 1 s clip, so this step runs from 0.95 to 1.05. Simply subtracting
  // the curve at 0.95 from that at 0.05 would throw the object back by almost a whole cycle.
  anim.Update(0.1f);
  ExpectVec(anim.deltaPosition(), {(z(1.0f) - z(0.95f)) + (z(0.05f) - z(0.0f)), 0, 0}, 1e-5f);
}

TEST_F(AnimatorTest, AppliedRootMotionFollowsTheClipsPathAndTurnAndMirrors) {
  // Along the clip's forward while turning a quarter: each cycle ends 1 m ahead of where it
  // began, facing right of it.
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "Arc", "length": 1, "loop": true,
               "root": {"z": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}, "yaw": {"keys": [[0, 0, 90, 90], [1, 90, 90, 90]]}}}],
    "parameters": [{"name": "Mirror", "type": "bool"}],
    "layers": [{"name": "L", "states": [{"name": "Arc", "motion": "Arc", "mirrorParameter": "Mirror"}]}]})"));
  anim.applyRootMotion = true;
  // Within a cycle the object keeps to the clip's straight path while it turns. If each small move
  // were turned by the facing of the moment, the path would bend into an arc ending near (0.64, 0,
  // 0.64) instead of (0, 0, 1).
  Run(1.0f);
  ExpectVec(obj.transform().position(), {0, 0, 1}, 1e-3f);
  ExpectVec(obj.transform().forward(), {1, 0, 0}, 1e-3f);
  // The second cycle starts out facing +x, so its metre goes along x and its quarter turn ends
  // facing -z.
  Run(1.0f);
  ExpectVec(obj.transform().position(), {1, 0, 1}, 1e-3f);
  ExpectVec(obj.transform().forward(), {0, 0, -1}, 1e-3f);

  // Set back at the end of a whole cycle, so the mirrored run also starts from the beginning of
  // the path. Mirrored, the turn goes left: the first cycle ends at (0, 0, 1) facing -x, and the
  // second adds a metre along -x.
  obj.transform().SetPositionAndRotation({0, 0, 0}, math::kIdentity);
  anim.SetBool("Mirror", true);
  Run(2.0f);
  ExpectVec(obj.transform().position(), {-1, 0, 1}, 1e-3f);
  ExpectVec(obj.transform().forward(), {0, 0, -1}, 1e-3f);
}

TEST_F(AnimatorTest, ARootMotionHandlerTakesTheMotionOtherwiseTheAnimatorMovesTheObjectOrItsBody) {
  auto graph = Graph(kTwoWalks);
  anim.SetGraph(graph);
  anim.applyRootMotion = true;
  auto& handler = obj.AddComponent<MoveProbe>();
  // Root motion is switched on, yet the object stays put: with a handler present, the motion is
  // handed to it and not applied.
  anim.Update(0.1f);
  ASSERT_EQ(handler.deltas.size(), 1u);
  ExpectVec(handler.deltas[0], {0.1f, 0, 0});
  ExpectVec(obj.transform().position(), {0, 0, 0});  // the handler decides
  handler.SetEnabled(false);
  anim.Update(0.1f);
  EXPECT_EQ(handler.deltas.size(), 1u);              // disabled: not called,
  ExpectVec(obj.transform().position(), {0, 0, 0});  // and still its motion

  // A second object without a handler, so that its own animator does the moving.
  auto& other = world.scene().CreateObject("Prop");
  auto& a2 = other.AddComponent<Animator>();
  a2.SetGraph(graph);
  a2.Update(0.1f);
  ExpectVec(other.transform().position(), {0, 0, 0});  // applyRootMotion off
  a2.applyRootMotion = true;
  a2.Update(0.1f);
  ExpectVec(other.transform().position(), {0.1f, 0, 0});

  // With a body that is not kinematic the motion becomes velocity: 0.1 m in 0.1 s is 1 m/s along
  // x, while the falling speed of -3 stays. The position does not change here because no physics
  // step runs. Once the body is kinematic, the position itself moves on by 0.1.
  auto& body = other.AddComponent<engine::Rigidbody>();
  body.SetVelocity({0, -3, 0});
  a2.Update(0.1f);
  ExpectVec(body.velocity(), {1, -3, 0});  // moved through the body, falling as it was
  ExpectVec(other.transform().position(), {0.1f, 0, 0});
  body.SetKinematic(true);
  a2.Update(0.1f);
  ExpectVec(other.transform().position(), {0.2f, 0, 0});
}

TEST_F(AnimatorTest, EventsFireOncePerPassAcrossLoopsAndNotFromStatesOfNoWeight) {
  obj.AddComponent<AnimProbe>().SetEnabled(false);  // events reach disabled components too; its hooks stay quiet
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "Cycle", "length": 1, "loop": true,
               "events": [{"time": 0, "function": "Hit", "arg": "start"}, {"time": 0.5, "function": "Hit", "arg": 7}]},
              {"name": "Once", "length": 1, "events": [{"time": 1, "function": "Hit", "arg": 2.5}]},
              {"name": "Still", "length": 1, "loop": true}],
    "layers": [{"name": "Base", "states": [{"name": "Cycle", "motion": "Cycle"}, {"name": "Once", "motion": "Once"},
                                            {"name": "Still", "motion": "Still"}]},
               {"name": "Upper", "states": [{"name": "Cycle", "motion": "Cycle"}]}]})"));
  // Eleven steps reach 3.3 s. An event at time 0 is called on the first update as well as at each
  // wrap. Both layers start in Cycle, yet each pass is logged once; Upper adds its calls only when
  // its weight is raised to 1 further down.
  Run(3.3f, 0.3f);  // passes 0, 0.5, 1, 1.5, 2, 2.5, 3
  EXPECT_EQ(g_log, (std::vector<std::string>{"hit start", "hit int 7", "hit start", "hit int 7", "hit start",
                                             "hit int 7", "hit start"}));

  g_log.clear();
  anim.Play("Once");
  // Seven steps go well past the end of the clip, and the event placed at that end is still called
  // a single time.
  Run(2.0f, 0.3f);
  EXPECT_EQ(g_log, std::vector<std::string>{"hit float 2.500000"});

  // Fading out over a moment: the faded state's events stop with its weight.
  g_log.clear();
  // From 0.2 the next event is 0.3 s away, but the fade is over after 0.1 s, so Cycle has no
  // weight left when it gets there.
  anim.Play("Cycle", 0, 0.2f);
  anim.CrossFadeInFixedTime("Still", 0.1f);
  Run(2.0f, 0.1f);
  EXPECT_TRUE(g_log.empty());

  // A layer at weight 0 plays but calls nothing.
  anim.SetLayerWeight(1, 0);
  anim.Play("Cycle", 1, 0.2f);
  // From 0.2 to 2.2 the layer passes four events, at 0.5, 1, 1.5 and 2, and all stay silent.
  Run(2.0f, 0.1f);
  EXPECT_TRUE(g_log.empty());
  anim.SetLayerWeight(1, 1);
  // The time had gone on at weight 0, so this second runs from 2.2 to 3.2 and passes just the
  // events at 2.5 and 3.
  Run(1.0f, 0.1f);
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(AnimatorTest, DampedFloatWritesAreCriticallyDampedAndPlainWritesAreImmediate) {
  anim.SetGraph(
      Graph(R"({"parameters": [{"name": "Forward"}, {"name": "On", "type": "bool"}, {"name": "N", "type": "int"}],
                          "layers": [{"name": "L", "states": [{"name": "Idle"}]}]})"));
  // A damped float worked out beside the animator's. The velocity has to be carried from step to
  // step, as the animator does for its own parameter.
  float expected = 0, velocity = 0, previous = 0;
  for (int i = 0; i < 25; ++i) {
    // Moves only by the time step passed in, so it is called once per step with the target, the
    // damping time and that step.
    anim.SetFloat("Forward", 1, 0.1f, 0.02f);
    expected = math::SmoothDamp(expected, 1, velocity, 0.1f, 0.02f);
    float v = anim.GetFloat("Forward");
    EXPECT_NEAR(v, expected, 1e-6f);
    EXPECT_GE(v, previous);  // no overshoot
    EXPECT_LE(v, 1.0f);
    previous = v;
  }
  EXPECT_GT(previous, 0.95f);  // most of the way after five damping times
  EXPECT_LT(anim.GetFloat("Forward") - 0.0f, 1.0f);
  anim.SetFloat("Forward", 0.25f);
  EXPECT_FLOAT_EQ(anim.GetFloat("Forward"), 0.25f);
  // A damping time of zero takes the target at once instead of easing towards it.
  anim.SetFloat("Forward", 1, 0, 0.02f);
  EXPECT_FLOAT_EQ(anim.GetFloat("Forward"), 1.0f);

  anim.SetBool("On", true);
  anim.SetInteger("N", 3);
  EXPECT_TRUE(anim.GetBool("On"));
  EXPECT_EQ(anim.GetInteger("N"), 3);

  engine::LogCapture log;
  anim.SetFloat("Nope", 1);
  anim.SetFloat("Nope", 2);
  // On exists but is a bool, so the float write is refused with a warning of its own and the value
  // stays true. Together with one warning for the two writes to Nope, that makes two.
  anim.SetFloat("On", 2);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);  // once per name
  EXPECT_FLOAT_EQ(anim.GetFloat("Nope"), 0);
  EXPECT_TRUE(anim.GetBool("On"));
}

TEST_F(AnimatorTest, ClipCurvesWriteTheirParameterWeightedByTheirStates) {
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "Low", "length": 1, "loop": true, "curves": [{"parameter": "LeftFoot", "curve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}]},
              {"name": "High", "length": 1, "loop": true, "curves": [{"parameter": "LeftFoot", "curve": {"keys": [[0, 1], [1, 1]]}}]}],
    "parameters": [{"name": "LeftFoot"}, {"name": "Blend"}],
    "layers": [{"name": "L", "states": [{"name": "Mix", "motion": {"blend1d": "Blend", "children": [
        {"motion": "Low", "threshold": 0}, {"motion": "High", "threshold": 1}]}}]}]})"));
  // Blend is still 0, so Low alone counts, and its straight curve reads 0.3 at 0.3 s.
  anim.Update(0.3f);
  EXPECT_NEAR(anim.GetFloat("LeftFoot"), 0.3f, 1e-5f);
  // Low and High are equally long, so the mix does not change the pace of time: at 0.4 s the
  // parameter is 0.5 x 0.4 + 0.5 x 1 = 0.7.
  anim.SetFloat("Blend", 0.5f);
  anim.Update(0.1f);
  EXPECT_NEAR(anim.GetFloat("LeftFoot"), 0.5f * 0.4f + 0.5f * 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, GraphTransitionsFireOnTheirConditionsAndConsumeTriggers) {
  anim.SetGraph(Graph(R"({
    "clips": [{"name": "C", "length": 1}],
    "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Speed"}, {"name": "Hurt", "type": "bool"}],
    "layers": [{"name": "L", "states": [
      {"name": "Idle", "motion": "C", "loop": true, "transitions": [{"to": "Run", "duration": 0.1, "conditions": [{"parameter": "Go"}]}]},
      {"name": "Run", "motion": "C", "transitions": [{"to": "Stop", "exitTime": 0.5, "duration": 0,
                                                        "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]}]},
      {"name": "Stop", "motion": "C"}, {"name": "Hurt", "motion": "C"}],
      "anyState": [{"to": "Hurt", "duration": 0, "conditions": [{"parameter": "Hurt"}]}]}]})"));
  // Two seconds without the trigger show that time alone does not end Idle.
  Run(2.0f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  anim.SetTrigger("Go");
  anim.Update(0.02f);
  EXPECT_TRUE(anim.IsInTransition(0));
  EXPECT_FALSE(anim.GetBool("Go"));  // consumed
  // Long enough for the 0.1 s fade. Speed is 0 and meets the condition to stop already, but Run is
  // still short of its exit time at half the clip.
  Run(0.2f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Run"));
  Run(0.6f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Stop"));  // past its exit time with Speed < 0.1
  anim.SetBool("Hurt", true);
  anim.Update(0.02f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Hurt"));
  // Hurt is still set, so the any-state transition would fire again on each update if it could
  // lead to the state already playing.
  anim.Update(0.02f);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Hurt"));  // not again into itself
}

TEST_F(AnimatorTest, UnknownStatesAreWarnedAboutAndChangeNothing) {
  anim.SetGraph(Graph(kTwoWalks));
  engine::LogCapture log;
  anim.CrossFadeInFixedTime("Move.C", 0.1f);
  // The state exists but the layer does not, as this graph has one layer. Asking for info on a
  // missing layer, as below, gives a result marked not valid.
  anim.Play("Move.B", 3);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
  EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Move.A"));
  EXPECT_FALSE(anim.IsInTransition(0));
  EXPECT_FALSE(anim.GetCurrentAnimatorStateInfo(5).valid);
}

// A rewind puts an animator back into a moment it played: read back as the character's samples
// keep it (the states, their times, the fade and the damped floats with their rates), the moment
// plays on exactly as the original did, whatever the animator was doing before.
TEST_F(AnimatorTest, AResumedMomentPlaysOnAsTheOriginalDid) {
  // The same two walks with a Forward parameter added, so that states and a damped float can be
  // restored together.
  const char* graph = R"({
    "clips": [
      {"name": "A", "length": 1, "loop": true, "root": {"x": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}},
      {"name": "B", "length": 1, "loop": true, "root": {"z": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}}],
    "parameters": [{"name": "Forward"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "Move.A", "motion": "A"}, {"name": "Move.B", "motion": "B"}]}]})";
  anim.SetGraph(Graph(graph));
  Animator& copy = world.scene().CreateObject("Copy").AddComponent<Animator>();
  copy.SetGraph(Graph(graph));
  // Both animators are driven by this one function, so that a difference between them can only
  // come from what was restored.
  const auto step = [](Animator& a) {
    a.SetFloat("Forward", 1, 0.2f, 0.02f);
    a.Update(0.02f);
  };
  for (int i = 0; i < 15; ++i) step(anim);
  anim.CrossFadeInFixedTime("Move.B", 0.2f);
  // Stops 0.06 s into the 0.2 s fade, with both states in play and Forward still moving towards
  // its target.
  for (int i = 0; i < 3; ++i) step(anim);
  ASSERT_TRUE(anim.IsInTransition(0));
  // The copy is somewhere else altogether: another state, another time, the float at rest.
  copy.Play("Move.B");
  for (int i = 0; i < 37; ++i) copy.Update(0.02f);

  const engine::AnimatorStateInfo out = anim.GetCurrentAnimatorStateInfo(0), in = anim.GetNextAnimatorStateInfo(0);
  const float duration = anim.GetTransitionDuration(0);
  EXPECT_FLOAT_EQ(duration, 0.2f);
  // Progress is a fraction, while Resume takes elapsed seconds: 0.3 x 0.2 = 0.06 s. The outgoing
  // state comes first, then the incoming one.
  copy.Resume(0, out.fullPath, out.normalizedTime, in.fullPath, in.normalizedTime,
              anim.GetTransitionProgress(0) * duration, duration);
  // The rate has to come along with the value; from the value alone the damping would start again
  // from rest and fall behind.
  copy.SetFloatAndRate("Forward", anim.GetFloat("Forward"), anim.GetFloatRate("Forward"));
  EXPECT_TRUE(copy.IsInTransition(0));
  // The fade needs 0.14 s more, or seven steps, so ten steps compare the rest of the fade, its end
  // and a little after.
  for (int i = 0; i < 10; ++i) {
    step(anim);
    step(copy);
    ExpectVec(copy.deltaPosition(), anim.deltaPosition());
    EXPECT_NEAR(copy.GetFloat("Forward"), anim.GetFloat("Forward"), 1e-6f) << "step " << i;
    EXPECT_EQ(copy.IsInTransition(0), anim.IsInTransition(0)) << "step " << i;
    EXPECT_NEAR(copy.GetCurrentAnimatorStateInfo(0).normalizedTime, anim.GetCurrentAnimatorStateInfo(0).normalizedTime,
                1e-5f);
  }
  EXPECT_FALSE(copy.IsInTransition(0));  // the fade ended when the original's did
}

TEST_F(AnimatorTest, AResumeWithoutAFadeOrAStateToResumeIsTheStateAloneOrNothing) {
  struct Case {
    const char* what;
    // The state being left and the state being entered. Only the second is indispensable: if the
    // graph lacks the first, the second plays alone without a warning; if it lacks the second, the
    // call changes nothing and warns.
    std::string from, to;
    // Seconds into the fade and its full length; when they are equal the fade counts as finished.
    float elapsed, duration;
    const char* playing;  // afterwards, alone
    int warnings;
  };
  const Case cases[] = {
      {"no fade", "", "Move.B", 0, 0, "Move.B", 0},
      {"a fade out of a state the graph lacks", "Move.C", "Move.B", 0.05f, 0.2f, "Move.B", 0},
      {"a fade already over", "Move.A", "Move.B", 0.2f, 0.2f, "Move.B", 0},
      {"no state to resume", "Move.B", "Move.C", 0.05f, 0.2f, "Move.A", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the graph again puts the animator back at the start of Move.A, so the state left by
    // the previous case does not matter.
    anim.SetGraph(Graph(kTwoWalks));
    anim.Update(0.1f);
    engine::LogCapture log;
    // The two states get different times so that the result shows whose was used: 0.6 belongs to
    // the incoming state, and 0.1 means the earlier moment was left alone.
    anim.Resume(0, c.from, 0.3f, c.to, 0.6f, c.elapsed, c.duration);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), c.warnings);
    EXPECT_FALSE(anim.IsInTransition(0));
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName(c.playing));
    EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, c.warnings ? 0.1f : 0.6f, 1e-5f);
  }
}

// The scene's animation system runs the animator in the physics step or in the frame.
TEST_F(AnimatorTest, UpdateModeDecidesWhenTheAnimatorRuns) {
  obj.AddComponent<AnimProbe>();
  auto& handler = obj.AddComponent<MoveProbe>();
  anim.SetGraph(Graph(kTwoWalks));
  anim.updateMode = Animator::UpdateMode::AnimatePhysics;
  // One frame runs before the log is cleared, so the counts below cover just the four frames that
  // follow.
  world.Step(1);
  g_log.clear();
  handler.deltas.clear();
  world.frameDt = 0.05;  // 2.5 physics steps a frame
  // Four frames of 0.05 s are 0.2 s, or ten physics steps of 0.02 s. A single frame holds no whole
  // number of steps, so only the total is counted.
  world.Step(4);
  int steps = 0, moves = 0;
  for (size_t i = 0; i < g_log.size(); ++i) {
    if (g_log[i] == "step") {
      ++steps;
      ASSERT_LT(i + 1, g_log.size());
      EXPECT_EQ(g_log[i + 1], "move");  // right after the step's hooks, before the next
    }
    moves += g_log[i] == "move";
  }
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(moves, 10);
  ExpectVec(handler.deltas.back(), {0.02f, 0, 0});

  anim.updateMode = Animator::UpdateMode::Normal;
  handler.deltas.clear();
  // In Normal mode the animator moves once per frame with the frame's time, hence three deltas of
  // 0.05 instead of 0.02.
  world.Step(3);
  ASSERT_EQ(handler.deltas.size(), 3u);
  ExpectVec(handler.deltas.back(), {0.05f, 0, 0});

  // While disabled, the animator makes no calls for three frames; enabled again, it makes one in
  // the next.
  anim.SetEnabled(false);
  world.Step(3);
  EXPECT_EQ(handler.deltas.size(), 3u);
  anim.SetEnabled(true);
  world.Step(1);
  EXPECT_EQ(handler.deltas.size(), 4u);
}

}  // namespace

namespace {

TEST(AnimatorFileTest, SceneFilesNameTheGraphAndABadOneIsRefusedNamingTheField) {
  testing_support::TestWorld world;
  world.LoadText(R"({"objects": [{"name": "Hero", "components": [
      {"type": "Animator", "graph": "character", "updateMode": "AnimatePhysics", "applyRootMotion": true, "speed": 1.5}]}]})");
  auto* a = world.scene().Find("Hero")->GetComponent<Animator>();
  ASSERT_NE(a->graph(), nullptr);
  EXPECT_EQ(a->updateMode, Animator::UpdateMode::AnimatePhysics);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Grounded"));
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  // A copy plays the same graph from its start.
  auto& copy = world.scene().Instantiate(*world.scene().Find("Hero"));
  // The pointers are compared, so the copy has to share the parsed graph and not hold another
  // equal one. Sharing works because the graph is const once parsed.
  EXPECT_EQ(copy.GetComponent<Animator>()->graph(), a->graph());

  for (const char* bad :
       {R"({"type": "Animator", "graph": "no_such_graph"})", R"({"type": "Animator", "updateMode": "Sometimes"})"}) {
    // The failure line is reached only if the load succeeds. The message must name the object and
    // the faulty field, and as the loop covers two different faults, either field name is
    // accepted.
    try {
      world.LoadText(std::string(R"({"objects": [{"name": "Villain", "components": [)") + bad + "]}]}", "bad");
      ADD_FAILURE() << bad;
    } catch (const engine::SceneError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("Villain"), std::string::npos) << m;
      EXPECT_TRUE(m.find("graph") != std::string::npos || m.find("updateMode") != std::string::npos) << m;
    }
  }
}

}  // namespace
