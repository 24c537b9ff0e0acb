// The launch formulas with answers worked out by hand, the choice among targets, and the climb
// jump's launches from a hold on the real character.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/character/AnimatorManager.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/CharacterWorld.h"
#include "game/events/Layers.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// Negative because up is +y: the height formulas below take the root of -2 * g * height, which
// needs g below zero.
constexpr float g = -19.6f;
// As the cases below use them: the lowest apex 0.6 m, the highest 1.4 m, and at most 7 m/s along
// the ground.
const JumpParameters normal("", 0.6f, 1.4f, 7.0f);

TEST(ClimbJumpLaunch, ArcsMeetTheirTargetsWithinTheSetsLimits) {
  // The third case by hand: over the 0.6 m apex the flight takes 0.247 s up and 0.404 s down, so
  // 4.7 m needs 7.2 m/s, over the limit of 7. Over the 1.4 m apex it takes 0.873 s and needs 5.4
  // m/s, which fits.
  struct Case {
    const char* what;
    glm::vec3 target;
    bool found;
    float apex;  // metres above the start the arc rises to
  } cases[] = {
      {"between the apexes: reached at the apex", {2, 1, 0}, true, 1.0f},
      {"below the start, near: the low arc over the lowest apex", {1, -1, 0}, true, 0.6f},
      {"below the start, far: the low arc is too fast, the high one is not", {0, -1, 4.7f}, true, 1.4f},
      {"just below the highest apex", {1, 1.39f, 0}, true, 1.39f},
      {"above the highest apex", {1, 1.5f, 0}, false, 0},
      {"too far for the horizontal speed", {10, 1, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LaunchData d = ClimbJump::CalculateLaunchData(glm::vec3(0), c.target, normal, g);
    ASSERT_EQ(d.foundSolution, c.found);
    if (!c.found) {
      // A failed launch also carries a negative time, so it can't be taken for a flight.
      EXPECT_LT(d.timeToTarget, 0.0f);
      continue;
    }
    // The rise to the apex fixes the vertical speed: 1 m under 19.6 m/s² needs the root of 39.2,
    // about 4.43 m/s.
    EXPECT_NEAR(d.initialVelocity.y, std::sqrt(-2 * g * c.apex), 1e-3f);
    EXPECT_LE(glm::length(glm::vec2(d.initialVelocity.x, d.initialVelocity.z)), 7.0f + 1e-4f);
    // Flown for timeToTarget under gravity, the launch lands on the target.
    const float t = d.timeToTarget;
    const glm::vec3 at = d.initialVelocity * t + glm::vec3(0, g * t * t / 2, 0);
    EXPECT_NEAR(glm::distance(at, c.target), 0.0f, 1e-3f);
  }
}

TEST(ClimbJumpLaunch, AFlightOfNoTimeIsNoSolution) {
  const JumpParameters flat("", 0, 0, 6);
  // With both apexes at zero the flight lasts no time, and distance over time would be 0/0 for the
  // first target and 1/0 for the second. The finite checks catch either one leaking into the
  // velocity.
  for (const glm::vec3& target : {glm::vec3(0), glm::vec3(1, 0, 0)}) {
    const LaunchData d = ClimbJump::CalculateLaunchData(glm::vec3(0), target, flat, g);
    EXPECT_FALSE(d.foundSolution);
    EXPECT_TRUE(std::isfinite(d.initialVelocity.x) && std::isfinite(d.initialVelocity.z));
  }
}

TEST(ClimbJumpLaunch, TargetsWithinTwentyCentimetresOfTheHighestCompeteByDirection) {
  // Velocity and time are the same for each candidate, so the choice can rest on nothing but where
  // the targets lie.
  auto at = [](glm::vec3 p) { return LaunchData(glm::vec3(0, 1, 0), p, 0.5f, true); };
  const glm::vec3 ahead(0, 0, 1);
  // The highest lies off to the side; one 0.1 m lower lies straight ahead; one 0.2 m lower too.
  const std::vector<LaunchData> all = {at({3, 2.0f, 1}), at({0, 1.8f, 3}), at({0, 1.9f, 3})};
  // The target at 1.9 m is within 0.2 m of the highest, so its direction beats the one off to the
  // side, though it is lower and comes last in the list.
  EXPECT_EQ(ClimbJump::ChooseBestLaunchData(glm::vec3(0), all, ahead).target, glm::vec3(0, 1.9f, 3));
  const std::vector<LaunchData> lower = {at({3, 2.0f, 1}), at({0, 1.8f, 3})};
  EXPECT_EQ(ClimbJump::ChooseBestLaunchData(glm::vec3(0), lower, ahead).target, glm::vec3(3, 2.0f, 1))
      << "0.2 m below the highest never wins";
  // Both lie straight ahead at the same height, so neither height nor direction separates them.
  const std::vector<LaunchData> equal = {at({0, 2.0f, 3}), at({0, 2.0f, 5})};
  EXPECT_EQ(ClimbJump::ChooseBestLaunchData(glm::vec3(0), equal, ahead).target, glm::vec3(0, 2.0f, 3))
      << "of equals, the first stays";
}

// Loads the default world and keeps a pointer to its climb jump. A test that loads a scene of its
// own fetches the pointer again afterwards.
class ClimbJumpOnCharacter : public character_test::CharacterWorld {
 protected:
  ClimbJump* jump = nullptr;
  void SetUp() override {
    Load();
    jump = Ability<ClimbJump>();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the pointer
    // unchecked.
    ASSERT_NE(jump, nullptr);
  }
};

TEST_F(ClimbJumpOnCharacter, AFixedSideHopFliesForItsOwnTimeWithoutTurningAndAnUnknownClipPlaysAtItsOwnSpeed) {
  jump->m_UseLaunchMath = false;
  jump->HopRightParameters.clipDuration = -1;
  jump->OnStart();  // the durations table again, with the unknown length
  Place({0, 3, 0});
  const glm::quat facing = T().rotation();
  const float flight = jump->StartClimbJump(ClimbJumpType::Right, T().right(), Position() + glm::vec3(0, 1.45f, 0.3f),
                                            1.8f, true, nullptr);
  // The launch speed for a hop 0.5 m high: the root of 19.6, about 4.43 m/s, which gives a flight
  // of about 0.45 s.
  const float v = std::sqrt(19.6f * 2 * 0.5f);
  EXPECT_NEAR(flight, 2 * v / 19.6f, 1e-4f) << "the time to come back to the launch height";
  EXPECT_NEAR(jump->m_CharacterDesiredVelocity.x, 6.0f, 1e-4f);
  EXPECT_NEAR(jump->m_CharacterDesiredVelocity.y, v, 1e-4f);
  // A quaternion and its negation are the same rotation, so the size of the dot product is
  // compared, not its sign.
  EXPECT_NEAR(std::fabs(glm::dot(jump->m_CharacterDesiredRotation, facing)), 1.0f, 1e-5f);
  Steps(2);
  ASSERT_EQ(ActiveName(), "ClimbJump");
  EXPECT_EQ(jump->m_CurrentStatePlaying, "Climb Right.Hop Air");
  // With no clip length to fit to the flight, the multiplier has to stay at 1.
  EXPECT_FLOAT_EQ(
      character->GetComponent<Varnhal::ThirdPersonSystem::AnimatorManager>()->GetAnimationMultiplierParameter(), 1.0f);
}

TEST_F(ClimbJumpOnCharacter, TheSameTurnWrittenAsTheNegatedQuaternionStillCountsAsNoTurn) {
  jump->m_UseLaunchMath = false;
  Place({0, 3, 0});
  // Facing +z written with a negative w: the dot product with the stored rotation is -1.
  T().SetRotation(glm::quat(-1, 0, 0, 0));
  jump->StartClimbJump(ClimbJumpType::Left, -T().right(), Position() + glm::vec3(0, 1.45f, 0.3f), 1.8f, true, nullptr);
  // The raw dot product is -1 here. Read as it stands it would look like a large turn, so the
  // stored result has to be +1.
  EXPECT_NEAR(jump->m_DotResult, 1.0f, 1e-5f);
  // The state for a hop without a turn, which shows that the result above also steers the choice
  // of animation.
  EXPECT_EQ(jump->GetEnterState(), "Climb Left.Hop Air");
}

TEST_F(ClimbJumpOnCharacter, TheSurfaceStoodOnAndTheLedgeJustLeftAreNeverTargets) {
  Load(
      R"({"name": "Stand", "layer": 18, "position": [0, 0.25, 0], "components": [{"type": "BoxCollider", "size": [2, 0.5, 2]}]},
          {"name": "Ledge", "layer": 18, "position": [0, 2.05, 4], "components": [{"type": "BoxCollider", "size": [4, 0.3, 0.3]}]})",
      glm::vec3(0, 0.5f, 0));
  jump = Ability<ClimbJump>();
  Steps(10);
  // The character has to be standing on the box first, or there would be no surface underfoot to
  // leave out.
  ASSERT_TRUE(system->IsGrounded);
  std::vector<engine::Collider*> ledges;
  const glm::vec3 ahead(0, 0, 1);
  ASSERT_TRUE(jump->FoundLedgeToGrab(ledges, ahead, 1.8f, Layers::Mask(Layers::Ledge), nullptr));
  // Both boxes are on layer 18, so the layer mask alone would let the one underfoot through as
  // well.
  ASSERT_EQ(ledges.size(), 1u);
  engine::Collider* ledge = ledges.front();
  EXPECT_EQ(ledge->object().name(), "Ledge");
  // The last argument is the ledge just left. Passing the one ledge in reach leaves nothing to
  // find.
  EXPECT_FALSE(jump->FoundLedgeToGrab(ledges, ahead, 1.8f, Layers::Mask(Layers::Ledge), ledge));
  EXPECT_FALSE(jump->GetLaunchData(Position() + glm::vec3(0, 1.45f, 0.3f), 1.8f, jump->NormalJumpParameters, ahead, 60,
                                   glm::vec3(0), Layers::Mask(Layers::Ledge), ledge)
                   .foundSolution);
  // The same call without the excluded ledge succeeds, so the refusal above came from the
  // exclusion and not from the distance or the angle.
  const LaunchData toLedge =
      jump->GetLaunchData(Position() + glm::vec3(0, 1.45f, 0.3f), 1.8f, jump->NormalJumpParameters, ahead, 60,
                          glm::vec3(0), Layers::Mask(Layers::Ledge), nullptr);
  ASSERT_TRUE(toLedge.foundSolution);
  // The box is centred at 2.05 m and is 0.3 m high, so its top is at 2.05 + 0.15 = 2.2 m.
  EXPECT_NEAR(toLedge.target.y, 2.2f, 1e-3f) << "the top of the ledge";
  EXPECT_TRUE(jump->IsLaunchDataOnlyWay(toLedge, ahead)) << "1.7 m above the feet: beyond a plain jump";
}

// A ledge stands ahead and jump is pressed, but the stick stays at rest. The check rules out the
// climb jump alone and leaves open which other ability runs.
TEST_F(ClimbJumpOnCharacter, JumpingWithoutStickInputNeverStartsAClimbJump) {
  Load(
      R"({"name": "Ledge", "layer": 18, "position": [0, 2.05, 3], "components": [{"type": "BoxCollider", "size": [4, 0.3, 2]}]})");
  jump = Ability<ClimbJump>();
  Press("Jump");
  Steps(2);
  EXPECT_NE(ActiveName(), "ClimbJump");
}

}  // namespace
