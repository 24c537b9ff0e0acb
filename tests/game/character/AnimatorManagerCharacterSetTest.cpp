// The character's animation set (assets/animation/character.graph.json and its clips): every
// state and parameter the abilities use is there, and the moves carry the body where the
// abilities' offsets expect it. Poses are checked headless on the figure's bone positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/character/AnimatorManager.h"
#include "support/TestWorld.h"

namespace {

using engine::Animator;
using engine::HumanBone;
namespace math = engine::math;

// The states the abilities play (their enter states, tuned state names and defaults) with the
// tag the ledge ability's posture switch reads. Keep until the abilities exist to read them.
struct Needed {
  const char* state;
  const char* tag;
};
const Needed kStates[] = {
    // Locomotion, falling, jumps, strafe, roll, crouch, crawl, slide.
    {"Grounded", ""},
    {"Air.Falling", ""},
    {"Air.Hard Landing", ""},
    {"Air.Jump", ""},
    {"Air.JumpInPlace", ""},
    {"Air.DoubleJump", ""},
    {"Strafe", ""},
    {"Roll", ""},
    {"Crouch", ""},
    {"Stand to Crawl", ""},
    {"Crawl", ""},
    {"Crawl To Stand", ""},
    {"Slide", ""},
    // Ledges.
    {"Climb.Brace From Down", "Brace"},
    {"Climb.Brace From Top", "Brace"},
    {"Climb.Begin Hang", "Hang"},
    {"Climb Up.Brace Climb Up", "Brace"},
    {"Climb Up.Hang Climb Up", "Hang"},
    {"Climb Up.Hop Up Start", "Brace"},
    {"Climb Up.Hop Up End", "Brace"},
    {"Climb Down.Brace Drop", "Brace"},
    {"Climb Down.Hang Drop", "Hang"},
    {"Climb Down.Look Back", "Brace"},
    {"Climb Down.Jump Back Start", "Brace"},
    {"Climb.Braced Idle", "Brace"},
    {"Climb.Hang Idle", "Hang"},
    {"Climb.Hang to Braced", "Brace"},
    {"Climb.Braced to Hang", "Hang"},
    {"Climb Right.Braced Shimmy", "Brace"},
    {"Climb Left.Braced Shimmy", "Brace"},
    {"Climb Right.Braced Fast Shimmy", "Brace"},
    {"Climb Left.Braced Fast Shimmy", "Brace"},
    {"Climb Right.Shimmy", "Hang"},
    {"Climb Left.Shimmy", "Hang"},
    {"Climb Right.Brace Corner Out", "Brace"},
    {"Climb Left.Brace Corner Out", "Brace"},
    {"Climb Right.Brace Corner In", "Brace"},
    {"Climb Left.Brace Corner In", "Brace"},
    {"Climb Right.Hang Corner Out", "Hang"},
    {"Climb Left.Hang Corner Out", "Hang"},
    {"Climb Right.Hang Corner In", "Hang"},
    {"Climb Left.Hang Corner In", "Hang"},
    {"Climb Right.Look Side", "Brace"},
    {"Climb Left.Look Side", "Brace"},
    {"Climb Right.Hop Start", "Brace"},
    {"Climb Left.Hop Start", "Brace"},
    {"Climb Right.Hop End", "Brace"},
    {"Climb Left.Hop End", "Brace"},
    // Climb-jump air states.
    {"Climb Right.Hop Air", ""},
    {"Climb Left.Hop Air", ""},
    {"Climb Up.Hop Up Air", ""},
    {"Climb Down.Jump Back End", ""},
    {"Air.Jump To Hang", ""},
    {"Air.Jump To Lower", ""},
    // Drop to ledge, wall run, vault, step up, lower climb, ladder, wall climb.
    {"Climb.Drop to Ledge Bellow", ""},
    {"Wall Run Left", ""},
    {"Wall Run Right", ""},
    {"Climb.Vault", ""},
    {"Climb.Step Up", ""},
    {"Climb.Lower Climb", ""},
    {"Climb.Ladder", ""},
    {"Climb.Wall", ""},
};
const char* kFloats[] = {"Forward", "Turn", "Vertical", "Horizontal", "Animation Multiplier", "LeftFoot"};

// Pulls each hand and foot goal in toward the root of its limb, as the climbing IK moves them
// onto a ledge or a wall; a goal closer in than the pose is always within reach.
class GoalShifter : public engine::Component {
 public:
  float amount = 0;
  static constexpr HumanBone kRoots[] = {HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg, HumanBone::LeftUpperArm,
                                         HumanBone::RightUpperArm};
  static glm::vec3 Goal(Animator& a, int goal, const glm::vec3& animated, float amount) {
    return glm::mix(animated, a.GetBoneTransform(kRoots[goal])->position(), amount);
  }
  void OnAnimatorIK(int layer) override {
    if (layer != 0) return;
    auto* a = GetComponent<Animator>();
    for (int g = 0; g < engine::kAvatarIKGoalCount; ++g) {
      auto goal = static_cast<engine::AvatarIKGoal>(g);
      a->SetIKPosition(goal, Goal(*a, g, a->GetIKPosition(goal), amount));
      a->SetIKPositionWeight(goal, 1);
    }
  }
};
ENGINE_REGISTER_COMPONENT(GoalShifter);

class CharacterSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadText(R"({"objects": [{"name": "Character", "components": [
        {"type": "Animator", "graph": "character", "applyRootMotion": true}],
        "children": [{"template": "character_figure"}]}]})");
    character = world.scene().Find("Character");
    anim = character->GetComponent<Animator>();
  }
  engine::Transform& T() { return character->transform(); }
  glm::vec3 Bone(HumanBone b) { return anim->GetBoneTransform(b)->position(); }
  // Plays `state` from its start with the body at the origin facing +z, until `normalized`.
  void PlayTo(const std::string& state, float normalized, float* maxY = nullptr) {
    T().SetPositionAndRotation({0, 0, 0}, math::kIdentity);
    anim->Play(state);
    for (int i = 0; i < 2000 && anim->GetCurrentAnimatorStateInfo(0).normalizedTime < normalized; ++i) {
      anim->Update(0.02f);
      if (maxY) *maxY = std::max(*maxY, T().position().y);
    }
  }
  float SpeedOver(const std::string& state, float seconds, glm::vec3& displacement) {
    T().SetPositionAndRotation({0, 0, 0}, math::kIdentity);
    anim->Play(state);
    int n = static_cast<int>(seconds / 0.02f);
    for (int i = 0; i < n; ++i) anim->Update(0.02f);
    displacement = T().position();
    return glm::length(displacement) / seconds;
  }

  testing_support::TestWorld world;
  engine::SceneObject* character = nullptr;
  Animator* anim = nullptr;
};

