// The climbing moves gym played headless with real physics: the vault over the thin wall, the
// step up, the lower climb onto the box, the drop from the floor edge to a hang, the ladder up to
// the platform, and the wall climb pulled over the top.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputAction.h"
#include "engine/input/Input.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/Globals.h"
#include "support/InputTestWorld.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

class ClimbMovesGymTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  std::vector<std::string> sequence;  // the abilities in the order they became active

  void TearDown() override { MobileInputController::SetTouchControlsEnabled(false); }

  void Load(const glm::vec3& start, float yaw = 0.0f) {
    Globals::s_LevelOverviewDone = true;
    world.LoadScene("climb_moves_gym");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    system->transform().SetPosition(start);
    system->transform().SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    world.StepSeconds(0.3);
    sequence.clear();
  }
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  // Steps, noting every ability that becomes active, until `done` or `seconds` have passed.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    return world.StepUntil(
        [&] {
          const std::string a = Active();
          if (sequence.empty() || sequence.back() != a) sequence.push_back(a);
          return done();
        },
        seconds);
  }
  void Run(double seconds) {
    StepUntil([] { return false; }, seconds);
  }
  void Tap(const std::string& button) {
    world.input->Press(button);
    world.Step();
    world.input->Release(button);
  }
  bool Saw(const std::string& ability) const {
    for (const std::string& s : sequence)
      if (s == ability) return true;
    return false;
  }
  std::string Sequence() const {
    std::string out;
    for (const std::string& s : sequence) out += s + " ";
    return out;
  }
};

// The three short moves, each from a run or a walk at its obstacle: the move plays, ends with its
// animation, and the character stands where the geometry says.
TEST_F(ClimbMovesGymTest, TheShortMovesCarryTheCharacterOverOrOntoTheirObstacles) {
  struct Case {
    const char* ability;
    float x, startZ, walk;
    bool jump;
    float endY, minZ, maxZ;  // standing here afterwards
  } cases[] = {
      // Over the 0.2 m wall (z = 3.9 to 4.1): landing a metre beyond it.
      {"VaultAbility", 0, 1.5f, 1.0f, true, 0.0f, 4.6f, 99.0f},
      // Walking at the 0.4 m step (edge at z = 3): on it, past the edge.
      {"StepUpAbility", 10, 1.5f, 0.5f, false, 0.4f, 3.2f, 5.0f},
      // Standing before the 1 m box (edge at z = 3), jump: on top, past the edge.
      {"LowerClimbAbility", 20, 2.3f, 0.0f, true, 1.0f, 3.2f, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ability);
    Load({c.x, 0, c.startZ});
    world.input->SetAxis("Vertical", c.walk);
    Run(0.4);
    if (c.jump) Tap("Jump");
    ASSERT_TRUE(StepUntil([&] { return Active() == c.ability; }, 1.5)) << Sequence();
    const ThirdPersonAbility* move = system->ActiveAbility();
    world.input->SetAxis("Vertical", 0);
    ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 2.5)) << Sequence();
    EXPECT_FALSE(move->Active);
    Run(0.3);
    EXPECT_TRUE(system->IsGrounded);
    EXPECT_NEAR(Position().y, c.endY, 0.02f);
    EXPECT_GT(Position().z, c.minZ);
    EXPECT_LT(Position().z, c.maxZ);
    EXPECT_NEAR(Position().x, c.x, 0.05f) << "straight over";
    EXPECT_TRUE(system->m_Capsule->enabled()) << "the capsule is back";
    EXPECT_TRUE(system->m_Rigidbody->useGravity());
  }
}

