// The wall climb on walls of layer 26 facing the character along -z at z = 1: never from the
// ground nor with the feet still at it, not where the wall bends sharply, and its entry glide
// bounded and let go on exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/RaycastHit.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/WallClimb.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// Two 2 m panels meeting at x = 0, the right one turned by `bend` degrees away from the character.
std::string BentWall(float bend) {
  return R"({"name": "Left Panel", "layer": 26, "position": [-1, 2, 1.25], "components": [{"type": "BoxCollider", "size": [2, 4, 0.5]}]},
            {"name": "Pivot", "position": [0, 0, 1], "rotation": [0, )" +
         std::to_string(-bend) + R"(, 0], "children": [
              {"name": "Right Panel", "layer": 26, "position": [1, 2, 0.25], "components": [{"type": "BoxCollider", "size": [2, 4, 0.5]}]}]})";
}

class WallClimbing : public character_test::CharacterWorld {};

TEST_F(WallClimbing, AWallIsTakenOnlyInTheAirAndWhereItIsFlatEnough) {
  struct Case {
    const char* what;
    float bend, height;
    bool airborne, found;
  } cases[] = {
      {"a flat wall, standing", 0, 0, false, false},
      {"a flat wall, launched but still at the floor", 0, 0.1f, true, false},
      {"a flat wall, in the air", 0, 1.2f, true, true},
      {"bent by 30 degrees", 30, 1.2f, true, true},
      {"bent by 50 degrees", 50, 1.2f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(BentWall(c.bend), {0.05f, c.height, 0.4f});
    if (!c.airborne) StepSeconds(0.1);
    auto* wall = Ability<WallClimb>();
    if (c.airborne) system->IsGrounded = false;  // as in a jump at it
    EXPECT_EQ(wall->TryEnterAbility(), c.found);
  }
}

TEST_F(WallClimbing, AWallMustReachAStandingBodysHandsWhateverCutTheCapsuleShort) {
  // A wall topping out 1.3 m above the feet: under the standing hands (1.8 m), over those of a
  // capsule cut down to 1 m, as a low ceiling leaves it after a crouch.
  Load(
      R"({"name": "Low Wall", "layer": 26, "position": [0, 1.25, 1.25], "components": [{"type": "BoxCollider", "size": [4, 2.5, 0.5]}]})",
      {0.05f, 1.2f, 0.4f});
  auto* wall = Ability<WallClimb>();
  system->IsGrounded = false;
  system->ChangeCapsuleSize(1.0f);
  ASSERT_NEAR(wall->CapsuleHeight(), 1.0f, 1e-4f);
  EXPECT_NEAR(wall->GrabPosition().y, character->transform().position().y + 1.8f, 1e-4f)
      << "the hands of the body as built";
  EXPECT_FALSE(wall->TryEnterAbility()) << "the wall ends below the standing hands";
}

// Jumped at from 0.4 to 1.4 m away, a running jump ends on the wall (it used to be taken in the
// jump's first step and let go at once, standing); a jump from standing that falls short of the
// wall ends as a jump.
TEST_F(WallClimbing, AJumpAtTheWallEndsOnTheWallOrAsAJumpNeverStandingAtIt) {
  for (float distance : {0.4f, 0.8f, 1.4f}) {
    for (const bool running : {true, false}) {
      SCOPED_TRACE(std::to_string(distance) + (running ? " m, running" : " m, standing"));
      Load(R"({"name": "Wall", "layer": 26, "position": [0, 2, )" + std::to_string(distance + 0.25f) +
           R"(], "components": [{"type": "BoxCollider", "size": [6, 4, 0.5]}]})");
      StepSeconds(0.3);
      Stick(0, running ? 1.0f : 0.0f);
      Press("Jump");
      float highest = 0;
      bool climbed = false;
      for (int i = 0; i < 40; ++i) {
        Steps(1);
        highest = std::max(highest, Position().y);
        climbed |= ActiveName() == "WallClimb";
      }
      EXPECT_GT(highest, 0.8f) << "it left the floor";
      if (climbed) {
        EXPECT_GT(Position().y, 0.5f) << "held on the wall, off the floor";
      }
      if (running) {
        EXPECT_TRUE(climbed);
      }
      Stick(0, 0);
    }
  }
}

TEST_F(WallClimbing, TheEntryGlideEndsInItsTimeAndAnExitDuringItLetsTheCharacterGo) {
  Load(BentWall(0), {0.05f, 1.5f, 0.4f});  // in the air before it
  auto* wall = Ability<WallClimb>();
  ASSERT_FALSE(system->IsGrounded);
  ASSERT_TRUE(wall->TryEnterAbility());
  // A goal the glide cannot reach in its time still ends it.
  wall->targetPosition = Position() + glm::vec3(0, 0, -50);
  system->EnterAbility(wall);
  ASSERT_TRUE(system->IsSequencePlaying);
  wall->step = 1.0f;
  Steps(5);
  EXPECT_TRUE(wall->Active);
  EXPECT_FALSE(system->IsSequencePlaying) << "the glide has a time limit";

  Load(BentWall(0), {0.05f, 1.2f, 0.4f});
  wall = Ability<WallClimb>();
  ASSERT_TRUE(wall->TryEnterAbility());
  system->EnterAbility(wall);
  ASSERT_TRUE(system->IsSequencePlaying);
  system->ExitAbility(wall);
  EXPECT_FALSE(system->IsSequencePlaying) << "cleared on exit";
  EXPECT_TRUE(body->useGravity());
}

TEST_F(WallClimbing, AtTheTopWithNoRoomAboveOnlyAJumpLeavesAsAHopUp) {
  // A 3 m wall with a slab 0.4 m over its top.
  Load(
      R"({"name": "Wall", "layer": 26, "position": [0, 1.5, 1.5], "components": [{"type": "BoxCollider", "size": [4, 3, 1]}]},
          {"name": "Slab", "layer": 14, "position": [0, 3.5, 2.0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 2]}]})",
      {0, 1.0f, 0.4f});
  auto* wall = Ability<WallClimb>();
  ASSERT_TRUE(StepUntil([&] { return wall->Active; }, 0.5));
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return !wall->upperFound; }, 4.0));
  StepSeconds(1.0);
  EXPECT_TRUE(wall->Active) << "held at the top";
  EXPECT_NE(wall->m_CurrentStatePlaying, wall->m_ClimbUpState);
  EXPECT_LT(Position().y, 1.5f) << "not over the top";
  Press("Jump");
  auto* jump = Ability<Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbJump>();
  ASSERT_TRUE(StepUntil([&] { return jump->Active; }, 0.3));
  EXPECT_EQ(jump->JumpType(), ClimbJumpType::Up);
  EXPECT_FALSE(wall->Active);
  EXPECT_GT(Velocity().y, 1.0f);
}

}  // namespace
