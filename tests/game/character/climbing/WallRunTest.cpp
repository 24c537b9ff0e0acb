// Which walls the wall run takes: rising beside a flat wall of the wall layer, the left one
// first; never falling or standing; never a wall that bends within half a metre or ends there.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/SceneFile.h"
#include "game/character/CharacterWorld.h"
#include "support/Refused.h"
#include "support/TestWorld.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/WallRun.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// A wall-run wall (layer 25) 3 m high along z, its face `gap` m to the side of x = 0 (negative:
// on the left of a character facing +z), `length` m long around z = 0, turned by `yaw` degrees.
std::string Wall(float gap, float length = 4, float z = 0, float yaw = 0) {
  const float x = gap < 0 ? gap - 0.25f : gap + 0.25f;
  return R"({"name": "Wall", "layer": 25, "position": [)" + std::to_string(x) + ", 1.5, " + std::to_string(z) +
         R"(], "rotation": [0, )" + std::to_string(yaw) +
         R"(, 0], "components": [{"type": "BoxCollider", "size": [0.5, 3, )" + std::to_string(length) + "]}]}";
}

class WallRunTest : public character_test::CharacterWorld {
 protected:
  // In the air at 1.5 m, facing +z, moving up (or down) at `vy`: would the wall run start?
  bool Enters(float vy, WallDirection* side = nullptr) {
    Place({0, 1.5f, 0});
    Steps(1);
    body->SetVelocity({0, vy, 0});
    WallRun* run = Ability<WallRun>();
    const bool enters = run->TryEnterAbility();
    if (side) *side = run->CharWallDirection();
    return enters;
  }
};

TEST_F(WallRunTest, TakesAFlatWallBesideARisingCharacterTheLeftOneFirst) {
  struct Case {
    const char* name;
    std::string walls;
    float vy;
    bool enters;
    WallDirection side;
  } cases[] = {
      {"a wall on the left", Wall(-0.6f), 3, true, WallDirection::Left},
      {"a wall on the right", Wall(0.6f), 3, true, WallDirection::Right},
      {"walls on both sides", Wall(-0.6f) + "," + Wall(0.6f), 3, true, WallDirection::Left},
      {"falling", Wall(-0.6f), -3, false, WallDirection::Left},
      {"rising too slowly", Wall(-0.6f), 0.5f, false, WallDirection::Left},
      {"beyond the probes' reach", Wall(-1.5f), 3, false, WallDirection::Left},
      {"a wall ending beside the character", Wall(-0.6f, 0.6f, 0.5f), 3, false, WallDirection::Left},
      {"a wall bending 45 degrees half a metre behind", Wall(-0.6f, 0.8f, 0.1f) + "," + Wall(-0.6f, 2.0f, -1.3f, -45),
       3, false, WallDirection::Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.walls);
    WallDirection side = WallDirection::Left;
    EXPECT_EQ(Enters(c.vy, &side), c.enters);
    if (c.enters) {
      EXPECT_EQ(side, c.side);
    }
  }
}

TEST_F(WallRunTest, AStandingCharacterNeverRunsOnTheWall) {
  Load(Wall(-0.6f));
  Steps(10);
  ASSERT_TRUE(system->IsGrounded);
  body->SetVelocity({0, 3, 0});
  EXPECT_FALSE(Ability<WallRun>()->TryEnterAbility());
  // Launched, the ground check is off; the feet are still at the floor: no run along it.
  system->IsGrounded = false;
  Place({0, 0.1f, 0});
  body->SetVelocity({0, 7, 0});
  EXPECT_FALSE(Ability<WallRun>()->TryEnterAbility());
}

TEST_F(WallRunTest, AfterASideHopOnlyAWallAheadCountsOnTheSideAwayFromTheHop) {
  // A wall-run wall 0.6 m ahead of a character facing +z, 4 m wide.
  const std::string ahead =
      R"({"name": "Ahead", "layer": 25, "position": [0, 1.5, 0.85], "components": [{"type": "BoxCollider", "size": [4, 3, 0.5]}]})";
  struct Case {
    const char* name;
    std::string walls;
    ClimbJumpType hop;
    bool enters;
    WallDirection side;
    glm::vec3 launch{0.0f};  // the hop's launch velocity; none: along the character's forward
  } cases[] = {
      {"a hop to the right", ahead, ClimbJumpType::Right, true, WallDirection::Left},
      {"a hop to the left", ahead, ClimbJumpType::Left, true, WallDirection::Right},
      {"a jump back", ahead, ClimbJumpType::Back, false, WallDirection::Left},
      {"a hop up", ahead, ClimbJumpType::Up, false, WallDirection::Left},
      {"a hop beside a wall on the left", Wall(-0.6f), ClimbJumpType::Right, false, WallDirection::Left},
      // Still facing the ledge's wall, with the wall ahead of the flight ending where the character is.
      {"a hop to the right at a wall ending beside the character",
       Wall(0.3f, 2, -1),
       ClimbJumpType::Right,
       true,
       WallDirection::Left,
       {6, 3, 0}},
      {"a hop to the left away from that wall",
       Wall(0.3f, 2, -1),
       ClimbJumpType::Left,
       false,
       WallDirection::Left,
       {-6, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.walls);
    ClimbJump* jump = Ability<ClimbJump>();
    jump->Active = true;  // in flight
    jump->m_JumpType = c.hop;
    jump->m_CharacterDesiredVelocity = c.launch;
    WallDirection side = WallDirection::Left;
    const bool enters = Enters(3, &side);
    jump->Active = false;
    EXPECT_EQ(enters, c.enters);
    if (c.enters) {
      EXPECT_EQ(side, c.side);
    }
  }
}

TEST(WallRunAndClimbIKFields, BadValuesInAFileAreRefusedNamingTheField) {
  const char* cases[][2] = {
      {R"({"type": "WallRun", "m_MaxDistanceToRunOnWall": 0})", "m_MaxDistanceToRunOnWall"},
      {R"({"type": "WallRun", "m_CharOffsetOnWal": -1})", "m_CharOffsetOnWal"},
      {R"({"type": "ClimbIK", "m_DistanceToCast": 0})", "m_DistanceToCast"},
      {R"({"type": "ClimbIK", "m_HandCapsuleRadius": -0.1})", "m_HandCapsuleRadius"},
      {R"({"type": "ClimbIK", "m_HandIKSmooth": -3})", "m_HandIKSmooth"},
  };
  testing_support::TestWorld world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>(
        [&] {
          world.LoadText(std::string(R"({"objects": [{"name": "Runner", "components": [)") + c[0] + "]}]}", "gym");
        },
        {"gym.json", "\"Runner\"", c[1]}));
  }
}

}  // namespace
