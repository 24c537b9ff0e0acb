// Free locomotion, the fall, the jump and the double jump on the real character: materials and
// standing on slopes, landings soft and hard, deadly falls, the launch and its apex, the standing
// jump, and when the second jump is allowed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/platform/Preferences.h"
#include "engine/render/ParticleSystem.h"
#include "game/character/CharacterWorld.h"
#include "game/character/abilities/DoubleJumpAbility.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/FreeLocomotion.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

namespace character_test {
namespace {

namespace math = engine::math;
using namespace Varnhal::ThirdPersonSystem;

class LocomotionAbilitiesTest : public CharacterWorld {
 protected:
  int deathImpacts = 0;
  void CountDeathImpacts() {
    GlobalEvents::AddEvent(EventsRegister::EVENT_DEATH_IMPACT, [this](engine::SceneObject*, const EventParam& p) {
      EXPECT_TRUE(p.Is<glm::vec3>());
      ++deathImpacts;
    });
  }
  // A block of `height` whose top is the ground the character starts on, at the origin.
  void LoadOnBlock(float height, const std::string& extra = "") {
    std::string block = R"({"name": "Block", "layer": 14, "position": [0, )" + std::to_string(height / 2) +
                        R"(, 0], "components": [{"type": "BoxCollider", "size": [3, )" + std::to_string(height) +
                        ", 3]}]}";
    Load(extra.empty() ? block : block + "," + extra, {0, height, 0});
    Ability<FallAbility>()->m_WaterLevel = -100;  // the test floor is far below the usual water line
    CountDeathImpacts();
  }
};

TEST_F(LocomotionAbilitiesTest, StandingWearsTheIdleMaterialAndMovingTheFrictionlessOneFromTheSameStep) {
  Load();
  StepSeconds(0.3);
  EXPECT_EQ(capsule->material().name, "HighFriction");
  Stick(0, 1);
  Steps(2);  // the stick reaches the input component in the frame after it is set
  EXPECT_EQ(capsule->material().name, "Frictionless");
  EXPECT_NEAR(capsule->height(), FreeLocomotion::kStandingHeight, 1e-4f);
}

TEST_F(LocomotionAbilitiesTest, StandingOnASlopeUnderTheLimitDoesNotSlide) {
  // A 30 degree ramp rising along +z; the character placed on its surface, facing up it.
  const float depth = 2.0f / std::tan(30 * math::kDeg2Rad);
  Load(R"({"name": "Ramp", "layer": 14, "position": [0, 1, )" + std::to_string(depth / 2) +
           R"(], "components": [{"type": "MeshCollider", "shape": "wedge", "size": [4, 2, )" + std::to_string(depth) +
           "]}]}",
       {0, 1.0f, 1.0f / std::tan(30 * math::kDeg2Rad)});
  StepSeconds(0.5);
  ASSERT_TRUE(system->IsGrounded);
  const glm::vec3 settled = Position();
  StepSeconds(2.0);
  EXPECT_LT(glm::length(Position() - settled), 0.02f);
  EXPECT_EQ(ActiveName(), "FreeLocomotion");
}

TEST_F(LocomotionAbilitiesTest, TheFallTakesOverOnlyOnceTheCharacterMovesDown) {
  Load();
  StepSeconds(0.2);
  system->ExitActiveAbility();
  Place({0, 3, 0});
  body->SetVelocity({0, 4, 0});
  bool fellWhileRising = false;
  for (int i = 0; i < 40; ++i) {
    const bool rising = Velocity().y >= 0;
    Steps(1);
    fellWhileRising |= rising && ActiveName() == "FallAbility";
    if (ActiveName() == "FallAbility") break;
  }
  EXPECT_FALSE(fellWhileRising);
  EXPECT_EQ(ActiveName(), "FallAbility");
}

TEST_F(LocomotionAbilitiesTest, ADropShortOfTheHardLandingHeightLandsAtOnceAndOneAtItPlaysTheHardLanding) {
  // The drop is what the fall measured: from where it began to where the ground check finds ground.
  struct Case {
    float drop;
    bool hard;
  } cases[] = {{5.9f, false}, {6.0f, true}};
  for (const Case& c : cases) {
    Load();
    StepSeconds(0.3);
    auto* fall = Ability<FallAbility>();
    system->EnterAbility(fall);
    Place({0, 0, 0});
    fall->initialHeight = c.drop;
    Steps(1);
    if (!c.hard) {
      EXPECT_FALSE(fall->Active) << c.drop;
      continue;
    }
    EXPECT_TRUE(fall->Active);
    EXPECT_EQ(fall->m_CurrentStatePlaying, "Air.Hard Landing");
    EXPECT_TRUE(fall->m_UseRootMotion);
    // Control comes back when the hard landing has played (90 % of its second).
    const float landed = engine::Time::fixedTime();
    ASSERT_TRUE(StepUntil([&] { return !fall->Active; }, 2.0));
    EXPECT_NEAR(engine::Time::fixedTime() - landed, 0.9f, 0.06f);
    EXPECT_FALSE(fall->m_UseRootMotion);
    Steps(1);
    EXPECT_EQ(ActiveName(), "FreeLocomotion");
  }
}

TEST_F(LocomotionAbilitiesTest, WalkingOffAHighBlockFallsAndLandsHard) {
  LoadOnBlock(8);
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "FallAbility"; }, 3.0));
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded; }, 3.0));
  EXPECT_NEAR(Position().y, 0.0f, 0.4f);
  EXPECT_EQ(Ability<FallAbility>()->m_CurrentStatePlaying, "Air.Hard Landing");
  EXPECT_EQ(deathImpacts, 0);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "FreeLocomotion"; }, 2.0));
}

