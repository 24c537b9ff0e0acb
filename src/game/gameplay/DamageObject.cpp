/*
 * Publishes one Damage event per trigger entry, passing the entering object along so that
 * listeners can tell whose hit it is. It keeps no state, so every further entry deals the full
 * amount again.
 */
#include "game/gameplay/DamageObject.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::DamageObject);

void DamageObject::Describe(engine::Fields& f) { f("m_DamageAmount", m_DamageAmount); }

void DamageObject::OnTriggerEnter(engine::Collider& other) {
  if (other.object().CompareTag("Enemy")) return;
  GlobalEvents::ExecuteEvent(EventLiterals::Damage, &other.object(), EventParam(m_DamageAmount));
}

}  // namespace Varnhal::ThirdPersonSystem