TEST_F(CharacterSetTest, TheGraphHoldsEveryStateAndParameterTheAbilitiesUse) {
  const engine::AnimatorGraph* g = anim->graph();
  ASSERT_NE(g, nullptr);
  for (const Needed& n : kStates) {
    int s = g->FindState(0, n.state);
    ASSERT_GE(s, 0) << n.state;
    EXPECT_EQ(g->layers[0].states[s].tag, n.tag) << n.state;
  }
  for (const char* p : kFloats) {
    int i = g->FindParameter(p);
    ASSERT_GE(i, 0) << p;
    EXPECT_EQ(g->parameters[i].type, engine::AnimatorGraph::ParameterType::Float) << p;
  }
  ASSERT_GE(g->FindParameter("Mirror"), 0);
  EXPECT_EQ(g->parameters[g->FindParameter("Mirror")].type, engine::AnimatorGraph::ParameterType::Bool);
  EXPECT_FLOAT_EQ(anim->GetFloat("Animation Multiplier"), 1.0f);
  // The animator manager blends four layers of this graph.
  auto& manager = character->AddComponent<Varnhal::ThirdPersonSystem::AnimatorManager>();
  EXPECT_EQ(manager.m_MaxAnimatorLayers, 4);
  // Every bone of the figure is found, and the clips pose every one that moves.
  for (int b = 0; b < engine::kHumanBoneCount; ++b)
    EXPECT_NE(anim->GetBoneTransform(static_cast<HumanBone>(b)), nullptr);
}

