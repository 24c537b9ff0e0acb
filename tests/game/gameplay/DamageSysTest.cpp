// The character's death road on the real character: a death volume makes it a ragdoll and declares
// the player dead three seconds later; a rewind within those seconds revives it and nothing is
// declared; hurts count, flash the figure and stop once it is dead or while a rewind plays back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Ragdoll.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/CharacterWorld.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/gameplay/DamageSys.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/RewindButton.h"

namespace character_test {
namespace {

using namespace Varnhal::ThirdPersonSystem;

// A death volume 3 m ahead of the character, a damage slab beside it and a rewind controller.
class DamageSysTest : public CharacterWorld {
 protected:
  // Both pointers are null until LoadLab has found the objects in the loaded scene, so each test
  // calls it before anything else.
  DamageSys* damage = nullptr;
  TimeRewindController* controller = nullptr;
  testing_support::RewindButton rewindButton;
  std::vector<double> declared;  // game times of PLAYER_IS_DEAD

  // The counters are globals and are zeroed because the tests compare gDamages with exact values.
  // The rewind preference is set before the scene loads. The listener for the death and the rewind
  // button are in place before the switch to RUNNING is announced, so no declaration made during
  // play is missed.
  void LoadLab() {
    harmless = false;
    Globals::gRewindUsage = 0;
    Globals::gDamages = 0;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    // The pit's box is 1 m deep around z = 3, so it reaches from z = 2.5 to 3.5 and a run straight
    // ahead along +z meets its near face first.
    Load(R"({"name": "Pit", "position": [0, 1, 3],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 1]},
                            {"type": "DeathImpact", "m_ImpulseDirection": [0, 5, -2]}]},
            {"name": "Rewind", "components": [{"type": "TimeRewindController", "timelineLength": 6,
                                                "recordInterval": 0.05, "rewindSpeed": 1}]})",
         glm::vec3(0.0f), R"("overrides": {"character": {"components": {"fall": {"m_WaterLevel": -10}}}})");
    damage = character->GetComponent<DamageSys>();
    controller = world.scene().FindObjectOfType<TimeRewindController>();
    rewindButton.Attach(*controller);
    GlobalEvents::AddEvent(EventsRegister::PLAYER_IS_DEAD, [this](engine::SceneObject*, const EventParam&) {
      declared.push_back(engine::Time::time());
    });
    GlobalEvents::ExecuteEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED, nullptr, EventParam(EGameState::RUNNING));
    world.Step();
  }
  // Runs into the pit; returns the game time of the death.
  double RunIntoThePit() {
    // The stick is let go once the character is dead, so no input is held during what follows. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failure the caller still goes on, with the time at which the wait gave up.
    Stick(0, 1);
    EXPECT_TRUE(StepUntil([&] { return damage->dead(); }, 3.0)) << "the character reaches the death volume";
    Stick(0, 0);
    return engine::Time::time();
  }
  // Asks for both the active flag and a body that physics may move, since a kinematic body would
  // hang in place. Only the first body is looked at, so the ragdoll must have at least one.
  bool BonesFall() const {
    auto* ragdoll = character->GetComponent<engine::Ragdoll>();
    return ragdoll->ragdollActive() && !ragdoll->bodies().front()->isKinematic();
  }
  engine::Material& FigureMaterial() const { return *damage->m_PlayerRenderer->sharedMaterial(); }
};

TEST_F(DamageSysTest, ADeathVolumeGivesTheRagdollAndDeclaresThePlayerDeadThreeSecondsLaterOnce) {
  LoadLab();
  ASSERT_GT(damage->ragdollRigidbodies.size(), 10u) << "the character's body and the figure's bones";
  EXPECT_EQ(damage->ragdollRigidbodies[0].get(), body);
  const double died = RunIntoThePit();
  EXPECT_EQ(system->m_CurrentRewindState, ERewindState::DEAD);
  EXPECT_FALSE(system->enabled());
  EXPECT_FALSE(system->m_Animator->enabled());
  EXPECT_TRUE(BonesFall());
  EXPECT_TRUE(capsule->material().none) << "the dead body has no grip of its own";
  const glm::vec3 launched = body->velocity();
  EXPECT_NEAR(launched.y, 5.0f, 1.0f) << "launched at (0, 5, -2)";
  EXPECT_LT(launched.z, 0.0f);

  // The fall ability or another volume reporting the same death changes nothing.
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT, nullptr, EventParam(glm::vec3(0.0f)));
  // Gathered over every step, so an ability that was active for a single step is still caught.
  bool tookOnAnAbility = false;
  // These steps end just short of the three seconds, which is why nothing is declared yet; the 1.5
  // s after them carry the clock past the end. The repeated death report above must not start a
  // countdown of its own, or there would be two declarations.
  for (int i = 0; i < 145; ++i) {
    Steps(1);
    tookOnAnAbility |= ActiveName() != "none";
  }
  EXPECT_FALSE(tookOnAnAbility) << "launched into the air, the dead character takes on no fall";
  EXPECT_TRUE(declared.empty());
  StepSeconds(1.5);
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_NEAR(declared[0] - died, 3.0, 0.05);
  EXPECT_EQ(damage->declaredDeaths(), 1);
}