TEST_F(LocomotionAbilitiesTest, ADeadlyDropOrTheWaterLineAnnouncesADeathImpactEveryStepInTheAir) {
  // A 20 m drop: the fall passes 15 m of drop before landing.
  LoadOnBlock(20);
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "FallAbility"; }, 3.0));
  auto* fall = Ability<FallAbility>();
  int airborneDeadlySteps = 0;
  while (!system->IsGrounded && fall->Active) {
    Steps(1);
    if (!system->IsGrounded && fall->initialHeight - Position().y >= 15) ++airborneDeadlySteps;
  }
  EXPECT_GT(deathImpacts, 3);
  EXPECT_NEAR(deathImpacts, airborneDeadlySteps, 1);

  // From any drop, at or below the water line.
  LoadOnBlock(2);
  Ability<FallAbility>()->m_WaterLevel = 1.0f;
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded && Position().y < 0.5f; }, 3.0));
  EXPECT_GT(deathImpacts, 0);
  const int atLanding = deathImpacts;
  Steps(5);
  EXPECT_EQ(deathImpacts, atLanding) << "only in the air";
}

TEST_F(LocomotionAbilitiesTest, ARunningJumpReachesItsHeightAndKeepsItsSpeedAcrossTheGround) {
  Load();
  auto* jump = Ability<JumpAbility>();
  EXPECT_NEAR(jump->VerticalSpeed(), std::sqrt(2 * 19.6f * jump->m_MaxJumpHeight), 1e-3f);
  Stick(0, 1);
  StepSeconds(1.0);
  Press("Jump");
  Steps(1);
  ASSERT_EQ(ActiveName(), "JumpAbility");
  EXPECT_EQ(jump->m_CurrentStatePlaying, "Air.Jump");
  float apex = 0, slowest = 100;
  while (ActiveName() == "JumpAbility") {
    apex = std::max(apex, Position().y);
    slowest = std::min(slowest, HorizontalSpeed());
    Steps(1);
  }
  EXPECT_NEAR(apex, jump->m_MaxJumpHeight, 0.12f);
  EXPECT_GT(slowest, jump->m_MaxHorSpeed - 0.05f);
  EXPECT_EQ(ActiveName(), "FreeLocomotion") << "a running jump ends on landing";
  // The landing neither sinks nor bounces, and hands the run on: no stop in the cross-fade.
  float landingSlowest = 100, lowest = 1, highest = -1;
  for (int i = 0; i < 15; ++i) {
    Steps(1);
    landingSlowest = std::min(landingSlowest, HorizontalSpeed());
    if (i >= 2) highest = std::max(highest, Position().y);
    lowest = std::min(lowest, Position().y);
  }
  EXPECT_GT(landingSlowest, 4.0f);
  EXPECT_GT(lowest, -0.015f);
  EXPECT_LT(highest, 0.01f);
}

TEST_F(LocomotionAbilitiesTest, AJumpFromStandingIsTheAnimationsUpAndDown) {
  Load();
  StepSeconds(0.5);
  auto* jump = Ability<JumpAbility>();
  Press("Jump");
  Steps(1);
  ASSERT_EQ(ActiveName(), "JumpAbility");
  EXPECT_EQ(jump->m_CurrentStatePlaying, "Air.JumpInPlace");
  EXPECT_TRUE(jump->m_UseRootMotion && jump->m_UseVerticalRootMotion);
  float apex = 0, drift = 0, lowest = 0;
  while (ActiveName() == "JumpAbility") {
    apex = std::max(apex, Position().y);
    lowest = std::min(lowest, Position().y);
    drift = std::max(drift, glm::length(glm::vec2(Position().x, Position().z)));
    Steps(1);
  }
  EXPECT_GT(apex, 0.9f);
  EXPECT_LT(drift, 0.01f) << "no shove forward, not even as it ends";
  EXPECT_GT(lowest, -0.015f) << "the landing does not sink into the floor";
  Steps(2);
  EXPECT_LT(glm::length(glm::vec2(Position().x, Position().z)), 0.01f);
}

