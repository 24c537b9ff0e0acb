// The damage sources and the health pool on small scenes: how often a hazard hurts, what a second
// entry into a hurting volume does, whom a "Damage" event hits and what the health pool and its
// bar make of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/ui/Image.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/gameplay/ContDamageImpact.h"
#include "game/gameplay/DamageImpact.h"
#include "game/gameplay/DamageObject.h"
#include "game/gameplay/DeathImpact.h"
#include "game/gameplay/Health.h"
#include "game/gameplay/HealthBarUIManager.h"
#include "support/TestWorld.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;

// The tests call the trigger and collision handlers by hand instead of moving bodies, so the
// moment of each contact is exact and only the component's own rules decide the outcome. Walker,
// tagged Player, is the one that should be hurt and Crate, tagged Enemy, is the control. The three
// lists hold what the components sent over the event bus.
class DamageSourcesTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  std::vector<int> hurts;
  std::vector<glm::vec3> deaths;
  std::vector<std::pair<engine::SceneObject*, float>> damages;

  // `objects` is spliced in after a trailing comma, so it must hold at least one JSON object, with
  // commas between several and none at the end. The listeners go on after the first step, so
  // nothing raised while the scene starts is recorded.
  void Load(const std::string& objects) {
    world.LoadText(R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]},
      {"name": "Walker", "tag": "Player", "components": [{"type": "BoxCollider"}]},
      {"name": "Crate", "tag": "Enemy", "components": [{"type": "BoxCollider"}]},)" +
                   objects + "]}");
    world.Step();
    GlobalEvents::AddEvent(EventsRegister::EVENT_DAMAGE_IMPACT,
                           [this](engine::SceneObject*, const EventParam& p) { hurts.push_back(p.Get<int>(-1)); });
    GlobalEvents::AddEvent(EventsRegister::EVENT_DEATH_IMPACT,
                           [this](engine::SceneObject*, const EventParam& p) { deaths.push_back(p.Get<glm::vec3>()); });
    GlobalEvents::AddEvent(EventLiterals::Damage, [this](engine::SceneObject* t, const EventParam& p) {
      damages.emplace_back(t, p.Get<float>(-1));
    });
  }
  // The name must belong to an object with a BoxCollider: neither lookup is checked before it is
  // dereferenced.
  engine::Collider& Collider(const std::string& name) {
    return *world.scene().Find(name)->GetComponent<engine::BoxCollider>();
  }
  engine::Collision Touch(const std::string& name) {
    engine::Collision c;
    c.collider = &Collider(name);
    c.object = &c.collider->object();
    return c;
  }
  template <class C>
  C* Get(const std::string& name) {
    return world.scene().Find(name)->GetComponent<C>();
  }
};

TEST_F(DamageSourcesTest, TwoContactsHalfASecondApartHurtOnceAndOnlyThePlayerIsHurt) {
  Load(R"({"name": "Saw", "components": [{"type": "DamageImpact", "m_TimeDeductionUnits": 3}]})");
  auto* saw = Get<DamageImpact>("Saw");
  // The crate comes first on purpose: if its touch started the relax time, the walker's contact
  // right after it would be lost and the list below would not be {3}.
  saw->OnCollisionEnter(Touch("Crate"));
  EXPECT_TRUE(hurts.empty());
  saw->OnCollisionEnter(Touch("Walker"));
  world.StepSeconds(0.5);
  saw->OnCollisionEnter(Touch("Walker"));
  EXPECT_EQ(hurts, std::vector<int>{3});
  world.StepSeconds(0.6);
  saw->OnCollisionEnter(Touch("Walker"));
  EXPECT_EQ(hurts.size(), 2u) << "ready again after its relax time";
  // Waits out the relax time of the last hit, so that the rewind flag alone can be what refuses
  // the next contact.
  world.StepSeconds(1.1);
  Globals::s_Rewinding = true;
  saw->OnCollisionEnter(Touch("Walker"));
  Globals::s_Rewinding = false;
  EXPECT_EQ(hurts.size(), 2u) << "nothing hurts during a rewind";

  // A pooled shot switched off while relaxing comes back ready to hit.
  saw->OnCollisionEnter(Touch("Walker"));
  // No time passes from here to the last contact, so only switching the object off and on can end
  // the relaxing. The count goes from 2 to 3 with the contact above and to 4 with the one below.
  EXPECT_TRUE(saw->m_Relaxing);
  saw->object().SetActive(false);
  saw->object().SetActive(true);
  saw->OnCollisionEnter(Touch("Walker"));
  EXPECT_EQ(hurts.size(), 4u);
}

