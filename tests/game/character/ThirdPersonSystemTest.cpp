// The character system on the real character and real physics: the ground check, gravity and
// the grounded limits, the moving-ground carry, root motion, the movement amounts and the
// capsule. Arbitration and the input latch are in ThirdPersonAbilityTest.cpp, the rewind in
// CharacterRewindTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "game/character/CharacterTracer.h"
#include "game/character/abilities/FreeLocomotion.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/character/sandbox/SandboxMover.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/character/CharacterWorld.h"

namespace character_test {
namespace {

namespace math = engine::math;
using Varnhal::ThirdPersonSystem::FreeLocomotion;
using Varnhal::ThirdPersonSystem::JumpAbility;
using Varnhal::ThirdPersonSystem::MoveOnAxis;
using Varnhal::ThirdPersonSystem::SandboxMover;

class ThirdPersonSystemTest : public CharacterWorld {};

// A ramp of `degrees` rising along +z from z = 0, 2 m high, on the floor.
std::string Ramp(float degrees) {
  const float depth = 2.0f / std::tan(degrees * math::kDeg2Rad);
  return R"({"name": "Ramp", "layer": 14, "position": [0, 1, )" + std::to_string(depth / 2) +
         R"(], "components": [{"type": "MeshCollider", "shape": "wedge", "size": [4, 2, )" + std::to_string(depth) +
         "]}]}";
}

TEST_F(ThirdPersonSystemTest, StandsOnTheFloorInFreeLocomotion) {
  Load();
  StepSeconds(0.5);
  EXPECT_TRUE(system->IsGrounded);
  EXPECT_EQ(ActiveName(), "FreeLocomotion");
  EXPECT_NEAR(system->GroundNormal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(Position().y, 0.0f, 0.02f);
  EXPECT_NEAR(engine::Physics::gravity().y, -19.6f, 1e-4f);
}

TEST_F(ThirdPersonSystemTest, SteepGroundCountsOnlyWhenAFlatterSurfaceLiesAheadInTheDirectionOfTravel) {
  // 46 degrees, just over the 45 degree limit; the character's feet on it 5 cm above its foot,
  // where the floor begins.
  Load(Ramp(46));
  const float z = 0.05f, y = (z + 0.32f * std::sin(46 * math::kDeg2Rad)) * std::tan(46 * math::kDeg2Rad);
  struct Case {
    glm::vec3 velocity;
    bool grounded;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, false, "standing still"},
      {{0, 0, 2}, false, "moving up the slope"},
      {{0, -1, -2}, true, "moving down onto the floor"},
  };
  for (const Case& c : cases) {
    T().SetPosition({0, y, z});
    body->SetVelocity(c.velocity);
    system->IsGrounded = false;
    Steps(1);
    EXPECT_EQ(system->IsGrounded, c.grounded) << c.what;
  }
}

TEST_F(ThirdPersonSystemTest, OnGroundedFiresOnceForALandingFasterThanSixMetresASecond) {
  struct Case {
    float speed;
    int fired;
  } cases[] = {{-6.5f, 1}, {-6.0f, 0}, {-5.0f, 0}};
  for (const Case& c : cases) {
    Load();
    int fired = 0;
    system->OnGrounded.AddListener([&](const engine::MethodArg&) { ++fired; });
    // Without gravity the body keeps the speed it is given until the floor stops it.
    body->SetUseGravity(false);
    Place({0, 1.2f, 0});
    body->SetVelocity({0, c.speed, 0});
    system->IsGrounded = false;
    StepSeconds(1.0);
    EXPECT_TRUE(system->IsGrounded) << c.speed;
    EXPECT_EQ(fired, c.fired) << c.speed;
  }
}

TEST_F(ThirdPersonSystemTest, ALaunchKeepsTheGroundCheckOffUntilTheRiseSlowsBelowTwoMetresASecond) {
  Load();
  StepSeconds(0.2);
  // As a jump leaves the ground: airborne at once, even while the feet still touch the floor.
  system->Launch({0, 6, 0});
  bool groundedEarly = false, restoredEarly = false, restored = false;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    const float vy = Velocity().y;
    if (vy >= 2.0f + 0.4f) {  // rising fast after this step's gravity
      groundedEarly |= system->IsGrounded;
      restoredEarly |= system->GroundCheckDistance > 0.05f;
    }
    if (vy < 0 && system->GroundCheckDistance == system->m_GroundCheckDistance) restored = true;
  }
  EXPECT_FALSE(groundedEarly);
  EXPECT_FALSE(restoredEarly);
  EXPECT_TRUE(restored);
  EXPECT_TRUE(system->IsGrounded);  // back on the floor
}

TEST_F(ThirdPersonSystemTest, GroundedTheBodyNeitherRisesNorSinksIntoTheFloor) {
  Load();
  StepSeconds(0.2);
  body->SetVelocity({0, 3, 0});
  Steps(3);
  EXPECT_NEAR(Position().y, 0.0f, 0.02f) << "an upward velocity while grounded is cut";
  // A fall of 60 m/s found by the ground check 30 cm above the floor: the step that reaches the
  // floor ends on it, within the physics' contact slop.
  Place({0, 0.3f, 0});
  body->SetVelocity({0, -60, 0});
  system->IsGrounded = false;
  float lowest = 1;
  for (int i = 0; i < 10; ++i) {
    Steps(1);
    lowest = std::min(lowest, Position().y);
  }
  EXPECT_GT(lowest, -0.015f);
  EXPECT_GE(Velocity().y, -50.0f);
}

// A box platform 0.5 m thick whose top is at y = 0.5, moved by the sandbox's mover.
std::string RidingPlatform(const std::string& mover, float yaw = 0) {
  return R"({"name": "Platform", "layer": 14, "position": [0, 0.25, 0], "rotation": [0, )" + std::to_string(yaw) +
         R"(, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "size": [8, 0.5, 8]}, {"type": "SandboxMover", )" +
         mover + "}]}";
}

TEST_F(ThirdPersonSystemTest, RidesAMovingPlatformWithoutSliding) {
  Load(RidingPlatform(R"("m_Travel": [6, 0, 0], "m_Period": 6)"), {1, 0.5f, 0});
  auto* platform = world.scene().Find("Platform");
  StepSeconds(0.3);
  const glm::vec3 offset = Position() - platform->transform().position();
  float worst = 0;
  for (int i = 0; i < 150; ++i) {  // half a round trip, speeding up and slowing down
    Steps(1);
    worst = std::max(worst, glm::length(Position() - platform->transform().position() - offset));
  }
  EXPECT_GT(platform->transform().position().x, 5.0f);
  EXPECT_LT(worst, 0.02f);
  EXPECT_EQ(ActiveName(), "FreeLocomotion");
}

TEST_F(ThirdPersonSystemTest, ARotatingPlatformTurnsTheCharacterWithIt) {
  // The second platform starts at a yaw of 340 degrees, so that its turn passes through 360.
  struct Case {
    float radius, yaw;
  } cases[] = {{2.0f, 0.0f}, {0.4f, 340.0f}};
  for (const Case& c : cases) {
    Load(RidingPlatform(R"("m_SpinSpeed": 45)", c.yaw), {c.radius, 0.5f, 0});
    auto* platform = world.scene().Find("Platform");
    StepSeconds(0.3);
    const glm::vec3 local = platform->transform().InverseTransformPoint(Position());
    const float yaw0 = T().eulerAngles().y - platform->transform().eulerAngles().y;
    float worst = 0;
    for (int i = 0; i < 100; ++i) {  // 90 degrees
      Steps(1);
      worst = std::max(worst, glm::length(platform->transform().InverseTransformPoint(Position()) - local));
    }
    const glm::vec3 now = platform->transform().InverseTransformPoint(Position());
    EXPECT_NEAR(glm::length(glm::vec2(now.x, now.z)), c.radius, 0.05f) << c.yaw;
    EXPECT_LT(worst, 0.1f) << c.yaw;
    EXPECT_NEAR(math::DeltaAngle(yaw0, T().eulerAngles().y - platform->transform().eulerAngles().y), 0.0f, 2.0f)
        << c.yaw;
  }
}

TEST_F(ThirdPersonSystemTest, GroundThatJumpsMoreThanThreeMetresInAStepIsNotFollowed) {
  Load(RidingPlatform(R"("m_Period": 6)"), {1, 0.5f, 0});
  auto* platform = world.scene().Find("Platform");
  StepSeconds(0.3);
  const glm::vec3 before = Position();
  platform->transform().SetPosition(platform->transform().position() + glm::vec3(0, 0, 3.5f));
  platform->GetComponent<SandboxMover>()->SetEnabled(false);
  Steps(1);
  EXPECT_NEAR(Position().z, before.z, 0.01f);
}

TEST_F(ThirdPersonSystemTest, WalksAndRunsAtTheSpeedOfTheAnimationAndHoldsWalkingWithTheWalkButton) {
  Load();
  Stick(0, 1);
  StepSeconds(1.5);
  EXPECT_NEAR(HorizontalSpeed(), 4.5f, 0.15f);
  EXPECT_NEAR(Velocity().x, 0.0f, 0.01f);
  world.input->Press("Walk");
  Steps(2);  // the button record changes in the frame after the press
  float highest = 0;
  for (int i = 0; i < 75; ++i) {
    Steps(1);
    highest = std::max(highest, system->m_ForwardAmount);
  }
  EXPECT_LE(highest, 0.5f);
  EXPECT_NEAR(HorizontalSpeed(), 1.5f, 0.1f);
}

TEST_F(ThirdPersonSystemTest, TurnsTowardTheStickAndStopsShortOfAWall) {
  Load(R"({"name": "Wall", "layer": 14, "position": [3, 1.5, 0], "components": [
      {"type": "BoxCollider", "size": [0.5, 3, 6]}]})");
  Stick(1, 0);
  StepSeconds(3.0);
  EXPECT_NEAR(T().forward().x, 1.0f, 0.01f);
  EXPECT_EQ(system->m_ForwardAmount, 0.0f);
  EXPECT_LT(HorizontalSpeed(), 0.05f);
  EXPECT_LT(Position().x + capsule->radius(), 2.75f - 0.05f) << "no walking into the wall";
}