TEST_F(LocomotionAbilitiesTest, TheRunningJumpLeadsWithTheLeftFootWhenTheStrideSaysSo) {
  struct Case {
    float leftFoot;
    bool mirrored;
  } cases[] = {{0.61f, true}, {0.6f, false}};
  for (const Case& c : cases) {
    Load();
    Stick(0, 1);
    StepSeconds(0.6);
    world.input->Press("Jump");
    world.Step();  // the press reaches the latch
    world.input->Release("Jump");
    system->m_Animator->SetFloat("LeftFoot", c.leftFoot);  // read before this step's animation
    world.Step();
    ASSERT_EQ(ActiveName(), "JumpAbility");
    EXPECT_EQ(Ability<JumpAbility>()->m_MirrorJump, c.mirrored) << c.leftFoot;
    EXPECT_EQ(system->m_Animator->GetBool("Mirror"), c.mirrored) << c.leftFoot;
  }
}

TEST_F(LocomotionAbilitiesTest, AJumpAtAWallRisesAndFallsAlongItWithoutPushingIn) {
  Load(R"({"name": "Wall", "layer": 14, "position": [0, 2, 2.2], "components": [
      {"type": "BoxCollider", "size": [6, 4, 0.4]}]})");
  StepSeconds(0.2);
  // Facing the wall, close: the stick toward it is blocked, the jump launches anyway.
  Stick(0, 1);
  Steps(1);
  Press("Jump");
  Steps(1);
  ASSERT_EQ(ActiveName(), "JumpAbility");
  float apex = 0;
  for (int i = 0; i < 20; ++i) {
    Steps(1);
    apex = std::max(apex, Position().y);
  }
  EXPECT_GT(apex, 1.0f);
  EXPECT_LT(Position().z + capsule->radius(), 2.0f + 0.05f) << "not inside the wall (beyond the contact margin)";
  EXPECT_LT(std::fabs(Velocity().z), 0.5f) << "no push into the wall";
}

class DoubleJumpTest : public LocomotionAbilitiesTest {
 protected:
  DoubleJumpAbility* doubleJump = nullptr;
  void SetUp() override {
    Load();
    doubleJump = Ability<DoubleJumpAbility>();
    doubleJump->waitTimeToEnter = 0.5f;
    Stick(0, 1);
    StepSeconds(0.8);
  }
  // Jumps, then presses again `after` seconds into the jump; true if the double jump took over.
  bool JumpAndPressAfter(float after) {
    Press("Jump");
    Steps(1);
    EXPECT_EQ(ActiveName(), "JumpAbility");
    StepSeconds(after - 0.04);
    Press("Jump");
    Steps(1);
    return ActiveName() == "DoubleJumpAbility";
  }
  void Land() {
    EXPECT_TRUE(StepUntil([&] { return ActiveName() == "FreeLocomotion"; }, 3.0));
  }
};

TEST_F(DoubleJumpTest, NeedsTheUnlock) {
  EXPECT_FALSE(JumpAndPressAfter(0.6f)) << "the preference is absent";
  Land();
  engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 0);
  EXPECT_FALSE(JumpAndPressAfter(0.6f)) << "the preference is 0";
  Land();
  engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
  EXPECT_TRUE(JumpAndPressAfter(0.6f));
}

TEST_F(DoubleJumpTest, ComesOnlyAfterTheWaitAndOncePerJump) {
  engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
  EXPECT_FALSE(JumpAndPressAfter(0.4f)) << "before the wait";
  Land();
  const float before = Position().y;
  ASSERT_TRUE(JumpAndPressAfter(0.6f));
  EXPECT_NEAR(Velocity().y, doubleJump->verticalJumpForce - 19.6f * 0.02f, 0.05f);
  EXPECT_NEAR(HorizontalSpeed(), doubleJump->horizontalJumpForce, 0.05f);
  EXPECT_FALSE(doubleJump->canDoubleJump);
  EXPECT_GT(Position().y, before);
  // A third press in the air does nothing.
  Steps(5);
  Press("Jump");
  Steps(1);
  EXPECT_EQ(ActiveName(), "DoubleJumpAbility");
  Land();
  EXPECT_TRUE(JumpAndPressAfter(0.6f)) << "a new jump allows a new double jump";
}

TEST_F(DoubleJumpTest, StartsItsEffectsTheFirstAheadOfTheCharacter) {
  engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
  ASSERT_EQ(doubleJump->effects.size(), 2u);
  ASSERT_TRUE(JumpAndPressAfter(0.6f));
  auto* ahead = doubleJump->effects[0].get();
  auto* burst = doubleJump->effects[1].get();
  EXPECT_TRUE(ahead->isPlaying());
  EXPECT_TRUE(burst->isPlaying());
  // Placed four metres ahead (full stick) where the second jump began, a step ago.
  const glm::vec3 offset = ahead->transform().position() - (Position() - Velocity() * 0.02f);
  EXPECT_NEAR(glm::dot(offset, T().forward()), 4.0f, 0.15f);
  doubleJump->StopEmissions();
  EXPECT_FALSE(ahead->isPlaying());
  EXPECT_FALSE(burst->isPlaying());
}

}  // namespace
}  // namespace character_test
