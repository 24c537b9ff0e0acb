// The ladder's probes and its bar on the ladder just left, on a ladder (layer 20) facing the
// character along +z with its face at z = 1.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneFile.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/input/InputManager.h"
#include "support/Refused.h"
#include "support/TestWorld.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;
using Result = LadderAbility::LadderCastResult;

// From `bottom` to `top`, 0.8 m wide and 0.1 m deep.
std::string Ladder(float bottom, float top) {
  // The box is centred halfway between the ends: for -0.5 to 4 the centre is at y = 1.75 and the
  // height is 4.5. In depth, the centre at 1.05 less half of 0.1 puts the face at z = 1.
  return R"({"name": "Ladder", "layer": 20, "position": [0, )" + std::to_string((bottom + top) / 2) +
         R"(, 1.05], "components": [{"type": "BoxCollider", "size": [0.8, )" + std::to_string(top - bottom) +
         ", 0.1]}]}";
}

class LadderProbe : public character_test::CharacterWorld {
 protected:
  // Standing at the foot of a ladder from below the floor to 4 m, 0.5 m off its face at `x`: Space
  // mounts it.
  LadderAbility* Mount(float x) {
    Load(Ladder(-0.5f, 4), {x, 0, 0.5f});
    StepSeconds(0.1);
    Press("Jump");
    auto* ladder = Ability<LadderAbility>();
    return StepUntil([&] { return ladder->Active; }, 0.5) ? ladder : nullptr;
  }
};

TEST_F(LadderProbe, TheTwoBoxesTellTheSpanFromEitherEnd) {
  struct Case {
    const char* what;
    float bottom, top, rootY;
    Result result;
  } cases[] = {
      {"on its span, the ladder going on below the floor", -0.5f, 4, 0, Result::Both},
      {"standing below a ladder that starts 0.2 m up", 0.2f, 4, 0, Result::Top},
      {"at its top, the hands above it", -0.5f, 1.2f, 0, Result::Bottom},
      {"beside no ladder", -0.5f, 4, 6, Result::Noone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Ladder(c.bottom, c.top), {0, 0, 0.65f});
    StepSeconds(0.1);
    auto* ladder = Ability<LadderAbility>();
    // The character is moved after the steps and the ladder is then probed at once, so it has no
    // time to fall. At x = 5 and y = 6 it is both beside the ladder and above its top at 4.
    if (c.rootY != 0) Place({5, c.rootY, 0.65f});
    EXPECT_EQ(ladder->FoundLadder(), c.result);
    // Only a whole ladder is mounted (in the air a jump from the floor catches it higher up).
    if (c.rootY == 0) {
      EXPECT_EQ(ladder->TryEnterAbility(), c.result == Result::Both);
    }
  }
}

// The bar is checked from both sides: the same ladder in the same place is refused while it is the
// last one, and accepted once the climb jump's exit event has cleared that.
TEST_F(LadderProbe, TheLadderJustLeftIsNotTakenAgainUntilTheClimbJumpEnds) {
  Load(Ladder(-0.5f, 4), {0, 0, 0.65f});
  StepSeconds(0.1);
  auto* ladder = Ability<LadderAbility>();
  ASSERT_EQ(ladder->FoundLadder(), Result::Both);
  StepSeconds(0.2);  // past the 0.1 s after the last exit
  // Writing the field by hand stands in for a real mount and exit. The ladder has to be found
  // first, so that there is a current collider to copy.
  ladder->m_LastLadderCollider = ladder->m_CurrentLadderCollider;
  EXPECT_FALSE(ladder->TryEnterAbility());
  // The event is invoked directly, with no jump played, so the clearing seen next comes from the
  // ladder's own listener.
  Ability<ClimbJump>()->OnExitEvent.Invoke();
  EXPECT_EQ(ladder->m_LastLadderCollider.get(), nullptr);
  EXPECT_TRUE(ladder->TryEnterAbility());
}

