// The character as a rewindable: a rewind plays it back with its system, animator and physics
// stood down, brings it back to life when the playback passes an ALIVE sample (through the
// object's CharacterReviver, or on its own without one), and gives the body back to physics.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/platform/Preferences.h"
#include "game/character/CharacterReviver.h"
#include "game/character/CharacterWorld.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/RewindButton.h"

namespace character_test {

using namespace Varnhal::ThirdPersonSystem;

// Stands in for the death handling: revives the way it will (state, system and animator back).
class CharacterReviverProbe : public engine::Component, public CharacterReviver {
 public:
  int revives = 0;
  void Revive() override {
    ++revives;
    auto* system = GetComponent<ThirdPersonSystem>();
    // The state is set here as well as the components, so the next ALIVE sample finds nothing to
    // change and does not revive a second time.
    system->m_CurrentRewindState = ERewindState::ALIVE;
    system->SetEnabled(true);
    system->m_Animator->SetEnabled(true);
  }
};
// Registration lets the scene text create the probe by its type name, as LoadWithController does.
ENGINE_REGISTER_COMPONENT(character_test::CharacterReviverProbe);

namespace {

// Adds a rewind controller to the character world. A test records some running or death, holds the
// rewind button for a chosen time, and compares the character with what it noted on the way.
class CharacterRewindTest : public CharacterWorld {
 protected:
  TimeRewindController* controller = nullptr;
  bool holding = false;
  testing_support::RewindButton rewindButton;

  void LoadWithController(bool reviver) {
    // The usage count and the preference are global and outlive a test, so both are set before the
    // controller exists.
    Globals::gRewindUsage = 0;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    Load("", glm::vec3(0.0f), reviver ? R"("components": [{"type": "CharacterReviverProbe"}])" : "");
    auto& o = world.scene().CreateObject("Rewind");
    controller = &o.AddComponent<TimeRewindController>();
    // Five seconds of timeline outlast the recordings made here, at most about 1.5 s. At speed 1,
    // a second of rewinding takes back about a second of play.
    controller->timelineLength = 5;
    controller->recordInterval = 0.05f;
    controller->rewindSpeed = 1;
    rewindButton.Attach(*controller);
    // The controller gets a frame to start before the event tells it that the game is running.
    world.Step();
    GlobalEvents::ExecuteEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED, nullptr, EventParam(EGameState::RUNNING));
  }
  // This hides the base class's Press(button), so a plain Press in these tests means the rewind
  // button.
  void Press() { rewindButton.Press(world); }
  void Release() { rewindButton.Release(world); }
  // What the death handling does to the character.
  void Die() {
    system->m_CurrentRewindState = ERewindState::DEAD;
    system->SetEnabled(false);
    system->m_Animator->SetEnabled(false);
  }
};

TEST_F(CharacterRewindTest, PlaysTheCharacterBackAndRevivesItWhenAnAliveSampleComesBack) {
  LoadWithController(true);
  auto* reviver = character->GetComponent<CharacterReviverProbe>();
  Stick(0, 1);
  StepSeconds(1.0);
  const float zAlive = Position().z;
  Stick(0, 0);
  Die();
  StepSeconds(0.5);
  const float zDead = Position().z;
  // States travel through the timeline as integers: 0 is DEAD and 1 is ALIVE.
  EXPECT_EQ(system->GetState(), 0);

  Press();
  ASSERT_TRUE(controller->mIsRewinding());
  EXPECT_FALSE(system->enabled());
  EXPECT_FALSE(system->m_Animator->enabled());
  // A kinematic body without gravity leaves the position to the playback; otherwise physics would
  // pull against the restored samples.
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->useGravity());
  EXPECT_EQ(reviver->revives, 0) << "the samples around the cursor are still DEAD ones";

  // About 1.0 s of running and 0.5 s of death lie behind the cursor, so 0.8 s back lands near 0.7
  // s into the run, short of both noted positions.
  StepSeconds(0.8);  // back past the death
  EXPECT_LT(Position().z, zAlive);
  EXPECT_LT(Position().z, zDead);
  EXPECT_EQ(reviver->revives, 1);
  EXPECT_EQ(system->m_CurrentRewindState, ERewindState::ALIVE);
  StepSeconds(0.2);
  EXPECT_EQ(reviver->revives, 1) << "restoring the same state again changes nothing";

  Release();
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_TRUE(system->enabled());
  EXPECT_TRUE(system->m_Animator->enabled());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity());
  Stick(0, 1);
  StepSeconds(0.5);
  EXPECT_EQ(ActiveName(), "FreeLocomotion");
  EXPECT_GT(HorizontalSpeed(), 1.0f) << "the character runs again";
}

TEST_F(CharacterRewindTest, WithoutAReviverTheSystemComesBackOnItsOwn) {
  LoadWithController(false);
  StepSeconds(0.5);
  Die();
  StepSeconds(0.3);
  Press();
  // Death lasted 0.3 s, so 0.6 s of rewinding ends among the ALIVE samples of the first half
  // second.
  StepSeconds(0.6);
  Release();
  EXPECT_EQ(system->m_CurrentRewindState, ERewindState::ALIVE);
  EXPECT_TRUE(system->enabled());
  EXPECT_TRUE(system->m_Animator->enabled());
}

TEST_F(CharacterRewindTest, RestoringDeadOnALivingCharacterOnlyRecordsIt) {
  Load("", glm::vec3(0.0f), R"("components": [{"type": "CharacterReviverProbe"}])");
  // The state is restored directly, with no controller in the world, so only the character's own
  // handling is seen.
  system->RestoreState(0);
  EXPECT_EQ(system->m_CurrentRewindState, ERewindState::DEAD);
  EXPECT_TRUE(system->enabled());
  EXPECT_TRUE(system->m_Animator->enabled());
  EXPECT_EQ(character->GetComponent<CharacterReviverProbe>()->revives, 0);
  // The step from DEAD to ALIVE is what calls the reviver, even though nothing had been switched
  // off.
  system->RestoreState(1);
  EXPECT_EQ(character->GetComponent<CharacterReviverProbe>()->revives, 1);
}

TEST_F(CharacterRewindTest, WhilePlayedBackNoAbilityMovesAndTheActiveOneStaysActive) {
  LoadWithController(true);
  Stick(0, 1);
  StepSeconds(1.0);
  Press();
  Stick(1, 0);  // input during the rewind is not acted on
  float z = Position().z;
  // Twenty steps take back 0.4 s of the one second recorded, so the playback does not reach its
  // beginning.
  for (int i = 0; i < 20; ++i) {
    Steps(1);
    EXPECT_EQ(ActiveName(), "FreeLocomotion");
    EXPECT_LE(Position().z, z + 1e-4f) << "played back along its path";
    EXPECT_NEAR(Position().x, 0.0f, 1e-3f) << "not turned by the stick";
    // Moving the mark each step checks that the character goes back from step to step, not just
    // that it ends up behind its start.
    z = Position().z;
  }
  Release();
}

}  // namespace
}  // namespace character_test
