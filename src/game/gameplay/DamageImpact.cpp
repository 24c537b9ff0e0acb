#include "game/gameplay/DamageImpact.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collision.h"
#include "game/events/EventsRegister.h"
#include "game/events/GameAction.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(DamageImpact);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
// Hits kept: relaxing blocks a new one, so two cover any moment a rewind can reach back to.
constexpr size_t kHitsKept = 4;
}  // namespace

void DamageImpact::Describe(engine::Fields& f) {
  f("m_TimeDeductionUnits", m_TimeDeductionUnits);
  f("m_DamageRelaxTime", m_DamageRelaxTime);
  if (f.reading()) {
    f.Require(m_TimeDeductionUnits >= 0, "m_TimeDeductionUnits", "must not be negative");
    f.Require(std::isfinite(m_DamageRelaxTime) && m_DamageRelaxTime >= 0, "m_DamageRelaxTime",
              "must be a number of seconds, 0 or more");
  }
}

void DamageImpact::OnCreate() {
  contacts_.FollowRewinds(
      *this, [this](double reached, double releasedAt) { OnRewindEnded(reached, releasedAt); },
      [this](CharacterStays::Then then) {
        // A contact under way at that moment hits as it did then.
        if (then == CharacterStays::Then::Entering && !m_Relaxing) Hit();
      });
}

void DamageImpact::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.object || !contacts_.Enter(*collision.object) || m_Relaxing) return;
  Hit();
}

void DamageImpact::OnCollisionExit(const engine::Collision& collision) {
  if (collision.object) contacts_.Leave(*collision.object);
}

void DamageImpact::Hit() {
  const double now = engine::Time::fixedTime();
  hits_.push_back(now);
  if (hits_.size() > kHitsKept) hits_.erase(hits_.begin());
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(m_TimeDeductionUnits));
  m_Relaxing = true;
  relaxedAt_ = now + m_DamageRelaxTime;
}

void DamageImpact::OnPhysicsStep() {
  if (m_Relaxing && engine::Time::fixedTime() >= relaxedAt_ - 1e-6) m_Relaxing = false;
}

void DamageImpact::OnDisable() {
  // A pooled hazard comes back ready to hit.
  m_Relaxing = false;
  contacts_.Clear();
}

void DamageImpact::OnRewindEnded(double reached, double releasedAt) {
  // The rewind ends on a sample of the physics clock, the clock the hits were taken on; the clock
  // now stands where the rewind began, and from here the world is the one of `reached`.
  const double shift = releasedAt - reached;
  while (!hits_.empty() && hits_.back() > reached) hits_.pop_back();
  for (double& hit : hits_) hit += shift;
  relaxedAt_ = hits_.empty() ? 0.0 : hits_.back() + m_DamageRelaxTime;
  m_Relaxing = releasedAt < relaxedAt_ - 1e-6;
}
