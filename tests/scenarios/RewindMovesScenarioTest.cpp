// A rewind ends in the move the character was in at the moment it reached, with its hold, its
// gravity and its velocity, played in the climbing gyms with real physics:
//  - rewound from a hang back to a run, the character runs: no climb up into the air, and the
//    ledge search keeps no top of a ledge it no longer finds;
//  - rewound out of the wall climb, the ladder or a move that carries the body over an obstacle,
//    it is never left holding on to nothing, nor inside the wall or the box;
//  - rewound on the ladder or the wall it holds on without gravity: it does not slide, it climbs
//    at its own speed, and the ladder's climb-off ends on the platform;
//  - rewound into a jump, the jump goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/InputTestWorld.h"
#include "support/RewindAnywhere.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

class RewindMovesTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  TimeRewindController* rewind = nullptr;

  void Load(const std::string& scene, const glm::vec3& start, float yaw = 0.0f) {
    Globals::s_LevelOverviewDone = true;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    engine::Preferences::SetInt("CAMERA_RECENTER", 0);
    world.LoadScene(scene);
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    rewind = world.scene().FindObjectOfType<TimeRewindController>();
    system->transform().SetPositionAndRotation(start, engine::math::AngleAxis(yaw, engine::math::kUp));
    Stick(0, 0);  // nothing held over from a case before
    world.StepSeconds(0.3);
    Globals::gRewindUsage = 0;
  }
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  glm::vec3 Velocity() const { return system->m_Rigidbody->velocity(); }
  void Stick(float x, float y) { world.Stick(x, y); }
  void Tap(const std::string& button) { world.Tap(button); }
  bool StepUntil(const std::function<bool()>& done, double seconds) { return world.StepUntil(done, seconds); }
  // Holds the rewind key for `seconds` of play (the gyms rewind at one and a half times the speed
  // of play) and lets go; true once the rewind has ended.
  bool Rewind(double seconds) {
    world.input->KeyDown("T");
    world.StepSeconds(seconds / rewind->rewindSpeed);
    if (!rewind->mIsRewinding()) return false;
    world.input->KeyUp("T");
    return StepUntil([&] { return !rewind->mIsRewinding(); }, 0.2);
  }
  // Plays `seconds` and says what never may be, the first time it is.
  std::string PlayWatching(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      world.Step();
      const std::string wrong = testing_support::ImpossibleCharacterState(*system);
      if (!wrong.empty()) return wrong;
    }
    return "";
  }
};

// Fault 1: hanging, rewound back to the run before the jump, forward held. The ledge ability is
// not left active, and no climb up starts from the floor.
TEST_F(RewindMovesTest, RewoundFromAHangToTheRunTheCharacterRunsAndClimbsNothing) {
  Load("climbing_gym", {0, 0, 0});
  auto* climbing = system->GetComponent<ClimbingAbility>();
  Stick(0, 1);
  world.StepSeconds(0.3);
  Tap("Jump");
  world.StepSeconds(0.1);
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 2.0));
  world.StepSeconds(0.8);
  ASSERT_EQ(Active(), "ClimbingAbility");
  Stick(0, 1);  // held through the rewind and after it
  ASSERT_TRUE(Rewind(1.6));
  EXPECT_EQ(Active(), "FreeLocomotion") << "running, as it was then";
  EXPECT_LT(Position().y, 0.05f);
  EXPECT_EQ(PlayWatching(0.4), "");
  EXPECT_NE(climbing->CurrentStatePlaying(), climbing->m_BraceClimbUpState);
  EXPECT_NE(climbing->CurrentStatePlaying(), climbing->m_HangClimbUpState);
}

// Fault 1: a search that finds no ledge leaves no top behind to climb onto.
TEST_F(RewindMovesTest, ALedgeSearchThatFindsNothingForgetsTheTopOfTheLastOne) {
  Load("climbing_gym", {0, 0, 3.4f});
  auto* climbing = system->GetComponent<ClimbingAbility>();
  engine::RaycastHit face;
  system->transform().SetPosition({0, 0.7f, 3.7f});
  ASSERT_TRUE(climbing->HasFoundLedge(face, true));
  ASSERT_NE(climbing->topHit.collider.get(), nullptr);
  system->transform().SetPosition({0, 0.7f, -6.0f});  // out in the open
  EXPECT_FALSE(climbing->HasFoundLedge(face, true));
  EXPECT_EQ(climbing->topHit.collider.get(), nullptr);
  EXPECT_FALSE(climbing->FreeAboveLedge()) << "nothing to climb onto";
}

