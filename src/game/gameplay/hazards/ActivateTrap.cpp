/*
 * Passes the character's entry on to a trap on another object. A physics entry and the callback
 * from stays_ both end in Spring, which looks the trap up anew on each call.
 */
#include "game/gameplay/hazards/ActivateTrap.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/hazards/ITriggerBasedTrap.h"

ENGINE_REGISTER_COMPONENT(ActivateTrap);

void ActivateTrap::Describe(engine::Fields& f) { f("m_Trap", m_Trap); }

void ActivateTrap::OnCreate() {
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) Spring();
  });
}

void ActivateTrap::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) Spring();
}

void ActivateTrap::OnTriggerExit(engine::Collider& other) { stays_.Leave(other.object()); }

void ActivateTrap::Spring() {
  ITriggerBasedTrap* trap = nullptr;
  // The trap is found through its interface, so its concrete type does not matter here. Destroyed
  // components are passed over, and of two live traps on the object the first one listed is
  // activated.
  if (engine::SceneObject* o = m_Trap.get())
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<ITriggerBasedTrap*>(c.get()); t && !c->destroyed()) {
        trap = t;
        break;
      }
  if (!trap) {
    engine::Log::Error("Activate Trap : ITriggerBasedTrap is not attached");
    return;
  }
  trap->Activate();
}
