// The inside-corner turn on a small fixture, where it can go wrong: a turn whose animation never
// plays, and a ledge left in the middle of a turn, both give the character back (the sequence
// flag and root motion) instead of holding it for ever; without sideways input nothing turns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/ClimbingAbility.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// A ledge box 2.2 m high (layer 18), its face at z = 1, and a second one meeting it at x = -2.
const char* kInsideCorner =
    R"({"name": "Front", "layer": 18, "position": [0, 1.1, 2.5], "components": [{"type": "BoxCollider", "size": [4, 2.2, 3]}]},
       {"name": "Side", "layer": 18, "position": [-2.5, 1.1, 1], "components": [{"type": "BoxCollider", "size": [1, 2.2, 6]}]})";

class ClimbingTurnsTest : public character_test::CharacterWorld {
 protected:
  ClimbingAbility* climbing = nullptr;
  bool Hang() {
    climbing = Ability<ClimbingAbility>();
    Place({-0.8f, 1.0f, 0.7f});
    if (!StepUntil([&] { return climbing->Active; }, 1.0)) return false;
    StepSeconds(1.2);  // the corner check waits a second after the grab
    return climbing->Active;
  }
  float Yaw() const {
    const glm::vec3 f = T().forward();
    return std::atan2(f.x, f.z) * engine::math::kRad2Deg;
  }
};

TEST_F(ClimbingTurnsTest, WithoutSideInputNothingTurnsAndTowardTheSideWallTheCharacterTurnsOntoIt) {
  Load(kInsideCorner);
  ASSERT_TRUE(Hang());
  StepSeconds(1.0);
  EXPECT_FALSE(system->IsSequencePlaying);
  EXPECT_NEAR(Yaw(), 0.0f, 1.0f);
  Stick(-1, 0);
  ASSERT_TRUE(StepUntil([&] { return system->IsSequencePlaying; }, 4.0));
  EXPECT_FALSE(climbing->m_UseRootMotion) << "the turn places the character itself";
  ASSERT_TRUE(StepUntil([&] { return !system->IsSequencePlaying; }, 3.0));
  Stick(0, 0);
  StepSeconds(0.5);
  EXPECT_TRUE(climbing->m_UseRootMotion);
  EXPECT_NEAR(Yaw(), -90.0f, 2.0f);
  EXPECT_NEAR(Position().x, -2.0f + 0.3f, 0.05f);
}

TEST_F(ClimbingTurnsTest, ATurnWhoseStateNeverPlaysOrALedgeLeftMidTurnGivesTheCharacterBack) {
  struct Case {
    const char* name;
    bool missingState;
  } cases[] = {{"the corner state is missing", true}, {"the ledge is left mid-turn", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(kInsideCorner);
    if (c.missingState) Ability<ClimbingAbility>()->m_BraceCornerInState = "No Such Corner";
    ASSERT_TRUE(Hang());
    Stick(-1, 0);
    ASSERT_TRUE(StepUntil([&] { return system->IsSequencePlaying; }, 4.0));
    Stick(0, 0);
    if (c.missingState) {
      ASSERT_TRUE(StepUntil([&] { return !system->IsSequencePlaying; }, 1.2)) << "the wait has a limit";
      StepSeconds(0.2);
      EXPECT_TRUE(climbing->Active) << "still hanging";
      EXPECT_NEAR(Yaw(), 0.0f, 1.0f) << "no turn without its animation";
      EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle");
    } else {
      Steps(5);
      system->ExitAbility(climbing);
      EXPECT_FALSE(climbing->Active);
      EXPECT_FALSE(system->IsSequencePlaying);
      StepSeconds(1.5);
      EXPECT_FALSE(system->IsSequencePlaying) << "the stopped turn does not come back to it";
    }
    EXPECT_TRUE(climbing->m_UseRootMotion);
  }
}

}  // namespace