TEST_F(ThirdPersonSystemTest, RunsAlongAWallItTouchesAtAnEvenPace) {
  // Flush against the side of a wall of boxes, and of a ramp of triangles whose low edge rises
  // beside the character: neither is ground, neither is in the way.
  const char* walls[] = {
      R"({"name": "Wall", "layer": 14, "position": [-0.5, 1.5, 10], "components": [
          {"type": "BoxCollider", "size": [0.4, 3, 20]}]})",
      R"({"name": "Ramp", "layer": 14, "position": [-2.3, 2, 10], "components": [
          {"type": "MeshCollider", "shape": "wedge", "size": [4, 4, 20]}]})"};
  for (const char* wall : walls) {
    Load(wall);
    Stick(0, 1);
    StepSeconds(1.0);
    float slowest = 100;
    bool airborne = false;
    for (int i = 0; i < 75; ++i) {
      Steps(1);
      slowest = std::min(slowest, HorizontalSpeed());
      airborne |= !system->IsGrounded;
    }
    EXPECT_GT(slowest, 4.4f) << wall;
    EXPECT_FALSE(airborne) << wall;
    EXPECT_LT(Position().x, 0.05f) << wall;
  }
}

TEST_F(ThirdPersonSystemTest, RootMotionAlongADroppedAxisDoesNotMoveTheCharacter) {
  Load();
  system->m_MovementAxis = MoveOnAxis::YZ;
  Stick(1, 1);  // the character faces the diagonal and runs
  StepSeconds(1.5);
  EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
  EXPECT_GT(Position().z, 1.0f);
}

