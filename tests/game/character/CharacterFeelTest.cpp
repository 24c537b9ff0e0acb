// What play-testing the character measured: standing at the foot of a steep slope, jumps into
// slopes and onto edges, jumps from moving ground, the height of a fall off a ledge, running
// while the camera turns, and capsule resizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "game/character/CharacterWorld.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/JumpAbility.h"

namespace character_test {
namespace {

namespace math = engine::math;
using namespace Varnhal::ThirdPersonSystem;

class CharacterFeelTest : public CharacterWorld {
 protected:
  // A ramp of `degrees` rising along +z from z = `foot`, 4 m high.
  static std::string Ramp(float degrees, float foot) {
    const float depth = 4.0f / std::tan(degrees * math::kDeg2Rad);
    return R"({"name": "Ramp", "layer": 14, "position": [0, 2, )" + std::to_string(foot + depth / 2) +
           R"(], "components": [{"type": "MeshCollider", "shape": "wedge", "size": [6, 4, )" + std::to_string(depth) +
           "]}]}";
  }
  static std::string Box(const glm::vec3& centre, const glm::vec3& size, const std::string& name = "Box") {
    auto v = [](const glm::vec3& p) {
      return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "layer": 14, "position": )" + v(centre) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + v(size) + "}]}";
  }
  int switches = 0;
  void CountSwitches() {
    system->OnAbilityChanged = [this](ThirdPersonAbility*) { ++switches; };
  }
};

// A box platform 0.5 m thick whose top is at y = 0.5, moved by the sandbox's mover.
std::string Platform(const std::string& mover) {
  return R"({"name": "Platform", "layer": 14, "position": [0, 0.25, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "size": [8, 0.5, 8]}, {"type": "SandboxMover", )" +
         mover + "}]}";
}

TEST_F(CharacterFeelTest, LettingGoAtTheFootOfASteepSlopeSettlesWithoutJitter) {
  Load(Ramp(50, 2));
  CountSwitches();
  Stick(0, 1);
  StepSeconds(1.5);  // pushed into the slope
  Stick(0, 0);
  StepSeconds(0.5);
  switches = 0;
  const glm::vec3 settled = Position();
  StepSeconds(2.0);
  EXPECT_LE(switches, 1) << "no flipping between locomotion and falling";
  // Too steep to stand on, it slides slowly back down toward the foot, and nowhere else.
  const glm::vec3 moved = Position() - settled;
  EXPECT_LT(std::fabs(moved.x), 0.01f) << "no creeping sideways";
  EXPECT_LE(moved.y, 0.0f);
  EXPECT_LT(glm::length(moved), 0.2f);
  EXPECT_TRUE(system->IsGrounded);
  EXPECT_EQ(ActiveName(), "FreeLocomotion");
}

TEST_F(CharacterFeelTest, ARunningJumpWithTheStickLetGoLandsWithoutSliding) {
  Load();
  Stick(0, 1);
  StepSeconds(1.0);
  Press("Jump");
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "FreeLocomotion"; }, 2.0));
  EXPECT_EQ(system->m_ForwardAmount, 0.0f) << "the amounts are dropped in the air";
  // The landing takes up the jump's speed within a few steps, and then it stands.
  const glm::vec3 landed = Position();
  StepSeconds(0.3);
  EXPECT_LT(glm::length(Position() - landed), 0.4f);
  const glm::vec3 stood = Position();
  StepSeconds(1.0);
  EXPECT_LT(glm::length(Position() - stood), 0.05f);
}

TEST_F(CharacterFeelTest, AJumpGainsNoHeightFromASlopeOrAnEdgeItPushesInto) {
  struct Case {
    const char* what;
    std::string geometry;
  } cases[] = {{"a 50 degree slope", Ramp(50, 4)}, {"a box of 1.9 m", Box({0, 0.95f, 4.5f}, {4, 1.9f, 2})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.geometry);
    const float jumpHeight = Ability<JumpAbility>()->m_MaxJumpHeight;
    Stick(0, 1);
    StepSeconds(0.55);
    Press("Jump");
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      highest = std::max(highest, Position().y);
    }
    EXPECT_LT(highest, jumpHeight + 0.1f);
    EXPECT_LT(Position().y, 0.5f) << "it is back at the foot, not on top";
  }
}

