// The ledge search on small fixtures, with the real character held in the air in front of them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/ClimbingAbility.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// A ledge block (layer 18) whose face looks at the character along -z at z = 1, top at `top`.
std::string Ledge(const std::string& name, float top, float width = 3, float x = 0,
                  const std::string& rotation = "[0, 0, 0]", float depth = 1) {
  return R"({"name": ")" + name + R"(", "layer": 18, "position": [)" + std::to_string(x) + ", " +
         std::to_string(top - 0.15f) + ", " + std::to_string(1 + depth / 2) + R"(], "rotation": )" + rotation +
         R"(, "components": [{"type": "BoxCollider", "size": [)" + std::to_string(width) + ", 0.3, " +
         std::to_string(depth) + "]}]}";
}

class LedgeSearch : public character_test::CharacterWorld {
 protected:
  ClimbingAbility* climbing = nullptr;
  engine::RaycastHit hit;

  // The character at the hanging height for a 2.2 m top, 0.7 m before the face, facing it.
  void Build(const std::string& fixture) {
    Load(fixture);
    climbing = Ability<ClimbingAbility>();
    Place({0, 0.7f, 0.3f});
  }
  std::string Found() {
    // As the ability does: the face found is the one it holds.
    if (!climbing->HasFoundLedge(climbing->frontHit, false)) return "none";
    hit = climbing->frontHit;
    return hit.collider->object().name();
  }
};

TEST_F(LedgeSearch, AFaceInFrontWithAWalkableTopIsFoundAndPlacesTheCharacterBelowIt) {
  Build(Ledge("Ledge", 2.2f));
  ASSERT_EQ(Found(), "Ledge");
  EXPECT_NEAR(climbing->topHit.point.y, 2.2f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  const glm::vec3 p = climbing->CalculatePositionOnLedge();
  EXPECT_NEAR(p.y, 0.7f, 1e-3f);
  EXPECT_NEAR(p.z, 0.7f, 1e-3f);
  EXPECT_NEAR(std::fabs(glm::dot(climbing->CalculateRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-4f);
  EXPECT_TRUE(climbing->FreeAboveLedge());
  EXPECT_NE(world.scene().Find("Climbing Ledge Reference"), nullptr);
}

TEST_F(LedgeSearch, OfTwoStackedLedgesInTheBandTheLowerTopWins) {
  Build(
      Ledge("Upper", 2.45f, 3, 0, "[0, 0, 0]", 0.8f) + "," +
      R"({"name": "Lower", "layer": 18, "position": [0, 2.05, 1.15], "components": [{"type": "BoxCollider", "size": [3, 0.3, 0.3]}]})");
  // The upper block stands 0.2 m further back; both faces are in the band.
  world.scene().Find("Upper")->transform().SetPosition({0, 2.3f, 1.6f});
  EXPECT_EQ(Found(), "Lower");
  EXPECT_NEAR(climbing->topHit.point.y, 2.2f, 1e-3f);
}

TEST_F(LedgeSearch, NarrowFacesAndSteepTopsAreNotLedges) {
  struct Case {
    const char* what;
    std::string fixture;
    bool found;
  } cases[] = {
      {"a face 0.3 m wide", Ledge("Ledge", 2.2f, 0.3f), false},
      {"a face 0.6 m wide", Ledge("Ledge", 2.2f, 0.6f), true},
      {"a top rolled 30 degrees", Ledge("Ledge", 2.2f, 3, 0, "[0, 0, 30]"), true},
      {"a top rolled 40 degrees", Ledge("Ledge", 2.2f, 3, 0, "[0, 0, 40]"), false},
      {"a top out of the band", Ledge("Ledge", 2.7f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.fixture);
    EXPECT_EQ(Found() != "none", c.found);
  }
}

TEST_F(LedgeSearch, ALedgeTouchingALadderIsIgnored) {
  Build(
      Ledge("Ledge", 2.2f) + "," +
      R"({"name": "Ladder", "layer": 20, "position": [0, 1.9, 0.97], "components": [{"type": "BoxCollider", "size": [3, 0.8, 0.06]}]})");
  EXPECT_FALSE(climbing->HasFoundLedge(hit, true));
  world.scene().Find("Ladder")->transform().SetPosition({0, 1.9f, 0.8f});
  EXPECT_TRUE(climbing->HasFoundLedge(hit, true)) << "15 cm away it is no longer in the way";
}

TEST_F(LedgeSearch, SomethingOnTheTopLeavesNoRoomToClimbUp) {
  Build(
      Ledge("Ledge", 2.2f) +
      R"(, {"name": "Crate", "layer": 0, "position": [0, 2.7, 1.5], "components": [{"type": "BoxCollider", "size": [3, 1, 1]}]})");
  ASSERT_EQ(Found(), "Ledge");
  EXPECT_FALSE(climbing->FreeAboveLedge());
}

TEST_F(LedgeSearch, ThePosturesProbesTurnWithTheCharacter) {
  // A wide ledge over a wall only 0.3 m wide: the feet, 0.25 m either side, find no wall under them.
  for (float yaw : {0.0f, 90.0f}) {
    SCOPED_TRACE(yaw);
    Build(
        Ledge("Ledge", 2.2f) +
        R"(, {"name": "Post", "layer": 14, "position": [0, 0.95, 1.5], "components": [{"type": "BoxCollider", "size": [0.3, 1.9, 1]}]})");
    if (yaw != 0) {
      // The same fixture turned a quarter: it faces the character along -x.
      for (const char* n : {"Ledge", "Post"}) {
        auto& t = world.scene().Find(n)->transform();
        const glm::vec3 p = t.position();
        t.SetPositionAndRotation({p.z, p.y, -p.x}, engine::math::AngleAxis(90, engine::math::kUp));
      }
      T().SetPositionAndRotation({0.3f, 0.7f, 0}, engine::math::AngleAxis(90, engine::math::kUp));
    }
    ASSERT_NE(Found(), "none");
    climbing->AbilityEnterFixedTime = -10;
    climbing->bWallOnFoot = true;
    climbing->WallOnFeet();
    EXPECT_FALSE(climbing->bWallOnFoot);
  }
}

}  // namespace
