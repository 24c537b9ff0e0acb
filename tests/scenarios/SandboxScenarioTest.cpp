// The character's test ground played headless: tests/scenarios/run_and_jump.json runs, jumps on
// the flat, climbs the 30 degree slope and jumps off the plateau; a rewind plays the character
// and the platforms back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/InputTestWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/FallAbility.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;

// Each test has a fresh world. `system` is null until Load has run, so Active and Position may be
// called only after it.
class SandboxScenarioTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  int deathImpacts = 0;

  // The script starts playing before the scene is loaded, so its input is there from the first
  // frame stepped; without a script the test drives the axes itself. The listener is added last,
  // because a new scene's bus starts empty.
  void Load(const std::string& script = "") {
    Globals::s_LevelOverviewDone = true;  // --skip-overview
    if (!script.empty())
      world.input->Play(engine::InputScript::Load(std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + script,
                                                  engine::Input::map()));
    world.LoadScene("sandbox");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    GlobalEvents::AddEvent(EventsRegister::EVENT_DEATH_IMPACT,
                           [this](engine::SceneObject*, const EventParam&) { ++deathImpacts; });
  }
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
};

TEST_F(SandboxScenarioTest, RunAndJumpGoesThroughTheLocomotionAbilitiesAndLandsHardOffThePlateau) {
  // The route is steered relative to a camera that stays where the player put it.
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  Load("run_and_jump.json");
  std::vector<std::string> seen;
  bool hardLanding = false;
  float highest = 0;
  for (int i = 0; i < 15 * 60; ++i) {
    world.Step();
    const std::string a = Active();
    if (a != "none" && (seen.empty() || seen.back() != a)) seen.push_back(a);
    highest = std::max(highest, Position().y);
    if (auto* fall = system->GetComponent<FallAbility>();
        fall->Active && fall->m_CurrentStatePlaying == "Air.Hard Landing")
      hardLanding = true;
  }
  const std::vector<std::string> expected = {"FreeLocomotion", "JumpAbility", "FreeLocomotion",
                                             "JumpAbility",    "FallAbility", "FreeLocomotion"};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(hardLanding);
  EXPECT_GT(highest, 38.0f + 1.2f) << "up on the plateau and a jump above it";
  EXPECT_EQ(deathImpacts, 0);
  EXPECT_TRUE(system->IsGrounded);
  EXPECT_NEAR(Position().y, 30.0f, 0.02f);
  engine::Preferences::DeleteKey("CAMERA_RECENTER");
}

TEST_F(SandboxScenarioTest, ARewindPlaysTheCharacterAndThePlatformsBack) {
  engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  Globals::gRewindUsage = 0;
  Load();
  auto& platform = world.scene().Find("Moving Platform")->transform();
  auto& turntable = world.scene().Find("Rotating Platform")->transform();
  world.StepSeconds(0.5);
  // The moment the rewind should return to: the 2 seconds of running that follow are what it
  // undoes.
  const glm::vec3 platformThen = platform.position();
  const float turnThen = turntable.eulerAngles().y;
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(2.0);
  world.input->SetAxis("Vertical", 0);
  const glm::vec3 ranTo = Position();
  // Stops here if the character hardly ran, since the check for z below 1 after the rewind would
  // then pass without any rewind.
  ASSERT_GT(ranTo.z, 5.0f);

  world.input->KeyDown("T");
  // 1.33 seconds is 80 frames, which at that speed undo the 120 frames of the run.
  world.StepSeconds(2.0 / 1.5);  // the sandbox rewinds at one and a half times the speed of play
  EXPECT_TRUE(Globals::s_Rewinding);
  EXPECT_LT(Position().z, 1.0f) << "back near where it stood";
  EXPECT_LT(glm::length(platform.position() - platformThen), 0.3f);
  EXPECT_LT(std::fabs(engine::math::DeltaAngle(turntable.eulerAngles().y, turnThen)), 4.0f);
  world.input->KeyUp("T");
  world.Step(2);
  EXPECT_FALSE(Globals::s_Rewinding);
  EXPECT_TRUE(system->enabled());

  // Time runs forward again from there: the platform moves on, the character stands and can run.
  const glm::vec3 platformAfter = platform.position();
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(1.0);
  // A platform left frozen by the rewind would pass the earlier checks and fail here.
  EXPECT_GT(glm::length(platform.position() - platformAfter), 0.1f);
  EXPECT_EQ(Active(), "FreeLocomotion");
  EXPECT_GT(Position().z, 1.5f);
  EXPECT_TRUE(world.scene().Find("Moving Platform")->GetComponent<engine::Rigidbody>()->isKinematic());
}

TEST_F(SandboxScenarioTest, TheRestartKeyPutsTheCharacterBackAtTheStartOfAFreshScene) {
  Load();
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(1.0);
  world.input->SetAxis("Vertical", 0);
  ASSERT_GT(Position().z, 2.0f);
  // Renames the ground of the running scene, so that finding a "Ground" later shows that a new
  // scene took its place.
  world.scene().Find("Ground")->SetName("Marked");
  world.input->Press("Reload");
  world.Step(3);
  EXPECT_NE(world.scene().Find("Ground"), nullptr) << "the level was loaded again";
  // The reload replaced the player, so the pointer from Load is stale and must be fetched again
  // before Position is used.
  system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
  EXPECT_LT(glm::length(Position() - glm::vec3(0, 30, 0)), 0.02f);
}

// With the recentring on (the default), a run toward the camera or across it goes straight: the
// camera backs away or pans, and never swings round behind the runner (which would turn the way
// the keys steer, round and round); a run away from it at a slant brings it round behind.
TEST_F(SandboxScenarioTest, WithRecentringOnARunTowardOrAcrossTheCameraKeepsItsLine) {
  engine::Preferences::DeleteKey("CAMERA_RECENTER");
  struct Case {
    const char* what;
    std::vector<const char*> keys;
  } cases[] = {{"S", {"S"}}, {"A", {"A"}}, {"D", {"D"}}, {"S and D", {"S", "D"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    world.StepSeconds(0.5);
    for (const char* k : c.keys) world.input->KeyDown(k);
    world.StepSeconds(0.5);  // turned about and up to speed
    glm::vec3 last = Position();
    const glm::vec3 from = last;
    float path = 0;
    for (int i = 0; i < 4 * 60; ++i) {
      world.Step();
      path += glm::length(glm::vec2(Position().x - last.x, Position().z - last.z));
      last = Position();
    }
    for (const char* k : c.keys) world.input->KeyUp(k);
    const float straight = glm::length(glm::vec2(last.x - from.x, last.z - from.z));
    EXPECT_GT(path, 12.0f) << "it ran";
    EXPECT_GT(straight, 0.98f * path) << "in a straight line";
  }
  // A stick held a little off straight ahead: the camera comes round behind the runner.
  Load();
  auto* orbit = world.scene().FindObjectOfType<engine::FreeLookCamera>();
  const float heading = orbit->m_XAxis.Value;
  world.input->SetAxis("Horizontal", 0.25f);
  world.input->SetAxis("Vertical", 1.0f);
  world.StepSeconds(3.0);
  EXPECT_GT(std::fabs(engine::math::DeltaAngle(heading, orbit->m_XAxis.Value)), 10.0f);
}

}  // namespace
