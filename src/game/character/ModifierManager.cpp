/*
 * Hands the character system to the listed modifiers at creation, then passes each frame and
 * physics step on to them in list order. That order matters where modifiers touch the same
 * animator or character state.
 */
#include "game/character/ModifierManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/character/Modifier.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ModifierManager);

void ModifierManager::Describe(engine::Fields& f) {
  f("m_Modifiers", m_Modifiers);
  if (f.reading())
    for (const auto& m : m_Modifiers) f.Require(m != nullptr, "m_Modifiers", "has an empty slot");
}

void ModifierManager::OnCreate() {
  // A missing system is logged but does not stop the set-up: the modifiers receive null and have
  // to test m_System themselves, as FootPlanting and LandingGive do.
  m_System = GetComponent<ThirdPersonSystem>();
  if (!m_System)
    engine::Log::Error("ModifierManager on \"" + object().name() + "\": the object has no ThirdPersonSystem");
  for (auto& m : m_Modifiers)
    if (Modifier* modifier = m.get()) modifier->Initialize(m_System);
}

void ModifierManager::OnFrame() {
  // The index and the size read on each turn keep the loop valid even if a hook adds to the list.
  for (size_t i = 0; i < m_Modifiers.size(); ++i)
    if (Modifier* modifier = m_Modifiers[i].get()) modifier->UpdateModifier();
}

void ModifierManager::OnPhysicsStep() {
  for (size_t i = 0; i < m_Modifiers.size(); ++i)
    if (Modifier* modifier = m_Modifiers[i].get()) modifier->FixedUpdateModifier();
}

}  // namespace Varnhal::ThirdPersonSystem
