// The ledge ability on small fixtures: placement with no smoothing time, a character without a
// climb jump, the grab windows of a climb jump in flight, and the ground jump that a plain jump
// can make.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/ClimbingAbility.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// A ledge lip (layer 18) 0.3 m deep over a wall (layer 14), its face at z = 1 looking at the
// character, `width` wide around x = 0, top at 2.2 m.
std::string Wall(float width = 4) {
  const std::string w = std::to_string(width);
  return R"({"name": "Wall", "layer": 14, "position": [0, 0.95, 2], "components": [{"type": "BoxCollider", "size": [)" +
         w +
         R"(, 1.9, 2]}]},
      {"name": "Ledge", "layer": 18, "position": [0, 2.05, 1.15], "components": [{"type": "BoxCollider", "size": [)" +
         w +
         R"(, 0.3, 0.3]}]},
      {"name": "Top", "layer": 14, "position": [0, 2.05, 2.15], "components": [{"type": "BoxCollider", "size": [)" +
         w + R"(, 0.3, 1.7]}]})";
}

class ClimbingAbilityTest : public character_test::CharacterWorld {
 protected:
  ClimbingAbility* climbing = nullptr;
  // Dropped in front of the face, just above the hanging height: the fall meets the ledge.
  bool DropOntoLedge(float height = 1.0f) {
    climbing = Ability<ClimbingAbility>();
    Place({0, height, 0.7f});
    return StepUntil([&] { return climbing->Active; }, 1.0);
  }
};

TEST_F(ClimbingAbilityTest, FallingPastALedgeGrabsItFromAboveAndHangsAtTheOffset) {
  Load(Wall());
  ASSERT_TRUE(DropOntoLedge(1.6f));
  EXPECT_EQ(climbing->startState, "Climb.Brace From Top") << "falling past it faster than 2 m/s";
  StepSeconds(0.5);
  EXPECT_NEAR(Position().y, 0.7f, 0.01f);
  EXPECT_NEAR(Position().z, 0.7f, 0.01f);
  EXPECT_TRUE(climbing->bWallOnFoot);
  EXPECT_FALSE(system->IsSequencePlaying);
}

TEST_F(ClimbingAbilityTest, NoSmoothingTimePlacesTheCharacterAtOnce) {
  Load(Wall());
  Ability<ClimbingAbility>()->m_PositioningSmoothnessTime = 0;
  ASSERT_TRUE(DropOntoLedge());
  Steps(2);
  EXPECT_TRUE(engine::math::IsFinite(Position()));
  EXPECT_NEAR(Position().y, 0.7f, 0.01f);
  EXPECT_FALSE(climbing->m_UpdatePosition) << "placed within its first step";
}

TEST_F(ClimbingAbilityTest, WithoutAClimbJumpASideHopAtTheLedgesEndLetsGoAndTheCharacterFalls) {
  Load(Wall(1.2f));
  // Taken out before the character system gathers its abilities.
  world.scene().Destroy(*character->GetComponent<ClimbJump>());
  system->OnCreate();
  Steps(1);
  ASSERT_TRUE(DropOntoLedge());
  ASSERT_EQ(climbing->m_ClimbJump, nullptr);
  StepSeconds(1.0);
  Stick(1, 0);
  ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Right.Look Side"; }, 2.0));
  EXPECT_LT(Position().x, 0.6f - climbing->m_CharacterOffsetOnSide + 0.05f) << "stopped short of the end";
  StepSeconds(0.3);
  Press("Jump");
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Hop Start");
  ASSERT_TRUE(StepUntil([&] { return !climbing->Active; }, 2.0));
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded; }, 2.0)) << "it let go and fell";
}

TEST_F(ClimbingAbilityTest, ALedgeThePlainJumpReachesWithRoomOnTopIsLeftToThePlainJump) {
  // A block 1.2 m high and deep enough to stand on.
  Load(
      R"({"name": "Block", "layer": 18, "position": [0, 0.6, 3], "components": [{"type": "BoxCollider", "size": [4, 1.2, 2]}]})");
  Stick(0, 1);
  StepSeconds(0.2);
  Press("Jump");
  Steps(2);
  EXPECT_EQ(ActiveName(), "JumpAbility");
}

TEST_F(ClimbingAbilityTest, TheGrabWaitsForMostOfTheClimbJumpsFlight) {
  Load(Wall());
  climbing = Ability<ClimbingAbility>();
  auto* jump = Ability<ClimbJump>();
  struct Case {
    ClimbJumpType type;
    float share;
  } cases[] = {{ClimbJumpType::Right, 0.7f}, {ClimbJumpType::Up, 0.9f}, {ClimbJumpType::FromGroundToHang, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // In flight right in front of the ledge, a second into a two-second jump.
    Place({0, 0.7f, 0.7f});
    system->IsGrounded = false;
    jump->Active = true;
    jump->m_JumpType = c.type;
    jump->m_JumpTimeToTarget = 2.0f;
    const float now = engine::Time::fixedTime();
    jump->AbilityEnterFixedTime = now - 2.0f * c.share + 0.05f;
    EXPECT_FALSE(climbing->TryEnterAbility()) << "just short of the share";
    jump->AbilityEnterFixedTime = now - 2.0f * c.share - 0.05f;
    EXPECT_TRUE(climbing->TryEnterAbility());
    jump->Active = false;
  }
}

// At a ledge's end the side hop goes on the press that comes with the direction: D and Space
// together (the keys' axis takes a third of a second to get past its half), and a press the moment
// the look toward the gap is asked for, before the animator has cross-faded to it.
TEST_F(ClimbingAbilityTest, AtALedgesEndTheSideHopGoesOnThePressThatComesWithTheDirection) {
  struct Case {
    const char* what;
    bool together;
  } cases[] = {{"D and Space together, hanging at rest by the end", true},
               {"Space the moment the look to the gap is asked for", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Wall(1.2f));
    ASSERT_TRUE(DropOntoLedge());
    StepSeconds(1.2);  // the grab played out
    const auto lookingToTheGap = [&] { return climbing->m_CurrentStatePlaying == "Climb Right.Look Side"; };
    if (c.together) {
      // Shimmied to the end, and let go: hanging at rest there.
      Stick(1, 0);
      ASSERT_TRUE(StepUntil(lookingToTheGap, 3.0));
      Stick(0, 0);
      StepSeconds(0.5);
      ASSERT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle");
      world.input->KeyDown("D");
      Press("Jump");
    } else {
      world.input->KeyDown("D");
      ASSERT_TRUE(StepUntil(lookingToTheGap, 3.0));
      Press("Jump");
    }
    ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Right.Hop Start"; }, 0.2));
    EXPECT_EQ(climbing->m_ClimbJumpType, ClimbJumpType::Right);
    world.input->KeyUp("D");
  }
}

// Holding jump while shimmying along keeps the fast shimmy on, as tapping it does.
TEST_F(ClimbingAbilityTest, HoldingJumpWhileShimmyingKeepsTheFastShimmy) {
  Load(Wall(12.0f));
  ASSERT_TRUE(DropOntoLedge());
  StepSeconds(1.2);
  Stick(1, 0);
  StepSeconds(0.3);
  ASSERT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Shimmy");
  world.input->Press("Jump");
  StepSeconds(1.5);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Fast Shimmy") << "well past half a second";
  world.input->Release("Jump");
  StepSeconds(0.7);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Shimmy") << "let go, it slows again";
  EXPECT_TRUE(climbing->Active);
}

TEST(ClimbingFields, BadValuesInAFileAreRefusedNamingTheField) {
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "ClimbingAbility", "m_CastCapsuleRadius": 0})", "field \"m_CastCapsuleRadius\""},
      {R"({"type": "ClimbingAbility", "m_VerticalLinecastEndPoint": 2.5})", "field \"m_VerticalLinecastStartPoint\""},
      {R"({"type": "ClimbingAbility", "m_PositioningSmoothnessTime": -1})", "field \"m_PositioningSmoothnessTime\""},
      {R"({"type": "ClimbJump", "HopUpParameters": {"m_MinJumpHeight": 2, "m_MaxJumpHeight": 1}})",
       "field \"HopUpParameters.m_MaxJumpHeight\""},
      {R"({"type": "ClimbJump", "JumpBackParameters": {"clipDuration": 0}})",
       "field \"JumpBackParameters.clipDuration\""},
      {R"({"type": "ClimbJump", "m_Resolution": 0})", "field \"m_Resolution\""},
      {R"({"type": "ClimbingAbility", "m_Iterations": 100000})", "field \"m_Iterations\""},
  };
  testing_support::TestWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    try {
      world.LoadText(std::string(R"({"objects": [{"name": "Climber", "components": [)") + c.component + "]}]}", "gym");
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("gym.json: object \"Climber\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

}  // namespace
