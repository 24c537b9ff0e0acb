// The drop's edge test on a floor 3 m up whose edge faces -z at z = 1 (a ledge strip on layer 18
// over a wall): a near-vertical face with room below is droppable; a sloped face or a block
// below is not; the turn toward the edge is a unit rotation whatever the facing; by a corner it
// drops only where it then hangs.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/DropToClimbAbility.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

std::string Floor3m(const std::string& stripRotation) {
  return R"({"name": "Wall", "layer": 14, "position": [0, 1.35, 3], "components": [{"type": "BoxCollider", "size": [4, 2.7, 4]}]},
            {"name": "Strip", "layer": 18, "position": [0, 2.85, 1.15], "rotation": )" +
         stripRotation +
         R"(, "components": [{"type": "BoxCollider", "size": [4, 0.3, 0.3]}]},
            {"name": "Top", "layer": 14, "position": [0, 2.85, 3.15], "components": [{"type": "BoxCollider", "size": [4, 0.3, 3.7]}]})";
}

class DropEdge : public character_test::CharacterWorld {};

TEST_F(DropEdge, OnlyANearVerticalFaceWithRoomBelowIsDroppable) {
  const std::string block =
      R"({"name": "Block", "layer": 14, "position": [0, 2.0, 0.7], "components": [{"type": "BoxCollider", "size": [4, 0.4, 0.4]}]})";
  struct Case {
    const char* what;
    std::string fixture;
    bool droppable;
  } cases[] = {
      {"a vertical face", Floor3m("[0, 0, 0]"), true},
      {"a face sloped 20 degrees", Floor3m("[20, 0, 0]"), false},
      {"a block below the edge", Floor3m("[0, 0, 0]") + "," + block, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(c.fixture, {0, 3.0f, 1.3f}, R"("rotation": [0, 180, 0])");
    StepSeconds(0.2);
    engine::RaycastHit hit;
    EXPECT_EQ(Ability<DropToClimbAbility>()->CastBellow(hit), c.droppable);
  }
}

TEST_F(DropEdge, TheTurnToTheEdgeIsAUnitYawAppliedByTheTestItself) {
  for (float yaw : {180.0f, 150.0f, 215.0f}) {
    SCOPED_TRACE(yaw);
    Load(Floor3m("[0, 0, 0]"), {0, 3.0f, 1.3f}, R"("rotation": [0, )" + std::to_string(yaw) + ", 0]");
    StepSeconds(0.2);
    auto* drop = Ability<DropToClimbAbility>();
    ASSERT_TRUE(drop->TryEnterAbility());
    EXPECT_FALSE(drop->Active) << "only tested";
    EXPECT_NEAR(glm::length(drop->m_RotationOnLedge), 1.0f, 1e-5f);
    EXPECT_NEAR(drop->m_RotationOnLedge.x, 0.0f, 1e-6f);
    EXPECT_NEAR(drop->m_RotationOnLedge.z, 0.0f, 1e-6f);
    EXPECT_NEAR(glm::length(T().rotation()), 1.0f, 1e-5f);
    EXPECT_NEAR(T().forward().z, -1.0f, 1e-3f) << "facing out over the edge";
    EXPECT_NEAR(drop->m_PositionFromLedge.z, 1.2f, 1e-3f);
    EXPECT_NEAR(drop->m_PositionFromLedge.y, Position().y, 1e-5f);
  }
}

// Near the floor's corner (the strip ends at x = 2), facing out over the edge or turned toward the
// corner: the drop goes where the character then hangs, and nowhere else (it used to turn onto the
// floor's side face, too narrow to hang from, and fall past it).
TEST_F(DropEdge, NearACornerTheDropGoesOnlyWhereItThenHangs) {
  int hangs = 0;
  for (float yaw : {160.0f, 180.0f, 200.0f}) {
    for (float x : {1.7f, 1.9f, 1.95f, 2.0f}) {
      SCOPED_TRACE(std::to_string(yaw) + " degrees at x = " + std::to_string(x));
      Load(Floor3m("[0, 0, 0]"), {x, 3.0f, 1.3f}, R"("rotation": [0, )" + std::to_string(yaw) + ", 0]");
      StepSeconds(0.2);
      Press("Drop");
      if (!StepUntil([&] { return ActiveName() == "DropToClimbAbility"; }, 0.1)) {
        StepSeconds(0.3);
        EXPECT_NEAR(Position().y, 3.0f, 0.05f) << "no drop: still on the floor";
        continue;
      }
      EXPECT_TRUE(StepUntil([&] { return ActiveName() == "ClimbingAbility" || Position().y < 1.0f; }, 2.5));
      EXPECT_EQ(ActiveName(), "ClimbingAbility") << "hanging below the edge, not fallen past it";
      ++hangs;
    }
  }
  EXPECT_GE(hangs, 8) << "the drops that can hang do";
}

}  // namespace
