#include "game/gameplay/ContDamageImpact.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(ContDamageImpact);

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

void ContDamageImpact::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  // A second entry (another collider of the character, or in again before the exit was seen)
  // must not leave the first sequence hitting with nobody to stop it.
  if (m_DamageCR) StopSequence(m_DamageCR);
  m_DamageCR = StartSequence(Damaging());
}

void ContDamageImpact::OnTriggerExit(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  if (m_DamageCR) StopSequence(m_DamageCR);
  m_DamageCR = 0;
}

engine::Sequence ContDamageImpact::Damaging() {
  for (;;) {
    if (!Globals::s_Rewinding) {
      engine::Log::Info("DAMAGING");
      GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DAMAGE_IMPACT, nullptr, EventParam(m_TimeDeductionUnits));
    }
    co_await engine::WaitSeconds(m_Interval);
  }
}
