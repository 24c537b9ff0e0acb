// The character's sequence flag is raised and lowered only through holds: a move that never
// raised it cannot lower it under another, and a move that goes lets go of it.
#include <gtest/gtest.h>

#include <type_traits>

#include "game/character/CharacterWorld.h"
#include "game/character/SequenceHold.h"
#include "game/character/ThirdPersonSystem.h"

namespace character_test {
namespace {

using Varnhal::ThirdPersonSystem::SequenceFlag;
using Varnhal::ThirdPersonSystem::SequenceHold;

static_assert(!std::is_assignable_v<SequenceFlag&, bool>, "the flag is written through a hold");

class SequenceHoldTest : public CharacterWorld {};

TEST_F(SequenceHoldTest, OnlyTheHoldThatRaisedTheFlagLowersItAndAHoldThatGoesLetsGo) {
  Load();
  SequenceHold idle;
  {
    SequenceHold turn;
    turn.Hold(system);
    ASSERT_TRUE(system->IsSequencePlaying);
    idle.Release();
    EXPECT_TRUE(system->IsSequencePlaying) << "lowered by a hold that never raised it";
    EXPECT_TRUE(turn);
    EXPECT_FALSE(idle);
  }
  EXPECT_FALSE(system->IsSequencePlaying) << "left raised by a move that is gone";
}

}  // namespace
}  // namespace character_test
