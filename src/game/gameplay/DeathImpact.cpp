/*
 * Sends one death event when the character enters. Kill is reached by two paths: a physics entry
 * that stays_ accepts, and the callback from stays_ with Then::Entering. Exits are passed to
 * stays_ too, so that it can follow who is inside.
 */
#include "game/gameplay/DeathImpact.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(DeathImpact);

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void DeathImpact::Describe(engine::Fields& f) {
  f("m_ImpulseScaler", m_ImpulseScaler);
  f("m_ImpulseDirection", m_ImpulseDirection);
}

void DeathImpact::OnCreate() {
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) Kill();
  });
}

void DeathImpact::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) Kill();
}

void DeathImpact::OnTriggerExit(engine::Collider& other) { stays_.Leave(other.object()); }

void DeathImpact::Kill() {
  engine::Log::Info("DeathImpact : \"" + object().name() + "\" killed the player");
  // The direction is not normalized, so its length counts as well: (0, 2, 0) with a scaler of 5
  // launches at (0, 10, 0).
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DEATH_IMPACT, nullptr,
                             EventParam(m_ImpulseDirection * m_ImpulseScaler));
}