// Each entry hits at once and then every second. The entries at 0 s and 0.5 s make two hits, and
// the second sequence hits again at 1.5 s, which makes three by 1.7 s. Had the first sequence
// lived on, its hit at 1.0 s would have made four.
TEST_F(DamageSourcesTest, ASecondEntryIntoAHurtingVolumeReplacesTheFirstSequence) {
  Load(R"({"name": "Fire", "components": [{"type": "ContDamageImpact", "m_Interval": 1, "m_TimeDeductionUnits": 2}]})");
  auto* fire = Get<ContDamageImpact>("Fire");
  fire->OnTriggerEnter(Collider("Crate"));
  EXPECT_FALSE(fire->hitting());
  fire->OnTriggerEnter(Collider("Walker"));
  world.StepSeconds(0.5);
  fire->OnTriggerEnter(Collider("Walker"));  // in again before the leave was seen
  EXPECT_EQ(hurts.size(), 2u);
  world.StepSeconds(1.2);
  EXPECT_EQ(hurts.size(), 3u) << "one sequence hits: the first was replaced";
  fire->OnTriggerExit(Collider("Walker"));
  EXPECT_FALSE(fire->hitting());
  // Three whole intervals pass, so a sequence that outlived the leave would show up as further
  // hits.
  world.StepSeconds(3.0);
  EXPECT_EQ(hurts.size(), 3u) << "one leave ends the hurting";
}

TEST_F(DamageSourcesTest, ADeathVolumeLaunchesAtItsDirectionTimesItsScalerButNotDuringARewind) {
  Load(R"({"name": "Pit", "components": [{"type": "DeathImpact", "m_ImpulseDirection": [0, 5, -2]}]},
          {"name": "Cliff", "components": [{"type": "DeathImpact", "m_ImpulseDirection": [1, 0, 0], "m_ImpulseScaler": 3}]})");
  // Two refusals are checked together: the player during a rewind, then an enemy outside one. The
  // flag is cleared in between so that the crate is refused for its tag alone.
  Globals::s_Rewinding = true;
  Get<DeathImpact>("Pit")->OnTriggerEnter(Collider("Walker"));
  Globals::s_Rewinding = false;
  Get<DeathImpact>("Pit")->OnTriggerEnter(Collider("Crate"));
  EXPECT_TRUE(deaths.empty());
  Get<DeathImpact>("Pit")->OnTriggerEnter(Collider("Walker"));
  Get<DeathImpact>("Cliff")->OnTriggerEnter(Collider("Walker"));
  // Pit sets no scaler and reports its direction unchanged, while Cliff reports (1, 0, 0) times 3,
  // which is (3, 0, 0).
  EXPECT_EQ(deaths, (std::vector<glm::vec3>{{0, 5, -2}, {3, 0, 0}}));
}

TEST_F(DamageSourcesTest, ADamageObjectHitsAnythingButEnemies) {
  Load(R"({"name": "Thorns", "components": [{"type": "DamageObject", "m_DamageAmount": 25}]})");
  Get<DamageObject>("Thorns")->OnTriggerEnter(Collider("Crate"));
  EXPECT_TRUE(damages.empty());
  Get<DamageObject>("Thorns")->OnTriggerEnter(Collider("Walker"));
  ASSERT_EQ(damages.size(), 1u);
  // The event's object is the one that was hit, not the thorns; the health pool relies on this to
  // tell its own hits from those of others.
  EXPECT_EQ(damages[0].first, world.scene().Find("Walker"));
  EXPECT_EQ(damages[0].second, 25.0f);
}