TEST_F(ThirdPersonSystemTest, TheCapsuleTakesTheAskedHeightUnlessSomethingAboveIsCloser) {
  // Initial radius 0.4; a slab whose underside is 1 m up: a probe of radius 0.4 from the floor
  // touches it after 0.6 m. A wall the capsule stands against is no ceiling.
  struct Case {
    const char* what;
    const char* scene;
    float height, radius;
  } cases[] = {{"slab", R"({"name": "Slab", "layer": 14, "position": [0, 1.5, 0], "components": [
                   {"type": "BoxCollider", "size": [4, 1, 4]}]})",
                0.65f, 0.325f},
               {"open floor", "", 0.8f, 0.4f},
               {"wall touching the capsule", R"({"name": "Wall", "layer": 14, "position": [0, 1.5, 0.9], "components": [
                   {"type": "BoxCollider", "size": [4, 3, 1]}]})",
                0.8f, 0.4f}};
  for (const Case& c : cases) {
    Load(c.scene, glm::vec3(0.0f),
         // The slab is low enough to crouch or crawl under: the character must stand for this.
         R"("overrides": {"character": {"components": {"CapsuleCollider": {"radius": 0.4},
                                                        "CrouchAbility": {"m_AutoCrouch": false},
                                                        "CrawlAbility": {"m_AutoCrawl": false}}}})");
    system->ChangeCapsuleSize(0.8f);
    EXPECT_NEAR(capsule->height(), c.height, 1e-4f) << c.what;
    EXPECT_NEAR(capsule->radius(), c.radius, 1e-4f) << c.what;
    EXPECT_NEAR(capsule->center().y, c.height / 2, 1e-4f) << c.what;
  }
}