TEST_F(CharacterSetTest, GroundedWalksAndRunsAtTheirSpeedsAlongTheFacing) {
  struct Case {
    float forward, lo, hi;
  } cases[] = {{0, 0, 0.05f}, {0.5f, 1.4f, 1.6f}, {0.75f, 2.0f, 3.5f}, {1, 4.0f, 5.0f}};
  for (const Case& c : cases) {
    anim->SetFloat("Forward", c.forward);
    anim->SetFloat("Turn", 0);
    glm::vec3 d;
    float speed = SpeedOver("Grounded", 2.2f, d);
    EXPECT_GE(speed, c.lo) << "Forward " << c.forward;
    EXPECT_LE(speed, c.hi) << "Forward " << c.forward;
    EXPECT_NEAR(d.x, 0, 0.05f) << "Forward " << c.forward;
    EXPECT_NEAR(d.y, 0, 1e-4f);
  }
  // The stride curve tells which foot leads: it changes sides every half cycle of the walk.
  anim->SetFloat("Forward", 0.5f);
  anim->Play("Grounded");
  std::vector<float> foot;
  for (int i = 0; i < 55; ++i) {
    anim->Update(0.02f);
    foot.push_back(anim->GetFloat("LeftFoot"));
  }
  EXPECT_GT(*std::max_element(foot.begin(), foot.end()), 0.6f);
  EXPECT_LT(*std::min_element(foot.begin(), foot.end()), 0.4f);
}