// Adds a hero with a health pool, a child part with its own collider and a bar tied to the hero by
// scene id. Hits go through the event bus, as those of a DamageObject do, so the pool's check of
// the target is tested too.
class HealthTest : public DamageSourcesTest {
 protected:
  Health* health = nullptr;
  int hurtCalls = 0, dieCalls = 0, changes = 0;
  void LoadHealth(float maxHealth = 100) {
    Load(
        R"({"id": "hero", "name": "Hero", "components": [{"type": "BoxCollider"}, {"type": "Health", "m_MaxHealth": )" +
        std::to_string(maxHealth) + R"(}], "children": [{"name": "Arm", "components": [{"type": "BoxCollider"}]}]},
            {"id": "bar", "name": "Bar", "components": [{"type": "Image"}]},
            {"name": "Hud", "components": [{"type": "HealthBarUIManager", "m_Character": "hero", "m_HealhtBarImage": "bar"}]})");
    health = Get<Health>("Hero");
    health->OnCharacterDamage = [this] { ++hurtCalls; };
    health->OnCharacterDie = [this] { ++dieCalls; };
  }
  // The target is named by the event's object, so the same call can hit the hero, one of its parts
  // or a stranger.
  void Hit(const std::string& target, float amount) {
    GlobalEvents::ExecuteEvent(EventLiterals::Damage, world.scene().Find(target), EventParam(amount));
  }
};

// The pool runs 100, 70, 70, 40, 0 and back to 100. No time is stepped before the wait of 0.2 s,
// so the 0.1 s guard would still refuse the third hit on the hero's side if switching off
// m_RestartSceneAfterDie did not lift it.
TEST_F(HealthTest, HitsGuardsDeathAndRestoring) {
  LoadHealth();
  auto* bar = Get<engine::Image>("Bar");
  Hit("Walker", 30);
  EXPECT_EQ(health->HealthValue(), 100.0f) << "a hit for someone else";
  Hit("Arm", 30);
  EXPECT_EQ(health->HealthValue(), 70.0f) << "a hit on its own part";
  EXPECT_EQ(hurtCalls, 1);
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.7f);
  Hit("Hero", 30);
  EXPECT_EQ(health->HealthValue(), 70.0f) << "within 0.1 s of the last hit";
  health->m_RestartSceneAfterDie = false;
  Hit("Hero", 30);
  EXPECT_EQ(health->HealthValue(), 40.0f) << "the guard is off";
  health->m_RestartSceneAfterDie = true;
  world.StepSeconds(0.2);
  Hit("Hero", 150);
  // 40 less 150 stops at 0 instead of going negative. The deadly hit calls only the die callback,
  // so the hurt count stays at the two hits the hero survived.
  EXPECT_EQ(health->HealthValue(), 0.0f);
  EXPECT_EQ(dieCalls, 1);
  EXPECT_EQ(hurtCalls, 2);
  // The restore names no target and still reaches the pool; 500 is cut to the maximum of 100.
  GlobalEvents::ExecuteEvent(EventLiterals::RestoreHealth, nullptr, EventParam(500.0f));
  EXPECT_EQ(health->HealthValue(), 100.0f);
  EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f);
}

// A fill worked out as health over maximum would divide by zero here and give a value that is not
// a number, which fails the comparison with 0.
TEST_F(HealthTest, ABarOverAPoolWithNoMaximumShowsEmpty) {
  LoadHealth(0);
  GlobalEvents::ExecuteEvent(EventLiterals::RestoreHealth, nullptr, EventParam(5.0f));
  EXPECT_EQ(Get<engine::Image>("Bar")->fillAmount, 0.0f);
}

}  // namespace