TEST_F(LadderProbe, MountedItHoldsTheCharacterCentredInFrontAndTheStickClimbsIt) {
  LadderAbility* ladder = Mount(0.2f);
  ASSERT_NE(ladder, nullptr);
  Stick(0, 1);
  StepSeconds(1.0);
  EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(Position().z, 1.0f - ladder->m_OffsetFromLadder, 1e-3f);
  EXPECT_GT(Position().y, 0.5f);
  EXPECT_FALSE(body->useGravity());
  // Drop lets go, with gravity back.
  Stick(0, 0);
  Press("Drop");
  ASSERT_TRUE(StepUntil([&] { return !ladder->Active; }, 0.3));
  EXPECT_TRUE(body->useGravity());
  EXPECT_TRUE(capsule->enabled());
}

// D and Space pressed together hop off sideways: with the keys (whose axis takes a third of a
// second to get past the hop's half), with a stick flicked over a few frames, and with the touch
// joystick dragged out the same way.
TEST_F(LadderProbe, TheDirectionAndJumpPressedTogetherHopOffSidewaysWithEveryDevice) {
  enum class Device { Keys, Stick, Touch };
  for (const Device device : {Device::Keys, Device::Stick, Device::Touch}) {
    SCOPED_TRACE(static_cast<int>(device));
    LadderAbility* ladder = Mount(0.0f);
    ASSERT_NE(ladder, nullptr);
    Stick(0, 1);
    StepSeconds(0.6);
    Stick(0, 0);
    StepSeconds(0.3);
    auto* input = character->GetComponent<Varnhal::ThirdPersonSystem::InputManager>();
    const float flick[] = {0.3f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (int frame = 0; frame < 6; ++frame) {
      if (device == Device::Keys && frame == 0) world.input->KeyDown("D");
      if (device == Device::Stick) world.input->SetAxis("Horizontal", flick[frame]);
      if (device == Device::Touch) {
        input->touchControls = true;
        input->SetTouchMove({flick[frame], 0, 0});
      }
      if (frame == 0) world.input->Press("Jump");
      world.Step();
      if (frame == 0) world.input->Release("Jump");
    }
    EXPECT_EQ(ladder->m_JumpDirection, ClimbJumpType::Right) << "the hop to the right is on";
    if (device == Device::Keys) world.input->KeyUp("D");
    Stick(0, 0);
    input->touchControls = false;
    input->SetTouchMove({0, 0, 0});
    auto* hop = Ability<ClimbJump>();
    ASSERT_TRUE(StepUntil([&] { return hop->Active; }, 1.0)) << "off the ladder in a hop";
    EXPECT_EQ(hop->JumpType(), ClimbJumpType::Right);
  }
}

TEST(ClimbMoveFields, BadValuesInAFileAreRefusedNamingTheField) {
  // Each row pairs a component holding one bad value with the field name that the error has to
  // mention.
  const char* cases[][2] = {
      {R"({"type": "LadderAbility", "m_BoxCastSize": [1, 0, 1]})", "m_BoxCastSize"},
      {R"({"type": "LadderAbility", "m_OffsetFromLadder": -0.1})", "m_OffsetFromLadder"},
      {R"({"type": "LadderAbility", "transitionTimeToPosition": -1})", "transitionTimeToPosition"},
      {R"({"type": "WallClimb", "m_MaxDistanceToFindWall": 0})", "m_MaxDistanceToFindWall"},
      {R"({"type": "WallClimb", "m_HorizontalOfssetFromWall": -1})", "m_HorizontalOfssetFromWall"},
      {R"({"type": "VaultAbility", "m_MaxVaultThickness": 0})", "m_MaxVaultThickness"},
      {R"({"type": "DropToClimbAbility", "m_DistanceToCast": 0})", "m_DistanceToCast"},
      {R"({"type": "DropToClimbAbility", "m_MaxHeightBellow": -0.5})", "m_MaxHeightBellow"},
  };
  testing_support::TestWorld world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>(
        [&] {
          world.LoadText(std::string(R"({"objects": [{"name": "Climber", "components": [)") + c[0] + "]}]}", "gym");
        },
        {"gym.json", "object \"Climber\"", c[1]}));
  }
}

}  // namespace