TEST_F(ClimbMovesGymTest, DropOnTheFloorEdgeLowersTheCharacterToHangBelowIt) {
  // By the C key and by the touch layer's DROP button.
  for (bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "touch" : "key");
    MobileInputController::SetTouchControlsEnabled(touch);  // off again in TearDown
    // On the platform, 0.45 m from its edge (z = 3), facing 20 degrees off it: the drop turns square to it.
    Load({29, 3.0f, 3.45f}, 200);
    if (touch) {
      engine::InputAction tap;
      tap.kind = engine::InputAction::Kind::Tap;
      tap.name = "Drop";
      world.input->Apply(tap);
    } else {
      Tap("Drop");
    }
    ASSERT_TRUE(StepUntil([&] { return Active() == "DropToClimbAbility"; }, 0.5)) << Sequence();
    EXPECT_NEAR(Position().z, 3.2f, 0.02f) << "set 0.2 m back from the edge";
    const glm::vec3 f = system->transform().forward();
    EXPECT_NEAR(f.z, -1.0f, 1e-3f) << "turned to face out over the edge";
    EXPECT_NEAR(glm::length(system->transform().rotation()), 1.0f, 1e-5f);
    ASSERT_TRUE(StepUntil([&] { return Active() == "ClimbingAbility"; }, 2.5)) << Sequence();
    Run(0.6);
    EXPECT_EQ(Active(), "ClimbingAbility");
    auto* climbing = system->GetComponent<ClimbingAbility>();
    ASSERT_NE(climbing->CurrentLedgeTransform(), nullptr);
    EXPECT_EQ(climbing->CurrentLedgeTransform()->object().name(), "Drop Edge");
    EXPECT_NEAR(Position().y, 3.0f - 1.5f, 0.02f) << "hanging at the hang offset";
    EXPECT_NEAR(Position().z, 3.0f - 0.3f, 0.02f);
    EXPECT_NEAR(system->transform().forward().z, 1.0f, 0.01f) << "facing the wall";
    EXPECT_TRUE(system->m_Capsule->enabled());
  }
}

TEST_F(ClimbMovesGymTest, TheLadderIsClimbedFromTheFloorUpAndOffOntoThePlatform) {
  Load({35, 0, 2.0f});
  world.input->SetAxis("Vertical", 0.4f);
  Run(0.3);
  Tap("Jump");
  world.input->SetAxis("Vertical", 1);
  auto* ladder = system->GetComponent<LadderAbility>();
  ASSERT_TRUE(StepUntil([&] { return ladder->Active; }, 1.0)) << Sequence();
  Run(0.3);
  EXPECT_NEAR(Position().z, 2.9f - ladder->m_OffsetFromLadder, 0.01f) << "held in front of the ladder";
  EXPECT_NEAR(Position().x, 35.0f, 0.01f) << "centred on it";
  float y = Position().y;
  Run(0.5);
  EXPECT_GT(Position().y - y, 0.3f) << "climbing up";
  ASSERT_TRUE(StepUntil([&] { return ladder->m_CurrentStatePlaying == ladder->m_ClimbUp; }, 4.0)) << Sequence();
  EXPECT_EQ(ladder->CurrentCastResult, LadderAbility::LadderCastResult::Bottom) << "at its upper end";
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0)) << Sequence();
  world.input->SetAxis("Vertical", 0);
  Run(0.3);
  EXPECT_NEAR(Position().y, 3.0f, 0.02f) << "on the platform";
  EXPECT_GT(Position().z, 3.1f);
  EXPECT_TRUE(system->IsGrounded);
}

TEST_F(ClimbMovesGymTest, OnTheLadderDownToTheFloorAndPullingDownStepsOff) {
  Load({35, 0, 2.0f});
  world.input->SetAxis("Vertical", 0.4f);
  Run(0.3);
  Tap("Jump");
  world.input->SetAxis("Vertical", 1);
  auto* ladder = system->GetComponent<LadderAbility>();
  ASSERT_TRUE(StepUntil([&] { return ladder->Active; }, 1.0)) << Sequence();
  Run(1.0);
  world.input->SetAxis("Vertical", -1);
  ASSERT_TRUE(StepUntil([&] { return !ladder->Active; }, 4.0)) << Sequence();
  EXPECT_TRUE(system->IsGrounded) << "it lets go at the floor";
  EXPECT_LT(Position().y, 0.4f);
  EXPECT_TRUE(system->m_Rigidbody->useGravity());
  world.input->SetAxis("Vertical", 0);
  Run(0.5);
  EXPECT_EQ(Active(), "FreeLocomotion");
  EXPECT_NEAR(Position().y, 0.0f, 0.02f);
}