TEST_F(CharacterFeelTest, AJumpFromAMovingPlatformKeepsThePlatformsVelocity) {
  struct Case {
    const char* what;
    std::string mover;
    glm::vec3 start;
  } cases[] = {{"the ferry at full speed", R"("m_Travel": [12, 0, 0], "m_Period": 8)", {0, 0.5f, 0}},
               {"a turning disc", R"("m_SpinSpeed": 60)", {2.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Platform(c.mover), c.start);
    auto* platform = world.scene().Find("Platform");
    StepSeconds(1.7);  // the ferry near the middle of its run, at its fastest (4.7 m/s)
    const glm::vec3 local = platform->transform().InverseTransformPoint(Position());
    Press("Jump");
    ASSERT_TRUE(StepUntil([&] { return !system->IsGrounded; }, 1.0));
    ASSERT_TRUE(StepUntil([&] { return system->IsGrounded && Velocity().y <= 0.0f; }, 3.0));
    Steps(5);
    const glm::vec3 now = platform->transform().InverseTransformPoint(Position());
    EXPECT_NEAR(now.y, 0.25f, 0.05f) << "on the platform's top";
    EXPECT_LT(glm::length(glm::vec2(now.x - local.x, now.z - local.z)), 0.6f) << "where it jumped from";
  }
}

// A mover that moves once a frame, at 60 frames a second over 50 physics steps: between two
// steps it has moved one frame's worth or two. The speed the character would take into the air
// is the mover's own at every step, not half as much again or twice it.
TEST_F(CharacterFeelTest, GroundMovedOnceAFrameGivesItsOwnSpeedAtEveryStep) {
  Load(
      R"({"id": "from", "name": "From", "position": [-30, 0.25, 0]}, {"id": "to", "name": "To", "position": [30, 0.25, 0]},
          {"name": "Platform", "layer": 14, "position": [0, 0.25, 0], "components": [
           {"type": "BoxCollider", "size": [8, 0.5, 8]},
           {"type": "BiDirMovement", "m_StartPoint": "from", "m_EndPoint": "to", "m_Speed": 3}]})",
      {0, 0.5f, 0});
  world.frameDt = 1.0 / 60.0;
  StepSeconds(0.5);
  ASSERT_TRUE(system->IsGrounded);
  float slowest = 100, fastest = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    const float speed = glm::length(system->m_GroundVelocity);
    slowest = std::min(slowest, speed);
    fastest = std::max(fastest, speed);
  }
  EXPECT_GT(slowest, 2.85f);
  EXPECT_LT(fastest, 3.15f);
}

TEST_F(CharacterFeelTest, WalkingOffASixMetreLedgeLandsHard) {
  Load(Box({0, 3, 0}, {3, 6, 3}), {0, 6, 0});
  auto* fall = Ability<FallAbility>();
  fall->m_WaterLevel = -100;
  ASSERT_EQ(fall->m_HeightToHardLand, 6.0f);
  Stick(0, 1);
  ASSERT_TRUE(StepUntil([&] { return ActiveName() == "FallAbility"; }, 3.0));
  EXPECT_NEAR(fall->initialHeight, 6.0f, 0.01f) << "measured from the top it stood on";
  Stick(0, 0);
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded; }, 3.0));
  Steps(1);
  EXPECT_EQ(fall->m_CurrentStatePlaying, "Air.Hard Landing");
}

TEST_F(CharacterFeelTest, TurningTheCameraWhileRunningKeepsThePace) {
  Load();
  auto* camera = world.scene().FindWithTag("MainCamera");
  struct Case {
    float degreesPerSecond, slowest;
  } cases[] = {{60, 4.2f}, {120, 4.0f}, {400, 3.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degreesPerSecond);
    Place({0, 0, 0});
    camera->transform().SetRotation(math::kIdentity);
    Stick(0, 1);
    StepSeconds(1.0);
    float slowest = 100;
    for (int i = 0; i < 100; ++i) {
      camera->transform().Rotate(math::kUp, c.degreesPerSecond * 0.02f);
      Steps(1);
      slowest = std::min(slowest, HorizontalSpeed());
    }
    EXPECT_GT(slowest, c.slowest);
    Stick(0, 0);
    StepSeconds(1.0);
  }
}

TEST_F(CharacterFeelTest, OneChangeOfTheCapsulesSizeRebuildsTheBodyOnce) {
  Load();
  const int before = capsule->shapeChanges();
  system->ChangeCapsuleSize(1.0f);
  EXPECT_EQ(capsule->shapeChanges(), before + 1);
  EXPECT_NEAR(capsule->height(), 1.0f, 1e-5f);
  EXPECT_NEAR(capsule->center().y, 0.5f, 1e-5f);
  system->ChangeCapsuleSize(1.0f);
  EXPECT_EQ(capsule->shapeChanges(), before + 1) << "the same size again changes nothing";
  // An ability's exit puts the standing size back, radius included, in one rebuild.
  system->ChangeCapsuleSize(0.4f);
  const int shrunk = capsule->shapeChanges();
  Ability<JumpAbility>()->OnExitAbility();
  EXPECT_EQ(capsule->shapeChanges(), shrunk + 1);
  EXPECT_NEAR(capsule->radius(), system->CapsuleOriginalRadius(), 1e-5f);
}