TEST_F(ThirdPersonSystemTest, ALevelRestartPutsTheCharacterBackAtItsStart) {
  Load("", {1, 0, 2}, R"("rotation": [0, 90, 0])");
  Stick(0, 1);
  StepSeconds(1.0);
  Stick(0, 0);
  system->m_CurrentRewindState = Varnhal::ThirdPersonSystem::ERewindState::DEAD;
  system->SetEnabled(false);
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(Varnhal::ThirdPersonSystem::EventsRegister::ON_RESTART_LEVEL);
  EXPECT_NEAR(glm::length(Position() - glm::vec3(1, 0, 2)), 0.0f, 1e-4f);
  EXPECT_NEAR(T().eulerAngles().y, 90.0f, 0.01f);
  EXPECT_TRUE(system->enabled());
  EXPECT_EQ(system->m_CurrentRewindState, Varnhal::ThirdPersonSystem::ERewindState::ALIVE);
}

TEST_F(ThirdPersonSystemTest, TheTraceLineNamesThePoseVelocityAbilityGroundAndLife) {
  Load("", {1, 0, 2});
  StepSeconds(0.2);
  const std::string line = Varnhal::ThirdPersonSystem::CharacterTracer::Describe(*system);
  EXPECT_EQ(line.rfind("\"player\": {\"pos\": [1", 0), 0u) << line;
  EXPECT_NE(line.find(", 2], \"vel\": ["), std::string::npos) << line;
  EXPECT_NE(line.find("\"ability\": \"FreeLocomotion\", \"grounded\": true, \"rewind\": \"ALIVE\"}"), std::string::npos)
      << line;
  system->ExitActiveAbility();
  system->m_CurrentRewindState = Varnhal::ThirdPersonSystem::ERewindState::DEAD;
  EXPECT_NE(Varnhal::ThirdPersonSystem::CharacterTracer::Describe(*system).find("\"ability\": null"),
            std::string::npos);
  EXPECT_NE(Varnhal::ThirdPersonSystem::CharacterTracer::Describe(*system).find("\"rewind\": \"DEAD\""),
            std::string::npos);
}

}  // namespace
}  // namespace character_test