// Fault 2: rewound out of a hold or over an obstacle to the run before it, the character is in no
// holding move and inside nothing; rewound a little way into the move, the move goes on from where
// it was and ends where it ended.
TEST_F(RewindMovesTest, RewoundOutOfAClimbOrOverAnObstacleTheCharacterNeitherHoldsNothingNorEndsInside) {
  struct Case {
    const char* name;
    glm::vec3 start;
    float walk;         // the stick forward from the start
    bool jump;          // pressed 0.3 s in
    const char* move;   // what the run gets into
    double into;        // seconds into the move at the rewind
    double back;        // seconds rewound
    const char* after;  // the move on release
  } cases[] = {
      {"wall climb back to the run", {46, 0, 1.5f}, 1.0f, true, "WallClimb", 2.2, 2.5, "FreeLocomotion"},
      {"ladder back to the run", {35, 0, 2.0f}, 0.4f, true, "LadderAbility", 1.5, 2.0, "FreeLocomotion"},
      {"lower climb back a little", {20, 0, 2.3f}, 0.0f, true, "LowerClimbAbility", 0.6, 0.3, "LowerClimbAbility"},
      {"step up back a little", {10, 0, 1.5f}, 0.5f, false, "StepUpAbility", 0.4, 0.2, "StepUpAbility"},
      {"vault back a little", {0, 0, 1.5f}, 1.0f, true, "VaultAbility", 0.5, 0.2, "VaultAbility"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load("climb_moves_gym", c.start);
    Stick(0, c.walk);
    world.StepSeconds(0.3);
    if (c.jump) Tap("Jump");
    const bool climbing = std::string(c.move) == "WallClimb" || std::string(c.move) == "LadderAbility";
    if (c.jump && !climbing) Stick(0, 0);
    ASSERT_TRUE(StepUntil([&] { return Active() == c.move; }, 2.5)) << Active();
    world.StepSeconds(c.into);
    ASSERT_TRUE(Rewind(c.back));
    EXPECT_EQ(Active(), c.after);
    Stick(0, 0);
    EXPECT_EQ(PlayWatching(2.0), "");
    EXPECT_TRUE(system->m_Capsule->enabled()) << "the move has ended";
  }
}

// Fault 3: on the ladder and on the wall, a rewind leaves the character held without gravity:
// climbing it climbs on as it climbed then, and at rest it stays where it is.
TEST_F(RewindMovesTest, RewoundOnTheLadderOrTheWallTheCharacterHoldsStillAndClimbsAtItsOwnSpeed) {
  struct Case {
    const char* ability;
    glm::vec3 start;
    float walk;
  } cases[] = {{"LadderAbility", {35, 0, 2.0f}, 0.4f}, {"WallClimb", {46, 0, 1.5f}, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ability);
    Load("climb_moves_gym", c.start);
    Stick(0, c.walk);
    world.StepSeconds(0.3);
    Tap("Jump");
    Stick(0, 1);
    ASSERT_TRUE(StepUntil([&] { return Active() == c.ability && Position().y > 0.6f; }, 2.0)) << Active();
    // The climb as it goes, by the physics clock.
    std::map<int, float> height;
    const auto step = [] { return static_cast<int>(std::lround(engine::Time::state().fixedTime / 0.02)); };
    for (int i = 0; i < 50; ++i) {
      world.Step();
      height[step()] = Position().y;
    }
    ASSERT_TRUE(Rewind(0.5));
    ASSERT_EQ(Active(), c.ability);
    EXPECT_FALSE(system->m_Rigidbody->useGravity());
    // Play goes on from the sample the rewind ended at: the same heights at the same steps.
    const int reached = static_cast<int>(std::lround(rewind->currentTime / 0.02)), released = step();
    ASSERT_TRUE(height.count(reached + 15));
    while (step() < released + 15) world.Step();
    EXPECT_NEAR(Position().y, height[reached + 15], 0.02f) << "climbing on as it climbed, at its own speed";
    // Let go of the stick: the cycle under way climbs on to its end (how long depends on where in
    // it the stick was let go), the character comes to rest, and stays there.
    Stick(0, 0);
    world.StepSeconds(1.5);
    ASSERT_TRUE(StepUntil([&] { return glm::length(system->m_Rigidbody->velocity()) < 1e-3f; }, 1.5));
    world.StepSeconds(0.5);  // at rest for longer than the rewind goes back
    ASSERT_TRUE(Rewind(0.3));
    const float y = Position().y;
    world.StepSeconds(0.5);
    EXPECT_NEAR(Position().y, y, 0.01f) << "no sliding down";
  }
}

// Fault 3: rewound into the ladder's climb-off, the climb-off ends on the platform.
TEST_F(RewindMovesTest, RewoundIntoTheLaddersClimbOffItEndsOnThePlatform) {
  Load("climb_moves_gym", {35, 0, 2.0f});
  auto* ladder = system->GetComponent<LadderAbility>();
  Stick(0, 0.4f);
  world.StepSeconds(0.3);
  Tap("Jump");
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return ladder->CurrentStatePlaying() == ladder->m_ClimbUp; }, 6.0));
  world.StepSeconds(0.8);
  ASSERT_TRUE(Rewind(0.4));
  EXPECT_EQ(ladder->CurrentStatePlaying(), ladder->m_ClimbUp) << "still climbing off";
  EXPECT_FALSE(system->m_Rigidbody->useGravity());
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0));
  world.StepSeconds(0.3);
  EXPECT_NEAR(Position().y, 3.0f, 0.03f) << "on the platform's top";
  EXPECT_GT(Position().z, 3.0f);
}