// A jump goes by what the player meant a moment around the press: the stick let go just before
// it still makes a running jump (a standing one would kill the run's speed), a press just after
// running off an edge still jumps from it, and one just before landing jumps on landing.
TEST_F(CharacterFeelTest, AJumpPressedAMomentOffStillJumpsAsThePlayerMeant) {
  struct LetGo {
    int stepsBefore;  // the stick let go this many steps (of 0.02 s) before the press
    bool running;
  } letGo[] = {{1, true}, {3, true}, {20, false}};
  for (const LetGo& c : letGo) {
    SCOPED_TRACE(c.stepsBefore);
    Load();
    Stick(0, 1);
    StepSeconds(1.0);
    Stick(0, 0);
    Steps(c.stepsBefore);
    Press("Jump");
    Steps(5);
    ASSERT_EQ(ActiveName(), "JumpAbility");
    EXPECT_EQ(Ability<JumpAbility>()->m_CurrentStatePlaying, c.running ? "Air.Jump" : "Air.JumpInPlace");
    if (c.running) {
      EXPECT_GT(HorizontalSpeed(), 5.0f) << "the run's speed kept";
    }
  }

  // Whether a press some steps off still jumps.
  struct Timing {
    int steps;
    bool jumps;
  };
  // Off the edge of a block 2 m up, the press some steps after the ground is gone.
  const Timing late[] = {{1, true}, {2, true}, {10, false}};
  for (const Timing& c : late) {
    SCOPED_TRACE(c.steps);
    Load(Box({0, 1, 0}, {4, 2, 4}), {0, 2, 0});
    Ability<FallAbility>()->m_WaterLevel = -100;
    Stick(0, 1);
    ASSERT_TRUE(StepUntil([&] { return !system->IsGrounded; }, 3.0));
    Steps(c.steps - 1);
    Press("Jump");
    Steps(3);
    EXPECT_EQ(ActiveName() == "JumpAbility" && Velocity().y > 2.0f, c.jumps);
  }

  // Falling onto the floor, the press some steps before the feet touch it.
  auto stepsToLand = [&] {
    Load(R"({"name": "Marker", "position": [0, 0, 0]})", {0, 2.5f, 0});
    int steps = 0;
    while (!system->IsGrounded && steps < 200) Steps(1), ++steps;
    return steps;
  };
  const int fall = stepsToLand();
  const Timing early[] = {{1, true}, {3, true}, {15, false}};
  for (const Timing& c : early) {
    SCOPED_TRACE(c.steps);
    Load(R"({"name": "Marker", "position": [0, 0, 0]})", {0, 2.5f, 0});
    Steps(fall - c.steps - 1);
    ASSERT_FALSE(system->IsGrounded);
    Press("Jump");
    bool jumped = false;
    for (int i = 0; i < c.steps + 5; ++i) {
      Steps(1);
      jumped |= ActiveName() == "JumpAbility";
    }
    EXPECT_EQ(jumped, c.jumps);
  }
}

// A press leaves the ground at once: a standing jump dips for a moment first (no longer than
// 80 ms from the press, or the jump reads as lag), a running one goes in the step it is seen.
TEST_F(CharacterFeelTest, AJumpLeavesTheGroundWithin80msOfThePress) {
  struct Case {
    bool running;
    double maxDelay;  // seconds from the press to the body rising
  } cases[] = {{false, 0.08}, {true, 0.04}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.running ? "running" : "standing");
    Load();
    if (c.running) Stick(0, 1);
    StepSeconds(1.0);
    ASSERT_TRUE(system->IsGrounded);
    const float ground = Position().y;
    Press("Jump");
    double delay = 0.02;  // the press's own frame
    while (Position().y < ground + 0.01f && delay < 0.5) Steps(1), delay += 0.02;
    EXPECT_LE(delay, c.maxDelay + 1e-6) << delay;
    EXPECT_EQ(Ability<JumpAbility>()->m_CurrentStatePlaying, c.running ? "Air.Jump" : "Air.JumpInPlace");
  }
}

}  // namespace
}  // namespace character_test
