#include "game/gameplay/ContDamageImpact.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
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

namespace {
constexpr size_t kStaysKept = 8;
}  // namespace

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
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_TIME_REWIND_ENDED,
      Bound(this, [](ContDamageImpact& c, engine::SceneObject*, const EventParam&) { c.OnRewindEnded(); }));
}

void ContDamageImpact::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player") || Globals::s_Rewinding) return;
  if (resumedInside_) {
    resumedInside_ = false;
    return;
  }
  // A second entry (another collider of the character, or in again before the exit was seen)
  // starts the beat afresh.
  const double now = engine::Time::fixedTime();
  if (!stays_.empty() && stays_.back().out > now) stays_.back().out = now;
  stays_.push_back({now});
  if (stays_.size() > kStaysKept) stays_.erase(stays_.begin());
  inside_ = true;
  nextHit_ = now + m_Interval;
  Hurt();
}

void ContDamageImpact::OnTriggerExit(engine::Collider& other) {
  if (!other.object().CompareTag("Player") || Globals::s_Rewinding) return;
  resumedInside_ = false;
  if (!stays_.empty() && std::isinf(stays_.back().out)) stays_.back().out = engine::Time::fixedTime();
  inside_ = false;
}

void ContDamageImpact::OnPhysicsStep() {
  if (!inside_ || Globals::s_Rewinding || engine::Time::fixedTime() < nextHit_ - 1e-6) return;
  nextHit_ += m_Interval;
  Hurt();
}

void ContDamageImpact::Hurt() {
  engine::Log::Info("DAMAGING");
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(m_TimeDeductionUnits));
}

void ContDamageImpact::OnRewindEnded() {
  const TimeRewindController* controller = scene().FindObjectOfType<TimeRewindController>();
  if (!controller) return;
  // The rewind ends on a sample of the physics clock, the clock the stays were taken on; the clock
  // now stands where the rewind began, and from here the world is the one of `reached`.
  const double reached = controller->GetCurrentTime();
  const double shift = engine::Time::fixedTime() - reached;
  while (!stays_.empty() && stays_.back().in > reached) stays_.pop_back();
  for (Stay& s : stays_) {
    s.in += shift;
    s.out += shift;
  }
  inside_ = !stays_.empty() && stays_.back().out > engine::Time::fixedTime() && object().activeInHierarchy();
  resumedInside_ = inside_;
  if (!inside_) return;
  // Inside then: the stay goes on, and the next hurt comes on its beat.
  Stay& stay = stays_.back();
  stay.out = std::numeric_limits<double>::infinity();
  const double into = engine::Time::fixedTime() - stay.in;
  nextHit_ = stay.in + (std::floor(into / m_Interval + 1e-6) + 1.0) * m_Interval;
}