// Fault 4: rewound into a running jump, the character leaves the rewind flying as it flew, and
// lands where the jump lands.
TEST_F(RewindMovesTest, RewoundIntoAJumpTheJumpGoesOn) {
  // The same jump twice, the second time rewound into its rise.
  glm::vec3 landed[2];
  for (int rewound = 0; rewound < 2; ++rewound) {
    SCOPED_TRACE(rewound ? "rewound" : "as played");
    Load("moves_gym", {0, 30, 0});
    Stick(0, 1);
    world.StepSeconds(0.8);
    Tap("Jump");
    ASSERT_TRUE(StepUntil([&] { return Active() == "JumpAbility"; }, 0.5));
    world.StepSeconds(0.15);
    const glm::vec3 flying = Velocity();
    if (rewound) {
      world.StepSeconds(0.3);
      ASSERT_TRUE(Rewind(0.3));
      EXPECT_EQ(Active(), "JumpAbility");
      const glm::vec3 v = Velocity();
      EXPECT_NEAR(glm::length(glm::vec2(v.x, v.z)), glm::length(glm::vec2(flying.x, flying.z)), 0.3f)
          << "on at the jump's speed, not from a standstill";
      EXPECT_GT(v.y, 0.0f) << "still rising";
    }
    ASSERT_TRUE(StepUntil([&] { return system->IsGrounded && Active() == "FreeLocomotion"; }, 2.0));
    Stick(0, 0);
    landed[rewound] = Position();
  }
  EXPECT_LT(glm::distance(landed[0], landed[1]), 0.1f) << "landing where the jump lands";
}

// Fault 4: rewound to a moment just after running off an edge, a jump still leaves from it, as
// it would have then (not from the moment the rewind began, long in the fall).
TEST_F(RewindMovesTest, RewoundToJustAfterRunningOffAnEdgeAJumpStillLeavesFromIt) {
  Load("moves_gym", {-7.0f, 33.0f, 13.5f}, -90.0f);
  ASSERT_TRUE(system->IsGrounded);
  Stick(-1, 0);
  ASSERT_TRUE(StepUntil([&] { return !system->IsGrounded; }, 2.0));
  const double left = engine::Time::fixedTime() - system->TimeSinceGrounded();
  world.StepSeconds(0.35);  // the stick held on, through the rewind
  ASSERT_EQ(Active(), "FallAbility");
  // Back to the first moment recorded after it left (the samples are 0.05 s apart).
  world.input->KeyDown("T");
  ASSERT_TRUE(StepUntil([&] { return rewind->mIsRewinding() && rewind->currentTime < left + 0.07; }, 1.0));
  world.input->KeyUp("T");
  ASSERT_TRUE(StepUntil([&] { return !rewind->mIsRewinding(); }, 0.2));
  ASSERT_FALSE(system->IsGrounded);
  EXPECT_NEAR(system->TimeSinceGrounded(), rewind->currentTime - left, 0.02) << "off the edge as long as then";
  const float y = Position().y;
  Tap("Jump");
  world.Step();
  EXPECT_EQ(Active(), "JumpAbility");
  world.StepSeconds(0.2);
  EXPECT_GT(Position().y, y + 0.2f) << "up, not on down";
}

}  // namespace