TEST_F(DamageSysTest, RewindingWithinTheThreeSecondsRevivesAndNothingIsDeclared) {
  LoadLab();
  // Taken by value before the death, because dying swaps the capsule's material for one without
  // grip and the revival must bring back exactly this one.
  const engine::PhysicsMaterial alive = capsule->material();
  RunIntoThePit();
  StepSeconds(1.0);
  rewindButton.Press(world);
  // Playback runs at speed 1, so undoing the one second since the death takes about one second of
  // holding the button; 1.5 s leaves room for that.
  ASSERT_TRUE(StepUntil([&] { return !damage->dead(); }, 1.5)) << "back past the death";
  EXPECT_TRUE(body->isKinematic()) << "still placed by the playback";
  StepSeconds(0.2);
  rewindButton.Release(world);
  EXPECT_FALSE(damage->dead());
  EXPECT_EQ(system->m_CurrentRewindState, ERewindState::ALIVE);
  EXPECT_TRUE(system->enabled());
  EXPECT_TRUE(system->m_Animator->enabled());
  EXPECT_FALSE(character->GetComponent<engine::Ragdoll>()->ragdollActive());
  EXPECT_EQ(capsule->material(), alive) << "the capsule's material comes back with the life";
  // Longer than the whole countdown, so one left over from the undone death would have ended and
  // declared by now.
  StepSeconds(4.0);
  EXPECT_TRUE(declared.empty());

  // Dying again: the first countdown does not declare it early, the second one declares it once.
  const double second = RunIntoThePit();
  StepSeconds(4.0);
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_NEAR(declared[0] - second, 3.0, 0.05);
}

// The rewind starts 2.8 s after the death, so the countdown ends about 0.2 s into it. Half a
// second at speed 1 leads back only to about 2.3 s after the death, so the character is still dead
// on release. The declaration then comes at about 3.3 s, hence the bound of 3.2 instead of 3.0.
TEST_F(DamageSysTest, ACountdownEndingMidRewindWaitsForTheRewindToEnd) {
  LoadLab();
  const double died = RunIntoThePit();
  StepSeconds(2.8);
  rewindButton.Press(world);
  StepSeconds(0.5);  // the three seconds pass during the rewind, which has not reached the death
  EXPECT_TRUE(declared.empty());
  rewindButton.Release(world);
  StepSeconds(0.1);
  ASSERT_EQ(declared.size(), 1u) << "still dead once the rewind is over";
  EXPECT_GT(declared[0] - died, 3.2);
}

TEST_F(DamageSysTest, DeathIsIgnoredInTheTutorialAndDuringARewind) {
  LoadLab();
  // One pass has only the tutorial flag set and the other only the rewind flag, so each must
  // refuse both the death and the hurt by itself.
  for (bool tutorial : {true, false}) {
    Globals::s_IsTutorialActive = tutorial;
    Globals::s_Rewinding = !tutorial;
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT, nullptr, EventParam(glm::vec3(0.0f)));
    GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(2));
    EXPECT_FALSE(damage->dead());
    EXPECT_EQ(Globals::gDamages, 0);
  }
  // The flags are globals and the last pass leaves the rewind flag set, so both are cleared before
  // the test ends.
  Globals::s_IsTutorialActive = false;
  Globals::s_Rewinding = false;
}

TEST_F(DamageSysTest, AHurtCountsAndFlashesTheFigureUntilTheCharacterIsDead) {
  LoadLab();
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(2));
  // The count goes up by one for each hurt, whatever its size: the 2 sent with the event does not
  // make it 2.
  EXPECT_EQ(Globals::gDamages, 1);
  EXPECT_EQ(FigureMaterial().GetColor("_BaseColor"), damage->m_DamageColor);
  // The extra 0.05 s puts the check just past the end of the flash, when the figure must be back
  // to plain white.
  StepSeconds(damage->m_DamageFlickerTime + 0.05);
  EXPECT_EQ(FigureMaterial().GetColor("_BaseColor"), glm::vec4(1.0f));

  RunIntoThePit();
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(2));
  EXPECT_EQ(Globals::gDamages, 1) << "no hurts once dead";
  // The colour is read right after the event with no step between, so white means that no flash
  // was started, not that one has already faded.
  EXPECT_EQ(FigureMaterial().GetColor("_BaseColor"), glm::vec4(1.0f));
}

// The event is sent while the character still stands at its start, so the pit plays no part. The
// launch is about 1 m/s upwards instead of the pit's 5, and the four seconds outlast the usual
// three-second countdown to show that none was started.
TEST_F(DamageSysTest, RunningOutOfTimeLaunchesTheRagdollUpWithoutACountdown) {
  LoadLab();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RAN_OUT_OF_TIME);
  EXPECT_TRUE(damage->dead());
  EXPECT_TRUE(BonesFall());
  EXPECT_NEAR(body->velocity().y, 1.0f, 0.3f);
  StepSeconds(4.0);
  EXPECT_TRUE(declared.empty());
}

}  // namespace
}  // namespace character_test