TEST_F(ClimbMovesGymTest, TheWallIsClimbedFromAJumpAndPulledOverOntoItsTop) {
  Load({46, 0, 1.5f});
  world.input->SetAxis("Vertical", 1);
  Run(0.3);
  Tap("Jump");
  auto* wall = system->GetComponent<WallClimb>();
  ASSERT_TRUE(StepUntil([&] { return wall->Active; }, 1.0)) << Sequence();
  Run(0.3);
  EXPECT_FALSE(system->IsSequencePlaying) << "the glide is over";
  EXPECT_NEAR(Position().z, 4.0f - wall->m_HorizontalOfssetFromWall, 0.01f);
  EXPECT_NEAR(system->transform().forward().z, 1.0f, 0.01f) << "facing the wall";
  const float y = Position().y;
  Run(0.6);
  EXPECT_GT(Position().y - y, 0.2f) << "climbing up";
  ASSERT_TRUE(StepUntil([&] { return wall->m_CurrentStatePlaying == wall->m_ClimbUpState; }, 5.0)) << Sequence();
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0)) << Sequence();
  world.input->SetAxis("Vertical", 0);
  Run(0.3);
  EXPECT_NEAR(Position().y, 4.0f, 0.03f) << "on the top";
  EXPECT_GT(Position().z, 4.2f);
  EXPECT_TRUE(system->IsGrounded);
  EXPECT_EQ(Sequence().find("FallAbility"), std::string::npos) << Sequence();
}

// Jump with the stick sideways leaves the ladder or the wall by the climb jump's side hop, and
// what was just left is not taken again during that jump.
TEST_F(ClimbMovesGymTest, SideHopsOffTheLadderAndTheWallAreTheClimbJumps) {
  struct Case {
    const char* ability;
    glm::vec3 start;  // a jump from here gets on
  } cases[] = {{"LadderAbility", {35, 0, 2.0f}}, {"WallClimb", {46, 0, 1.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ability);
    Load(c.start);
    world.input->SetAxis("Vertical", 1);
    Run(0.3);
    Tap("Jump");
    ASSERT_TRUE(StepUntil([&] { return Active() == c.ability; }, 1.5)) << Sequence();
    Run(1.0);
    world.input->SetAxis("Vertical", 0);
    Run(0.7);  // the climbing cycle comes to rest
    world.input->SetAxis("Horizontal", 1);
    Run(0.05);
    Tap("Jump");
    auto* jump = system->GetComponent<ClimbJump>();
    ASSERT_TRUE(StepUntil([&] { return jump->Active; }, 1.5)) << Sequence();
    world.input->SetAxis("Horizontal", 0);
    EXPECT_EQ(jump->JumpType(), ClimbJumpType::Right);
    EXPECT_GT(system->m_Rigidbody->velocity().x, 2.0f) << "off to the right";
    EXPECT_TRUE(system->m_Rigidbody->useGravity());
    EXPECT_TRUE(system->m_Capsule->enabled());
    sequence.clear();
    StepUntil([&] { return !jump->Active; }, 2.0);
    EXPECT_FALSE(Saw(c.ability)) << "not taken again during the hop: " << Sequence();
  }
}

// A rewind while climbing the ladder or the wall plays the climb back down; held up, the climb
// goes on from there to the top.
TEST_F(ClimbMovesGymTest, ARewindOnTheLadderOrTheWallPlaysTheClimbBackAndItGoesOn) {
  engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  struct Case {
    const char* ability;
    glm::vec3 start;
    float top;
  } cases[] = {{"LadderAbility", {35, 0, 2.0f}, 3.0f}, {"WallClimb", {46, 0, 1.5f}, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ability);
    Globals::gRewindUsage = 0;
    Load(c.start);
    world.input->SetAxis("Vertical", 1);
    Run(0.3);
    Tap("Jump");
    ASSERT_TRUE(StepUntil([&] { return Active() == c.ability; }, 1.5)) << Sequence();
    Run(1.2);
    const float high = Position().y;
    world.input->KeyDown("T");
    world.StepSeconds(0.5);
    EXPECT_TRUE(Globals::s_Rewinding);
    EXPECT_LT(Position().y, high - 0.3f) << "played back down";
    world.input->KeyUp("T");
    world.Step();
    EXPECT_FALSE(Globals::s_Rewinding);
    ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion" && Position().y > c.top - 0.1f; }, 8.0))
        << Sequence() << " at " << Position().y;
    world.input->SetAxis("Vertical", 0);
    Run(0.3);
    EXPECT_NEAR(Position().y, c.top, 0.03f);
    EXPECT_TRUE(system->m_Capsule->enabled());
  }
  engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 0);
}

}  // namespace