TEST_F(CharacterSetTest, EachMoveEndsWhereTheAbilitiesOffsetsPutTheGeometryByNinetyPercent) {
  struct Case {
    const char* state;
    glm::vec3 position;
    glm::vec3 forward;
  } cases[] = {
      // From the hang (1.5 m below the top, 0.3 m out) onto the top and a step in.
      {"Climb Up.Brace Climb Up", {0, 1.5f, 0.7f}, {0, 0, 1}},
      {"Climb Up.Hang Climb Up", {0, 1.5f, 0.7f}, {0, 0, 1}},
      // Over the edge, a half turn, down to hang 0.3 m out from the face below the edge.
      {"Climb.Drop to Ledge Bellow", {0, -1.5f, 0.5f}, {0, 0, -1}},
      // Step up (0.4 below the top, 0.3 out) and lower climb (1 m, 0.45) end 0.35 past the edge.
      {"Climb.Step Up", {0, 0.4f, 0.65f}, {0, 0, 1}},
      {"Climb.Lower Climb", {0, 1.0f, 0.8f}, {0, 0, 1}},
      // The vault passes a thin obstacle 0.7 m ahead and lands beyond it.
      {"Climb.Vault", {0, 0, 2.0f}, {0, 0, 1}},
      // Around outside corners onto the side face, facing it.
      {"Climb Right.Brace Corner Out", {0.7f, 0, 0.6f}, {-1, 0, 0}},
      {"Climb Left.Brace Corner Out", {-0.7f, 0, 0.6f}, {1, 0, 0}},
      {"Climb Right.Hang Corner Out", {0.7f, 0, 0.6f}, {-1, 0, 0}},
      {"Roll", {0, 0, 3.0f}, {0, 0, 1}},
      {"Air.Hard Landing", {0, 0, 0.2f}, {0, 0, 1}},
      {"Stand to Crawl", {0, 0, 0.35f}, {0, 0, 1}},
      {"Air.JumpInPlace", {0, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    float top = 0;
    PlayTo(c.state, 0.9f, &top);
    glm::vec3 p = T().position(), f = T().forward();
    EXPECT_LT(glm::length(p - c.position), 0.03f) << c.state << " ends at " << p.x << ", " << p.y << ", " << p.z;
    EXPECT_GT(glm::dot(f, c.forward), 0.999f) << c.state;
    // Nothing moves after 90 %: the ability lets go there.
    anim->Update(0.1f);
    EXPECT_LT(glm::length(T().position() - p), 1e-3f) << c.state << " still moves after 90 %";
    if (std::string(c.state) == "Air.JumpInPlace") {
      EXPECT_GT(top, 1.0f);
      EXPECT_LT(top, 1.3f);
    }
  }
}

TEST_F(CharacterSetTest, CyclesMoveAtTheirSpeedAndTheMirroredSideGoesTheOtherWay) {
  struct Case {
    const char* state;
    const char* parameter;
    float value;
    glm::vec3 velocity;
  } cases[] = {
      {"Climb Right.Braced Shimmy", nullptr, 0, {0.5f, 0, 0}},
      {"Climb Left.Braced Shimmy", nullptr, 0, {-0.5f, 0, 0}},
      {"Climb Right.Braced Fast Shimmy", nullptr, 0, {1.0f, 0, 0}},
      {"Climb Left.Shimmy", nullptr, 0, {-0.375f, 0, 0}},
      {"Climb.Ladder", "Forward", 1, {0, 0.8f, 0}},
      {"Climb.Ladder", "Forward", -1, {0, -0.8f, 0}},
      {"Climb.Ladder", "Forward", 0, {0, 0, 0}},
      {"Climb.Wall", "Animation Multiplier", 1, {0, 0.7f / 1.2f, 0}},
      {"Climb.Wall", "Animation Multiplier", -1, {0, -0.7f / 1.2f, 0}},
      {"Climb.Wall", "Animation Multiplier", 0, {0, 0, 0}},
      {"Slide", nullptr, 0, {0, 0, 0}},  // the slope moves a slide, not the clip
      {"Crawl", "Forward", 1, {0, 0, 0.8f}},
      {"Strafe", "Horizontal", 1, {1.8f, 0, 0}},
  };
  for (const Case& c : cases) {
    anim->SetFloat("Forward", 0);
    anim->SetFloat("Horizontal", 0);
    anim->SetFloat("Animation Multiplier", 1);
    if (c.parameter) anim->SetFloat(c.parameter, c.value);
    glm::vec3 d;
    SpeedOver(c.state, 2.4f, d);
    glm::vec3 v = d / 2.4f;
    EXPECT_LT(glm::length(v - c.velocity), 0.04f)
        << c.state << (c.parameter ? std::string(" ") + c.parameter + " " + std::to_string(c.value) : "") << ": " << v.x
        << ", " << v.y << ", " << v.z;
  }
}

TEST_F(CharacterSetTest, PosesAreRecognisableFromTheBonePositions) {
  // Standing: the head on top at about 1.7 m, the feet on the ground.
  PlayTo("Grounded", 0.1f);
  EXPECT_NEAR(Bone(HumanBone::Head).y, 1.55f, 0.05f);
  EXPECT_NEAR(Bone(HumanBone::LeftFoot).y, 0.07f, 0.03f);

  // Hanging, braced or free: both hands above the head, at the ledge 1.5 m up and 0.3 m ahead.
  for (const char* hang : {"Climb.Braced Idle", "Climb.Hang Idle"}) {
    PlayTo(hang, 0.3f);
    float head = Bone(HumanBone::Head).y;
    for (HumanBone h : {HumanBone::LeftHand, HumanBone::RightHand}) {
      glm::vec3 p = Bone(h);
      EXPECT_GT(p.y, head + 0.2f) << hang;
      EXPECT_NEAR(p.y, 1.45f, 0.1f) << hang;
      EXPECT_NEAR(p.z, 0.3f, 0.1f) << hang;
    }
  }

  // Running: the feet take turns in front.
  anim->SetFloat("Forward", 1);
  anim->SetFloat("Turn", 0);
  T().SetPositionAndRotation({0, 0, 0}, math::kIdentity);
  anim->Play("Grounded");
  std::vector<float> lead;  // left foot ahead of the right, in the body's frame
  for (int i = 0; i < 35; ++i) {
    anim->Update(0.02f);
    glm::vec3 l = T().InverseTransformPoint(Bone(HumanBone::LeftFoot));
    glm::vec3 r = T().InverseTransformPoint(Bone(HumanBone::RightFoot));
    lead.push_back(l.z - r.z);
  }
  EXPECT_GT(*std::max_element(lead.begin(), lead.end()), 0.3f);
  EXPECT_LT(*std::min_element(lead.begin(), lead.end()), -0.3f);

  // Low stances fit under what they pass: crouched under 1 m (the head's top 0.24 above its
  // bone), on all fours under the lowest ceiling a crawl starts under (0.8 m), sliding low on the
  // back foot.
  struct Low {
    const char* state;
    float headTop;
  } lows[] = {{"Crouch", 1.05f}, {"Crawl", 0.8f}, {"Slide", 1.45f}};
  for (const Low& l : lows) {
    anim->SetFloat("Forward", 0);
    PlayTo(l.state, 0.5f);
    EXPECT_LT(Bone(HumanBone::Head).y + 0.24f, l.headTop) << l.state;
    EXPECT_LT(Bone(HumanBone::Chest).y, l.headTop) << l.state;
  }
}

TEST_F(CharacterSetTest, HandsAndFeetReachTheirIKGoalsOnTheFigure) {
  auto& shifter = character->AddComponent<GoalShifter>();
  struct Case {
    const char* state;
    float amount;
  } cases[] = {{"Climb.Braced Idle", 0.15f}, {"Climb.Hang Idle", 0.2f}, {"Grounded", 0.25f}};
  const std::pair<engine::AvatarIKGoal, HumanBone> ends[] = {{engine::AvatarIKGoal::LeftFoot, HumanBone::LeftFoot},
                                                             {engine::AvatarIKGoal::RightFoot, HumanBone::RightFoot},
                                                             {engine::AvatarIKGoal::LeftHand, HumanBone::LeftHand},
                                                             {engine::AvatarIKGoal::RightHand, HumanBone::RightHand}};
  for (const Case& c : cases) {
    shifter.amount = 0;
    PlayTo(c.state, 0.2f);
    glm::vec3 animated[4], goal[4];
    for (int i = 0; i < 4; ++i) {
      animated[i] = Bone(ends[i].second);
      goal[i] = GoalShifter::Goal(*anim, i, animated[i], c.amount);
    }
    shifter.amount = c.amount;
    anim->Play(c.state, 0, anim->GetCurrentAnimatorStateInfo(0).normalizedTime);
    anim->Update(0.0f);
    for (int i = 0; i < 4; ++i)
      EXPECT_LT(glm::length(Bone(ends[i].second) - goal[i]), 3e-3f) << c.state << " goal " << i;
    // Knees still bend forward.
    glm::vec3 knee = T().InverseTransformPoint(Bone(HumanBone::LeftLowerLeg));
    glm::vec3 hip = T().InverseTransformPoint(Bone(HumanBone::LeftUpperLeg));
    glm::vec3 ankle = T().InverseTransformPoint(Bone(HumanBone::LeftFoot));
    EXPECT_GE(knee.z, std::min(hip.z, ankle.z) - 1e-3f) << c.state;
  }
}

}  // namespace
