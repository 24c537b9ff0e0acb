#include "game/gameplay/DamageImpact.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(DamageImpact);

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void DamageImpact::Describe(engine::Fields& f) {
  f("m_TimeDeductionUnits", m_TimeDeductionUnits);
  f("m_DamageRelaxTime", m_DamageRelaxTime);
  if (f.reading()) {
    f.Require(m_TimeDeductionUnits >= 0, "m_TimeDeductionUnits", "must not be negative");
    f.Require(std::isfinite(m_DamageRelaxTime) && m_DamageRelaxTime >= 0, "m_DamageRelaxTime",
              "must be a number of seconds, 0 or more");
  }
}

void DamageImpact::OnCollisionEnter(const engine::Collision& collision) {
  if (Globals::s_Rewinding || m_Relaxing || !collision.object || !collision.object->CompareTag("Player")) return;
  StartSequence(Hit());
}

void DamageImpact::OnDisable() {
  // The relax sequence stops with the object; a pooled hazard comes back ready to hit.
  m_Relaxing = false;
}

engine::Sequence DamageImpact::Hit() {
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(m_TimeDeductionUnits));
  m_Relaxing = true;
  co_await engine::WaitSeconds(m_DamageRelaxTime);
  m_Relaxing = false;
}
