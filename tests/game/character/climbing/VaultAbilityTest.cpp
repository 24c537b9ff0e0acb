// The short moves' own entry tests on small fixtures (layer 17), with the real character standing
// in front of them: the vault's thickness limit, the step up's ground, stick and room rules, the
// lower climb's room on top.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/character/CharacterWorld.h"
#include "game/character/climbing/LowerClimbAbility.h"
#include "game/character/climbing/StepUpAbility.h"
#include "game/character/climbing/VaultAbility.h"

namespace {

using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// A block on layer 17 whose face looks at the character along -z at z = 1.
std::string Block(float height, float depth, float x = 0) {
  return R"({"name": "Block", "layer": 17, "position": [)" + std::to_string(x) + ", " + std::to_string(height / 2) +
         ", " + std::to_string(1 + depth / 2) + R"(], "components": [{"type": "BoxCollider", "size": [3, )" +
         std::to_string(height) + ", " + std::to_string(depth) + "]}]}";
}

std::string Ceiling(float y) {
  return R"({"name": "Ceiling", "layer": 14, "position": [0, )" + std::to_string(y + 0.1f) +
         R"(, 2.6], "components": [{"type": "BoxCollider", "size": [3, 0.2, 3]}]})";
}

class ShortMoves : public character_test::CharacterWorld {};

TEST_F(ShortMoves, OnlyAnObstacleThatEndsWithinTheVaultThicknessIsVaulted) {
  struct Case {
    float depth;
    bool vaulted;
  } cases[] = {{0.2f, true}, {0.3f, true}, {0.35f, false}, {1.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    Load(Block(1.1f, c.depth), {0, 0, 0.2f});
    StepSeconds(0.2);
    auto* vault = Ability<VaultAbility>();
    EXPECT_EQ(vault->TryEnterAbility(), c.vaulted);
    if (c.vaulted) {
      EXPECT_NEAR(vault->topHit.point.y, 1.1f, 1e-3f);
    }
  }
}

TEST_F(ShortMoves, StepUpNeedsTheGroundAStickNotPulledBackAndRoomOnTheStep) {
  struct Case {
    const char* what;
    float stick;
    bool ceiling, steps;
  } cases[] = {
      {"standing before it", 0, false, true},
      {"pulling back a little", -0.05f, false, true},
      {"pulling back", -0.5f, false, false},
      {"a ceiling low over the step", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stick(0, c.stick);
    Load(Block(0.4f, 2) + (c.ceiling ? "," + Ceiling(1.2f) : ""), {0, 0, 0.6f});
    auto* step = Ability<StepUpAbility>();
    EXPECT_EQ(StepUntil([&] { return step->Active; }, 0.3), c.steps);
  }
  Stick(0, 0);
  // Falling past the step's face, it does not step up.
  Load(Block(0.4f, 2), {0, 0.3f, 0.6f});
  system->IsGrounded = false;  // as a fall past it would be
  EXPECT_FALSE(Ability<StepUpAbility>()->TryEnterAbility());
}

TEST_F(ShortMoves, TheLowerClimbNeedsRoomToStandOnTheTop) {
  for (bool ceiling : {false, true}) {
    SCOPED_TRACE(ceiling);
    Load(Block(1.0f, 2) + (ceiling ? "," + Ceiling(1.7f) : ""), {0, 0, 0.3f});
    StepSeconds(0.2);
    EXPECT_EQ(Ability<LowerClimbAbility>()->TryEnterAbility(), !ceiling);
  }
}

}  // namespace
