// The moves gym played headless with the scripts tests/scenarios/gym_*.json: each move is done as
// a player does it (real physics, the camera rig, the touch layer), and the abilities the
// character goes through and where it ends up are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/InputTestWorld.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/Strafe.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/Globals.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
namespace math = engine::math;

// Plays one gym script per test. Load() has to come first, as it starts the script, loads the
// scene and finds the character; Play() then steps the frames, lets the test sample the character
// after each one, and returns the order of abilities for comparison. The small getters read the
// live character, so inside the callback they give the current frame and after Play() the final
// state.
class MovesGymScenarioTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  // Null until Load() has run, and the helpers below use it unchecked. It points into the loaded
  // scene, which owns the component.
  ThirdPersonSystem* system = nullptr;

  // The preference and the touch switch are global and would outlive the test. Resetting them here
  // also covers a test that an ASSERT ends early.
  ~MovesGymScenarioTest() override {
    engine::Preferences::DeleteKey("CAMERA_RECENTER");
    MobileInputController::SetTouchControlsEnabled(false);
  }

  void Load(const std::string& script) {
    Globals::s_LevelOverviewDone = true;  // --skip-overview
    // The routes are steered relative to a camera that stays where the player put it.
    engine::Preferences::SetInt("CAMERA_RECENTER", 0);
    // The script is set before the scene loads, so the first frame of the scene already has its
    // input.
    world.input->Play(engine::InputScript::Load(std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + script,
                                                engine::Input::map()));
    world.LoadScene("moves_gym");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
  }
  // "none" stands for a frame without an active ability; Play() leaves it out of its list.
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  // In degrees, with 0 facing +z and 270 facing left, towards -x. Compare it through DeltaAngle,
  // which handles the wrap: 359.5 and 0 are half a degree apart.
  float Yaw() const { return system->transform().eulerAngles().y; }
  // The length of the whole velocity, so rising and falling count as well as running.
  float Speed() const { return glm::length(system->m_Rigidbody->velocity()); }
  float CapsuleHeight() const { return system->m_Capsule->height(); }

  // Plays `seconds`, calling `each` after every frame, and returns the abilities gone through.
  std::vector<std::string> Play(double seconds, const std::function<void()>& each = {}) {
    std::vector<std::string> seen;
    // Sixty frames make a second, so 2.5 seconds are 150 steps; a fraction of a frame is cut off.
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      world.Step();
      const std::string a = Active();
      // Only changes are recorded. The frames A, A, none, A, B give just A, B, so a short pause
      // within one ability does not show up as a second use of it.
      if (a != "none" && (seen.empty() || seen.back() != a)) seen.push_back(a);
      // An empty std::function throws when called, hence the test for tests that pass no callback.
      if (each) each();
    }
    return seen;
  }
};

TEST_F(MovesGymScenarioTest, RollTurnsToTheStickLowAndRollsOnOnlyWhenTheStickIsDeflected) {
  Load("gym_roll.json");
  bool turned = false;
  // The starting values lie far outside the expected ones, so if no roll happens the checks on
  // height and speed fail instead of passing unnoticed.
  float lowest = 10, fastest = 0;
  const auto seen = Play(4.0, [&] {
    if (Active() != "RollAbility") return;
    // One frame within a degree of 270 is enough, as the character may still be turning when the
    // roll begins.
    turned |= std::fabs(math::DeltaAngle(Yaw(), 270.0f)) < 1.0f;
    lowest = std::min(lowest, CapsuleHeight());
    fastest = std::max(fastest, Speed());
  });
  // The whole order is compared, so a second roll would lengthen the list and fail.
  const std::vector<std::string> expected = {"FreeLocomotion", "RollAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected) << "the second press, with the stick centred, rolls not";
  EXPECT_TRUE(turned) << "the roll faces the stick (left)";
  EXPECT_NEAR(lowest, 1.0f, 1e-3f);
  EXPECT_NEAR(fastest, 6.0f, 0.1f);
  EXPECT_LT(Position().x, -3.5f) << "rolled a good way to the left";
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-3f) << "standing again";
}

TEST_F(MovesGymScenarioTest, TheTouchLayersRollButtonRollsTowardTheTouchStick) {
  // Switched on before Load(), so the scene comes up with the touch controls already enabled.
  MobileInputController::SetTouchControlsEnabled(true);
  Load("gym_touch_roll.json");
  bool turned = false;
  const auto seen = Play(2.5, [&] {
    if (Active() == "RollAbility") turned |= std::fabs(math::DeltaAngle(Yaw(), 270.0f)) < 1.0f;
  });
  // Guards the index below, which would read past the end if no second ability had begun.
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[1], "RollAbility");
  EXPECT_TRUE(turned);
  EXPECT_LT(Position().x, -3.0f);
}

