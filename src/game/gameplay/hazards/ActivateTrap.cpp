#include "game/gameplay/hazards/ActivateTrap.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/gameplay/hazards/ITriggerBasedTrap.h"

ENGINE_REGISTER_COMPONENT(ActivateTrap);

void ActivateTrap::Describe(engine::Fields& f) { f("m_Trap", m_Trap); }

void ActivateTrap::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  ITriggerBasedTrap* trap = nullptr;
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
