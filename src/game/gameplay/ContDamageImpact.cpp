/*
 * Turns a stay in the trigger into a series of damage events timed by one deadline, nextHit_.
 * Entering sets the deadline and hurts at once, and each physics step that reaches it hurts and
 * moves it on. After a rewind the deadline is worked out again from the stay that stays_ reports.
 */
#include "game/gameplay/ContDamageImpact.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GameAction.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(ContDamageImpact);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void ContDamageImpact::Describe(engine::Fields& f) {
  f("m_Interval", m_Interval);
  f("m_TimeDeductionUnits", m_TimeDeductionUnits);
  if (f.reading()) {
    // A zero interval would hit every frame without end.
    f.Require(std::isfinite(m_Interval) && m_Interval > 0, "m_Interval", "must be a positive number of seconds");
    f.Require(m_TimeDeductionUnits >= 0, "m_TimeDeductionUnits", "must not be negative");
  }
}

void ContDamageImpact::OnCreate() {
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) { OnRewindEnded(then); });
}

void ContDamageImpact::OnTriggerEnter(engine::Collider& other) {
  if (!stays_.Enter(other.object())) return;
  // A second entry (another collider of the character, or in again before the exit was seen)
  // starts the beat afresh.
  nextHit_ = engine::Time::fixedTime() + m_Interval;
  Hurt();
}

void ContDamageImpact::OnTriggerExit(engine::Collider& other) { stays_.Leave(other.object()); }

void ContDamageImpact::OnPhysicsStep() {
  // The small tolerance lets a step whose clock falls a rounding error short of the deadline still
  // count as on time.
  if (!stays_.inside() || Globals::s_Rewinding || stays_.resuming() || engine::Time::fixedTime() < nextHit_ - 1e-6)
    return;
  // Advances from the deadline, not from the current time, so late steps don't add up: with a
  // deadline of 11 and an interval of 1, a step at 11.01 still sets 12.
  nextHit_ += m_Interval;
  Hurt();
}

void ContDamageImpact::Hurt() {
  engine::Log::Info("DAMAGING");
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(m_TimeDeductionUnits));
}

void ContDamageImpact::OnRewindEnded(CharacterStays::Then then) {
  switch (then) {
    case CharacterStays::Then::Inside: {
      // The stay goes on, and the next hurt comes on its beat.
      const double into = engine::Time::fixedTime() - stays_.enteredAt();
      // Picks the first beat after now: entered at 10 with an interval of 1, a clock of 12.5 gives
      // floor(2.5) + 1 = 3, so 13. At exactly 12 it also gives 13, so the beat at 12 isn't dealt
      // twice.
      nextHit_ = stays_.enteredAt() + (std::floor(into / m_Interval + 1e-6) + 1.0) * m_Interval;
      break;
    }
    case CharacterStays::Then::Entering:
      nextHit_ = engine::Time::fixedTime() + m_Interval;
      Hurt();
      break;
    // nextHit_ may stay stale here, since OnPhysicsStep reads it only while stays_ reports inside.
    case CharacterStays::Then::Outside:
    case CharacterStays::Then::Leaving: break;
  }
}