TEST_F(MovesGymScenarioTest, StrafingKeepsFacingTheCameraAndSidestepsUntilTheAimIsLetGo) {
  Load("gym_strafe.json");
  float worstFacing = 0;
  const auto seen = Play(4.0, [&] {
    // Keeps the largest deviation over all strafing frames, so one frame looking away is enough to
    // fail. The order checked below proves that there were such frames.
    if (Active() == "Strafe") worstFacing = std::max(worstFacing, std::fabs(math::DeltaAngle(Yaw(), 0.0f)));
  });
  const std::vector<std::string> expected = {"FreeLocomotion", "Strafe", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  EXPECT_LT(worstFacing, 2.0f) << "facing the camera's way (+z) whichever way the stick goes";
  EXPECT_TRUE(system->GetComponent<Strafe>()->m_Camera) << "the head has the rig's camera to look along";
  EXPECT_GT(Position().x, 1.5f) << "stepped right";
  EXPECT_LT(Position().z, -1.0f) << "and back";
}

TEST_F(MovesGymScenarioTest, UnderTheSlabTheCharacterCrouchesByItselfAndStandsOnlyOnceOutFromUnderIt) {
  Load("gym_crouch.json");
  float lowest = 10;
  bool standingUnderTheSlab = false;
  const auto seen = Play(8.0, [&] {
    const glm::vec3 p = Position();
    // The area under the slab: x from 3.3 to 6.7 and z from 8 to 11.
    const bool under = std::fabs(p.x - 5.0f) < 1.7f && p.z > 8.0f && p.z < 11.0f;
    if (under) {
      lowest = std::min(lowest, CapsuleHeight());
      // Any ability but the crouch counts as standing here, and one such frame is remembered to
      // the end.
      standingUnderTheSlab |= Active() != "CrouchAbility";
    }
  });
  const std::vector<std::string> expected = {"FreeLocomotion", "CrouchAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(standingUnderTheSlab) << "the press under the slab did not stand it up";
  // This also proves that the character went under the slab, since without a frame there the value
  // would still be 10.
  EXPECT_NEAR(lowest, 1.0f, 1e-3f);
  EXPECT_GT(Position().z, 11.5f) << "through and out";
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-3f);
}

TEST_F(MovesGymScenarioTest, TheTunnelTakesTheCharacterDownOnAllFoursAndItStandsUpBeyond) {
  Load("gym_crawl.json");
  float lowest = 10;
  // Sampled in every frame, whatever the ability, so 0.5 is the lowest the capsule gets on the
  // whole route.
  const auto seen = Play(17.0, [&] { lowest = std::min(lowest, CapsuleHeight()); });
  const std::vector<std::string> expected = {"FreeLocomotion", "CrouchAbility", "CrawlAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  EXPECT_NEAR(lowest, 0.5f, 1e-3f);
  EXPECT_GT(Position().z, 12.0f) << "through the tunnel, whose far end is at z = 12";
  // Back at the gym's floor height of 30, neither sunk in nor left hanging.
  EXPECT_NEAR(Position().y, 30.0f, 0.02f);
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-3f);
}

TEST_F(MovesGymScenarioTest, TheSlideRampIsSlidDownAtThreeMetresASecondAtMost) {
  Load("gym_slide.json");
  float fastest = 0, lowest = 10;
  const auto seen = Play(9.0, [&] {
    if (Active() != "SlideAbility") return;
    fastest = std::max(fastest, Speed());
    lowest = std::min(lowest, CapsuleHeight());
  });
  const std::vector<std::string> expected = {"FreeLocomotion", "SlideAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  // Together with the next check this holds the top speed between 2.9 and 3.001: the limit must be
  // kept, and it must also be reached.
  EXPECT_LE(fastest, 3.0f + 1e-3f);
  EXPECT_GT(fastest, 2.9f) << "the slope takes it to the limit";
  EXPECT_NEAR(lowest, 0.5f, 1e-3f);
  EXPECT_GT(Position().z, 18.5f) << "at the foot of the ramp";
  EXPECT_NEAR(Position().y, 30.0f, 0.02f);
  EXPECT_NEAR(CapsuleHeight(), 1.8f, 1e-3f);
}

TEST_F(MovesGymScenarioTest, TheCopiedClimbingStationsWorkTheLadderUpOntoThePlatform) {
  Load("gym_ladder.json");
  // Moves the character away from where the scene put it. This has to follow Load(), which finds
  // the character, and come before the first frame is played.
  system->transform().SetPosition({8.0f, 30.0f, 24.0f});  // in front of the ladder, 0.9 m off it
  const auto seen = Play(9.0);
  // The ladder is entered through ClimbJump, so that ability belongs in the order.
  const std::vector<std::string> expected = {"FreeLocomotion", "ClimbJump", "LadderAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  // Three metres above the starting height of 30.
  EXPECT_NEAR(Position().y, 33.0f, 0.02f) << "on the platform";
  EXPECT_GT(Position().z, 25.1f) << "past the ladder's top";
  EXPECT_TRUE(system->IsGrounded);
}

}  // namespace
