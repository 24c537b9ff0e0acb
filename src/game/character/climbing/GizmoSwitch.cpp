#include "game/character/climbing/GizmoSwitch.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::GizmoSwitch);

void GizmoSwitch::Describe(engine::Fields& f) {
  f("m_Key", m_Key);
  f("m_On", m_On);
}

void GizmoSwitch::OnStart() {
  // The debug lines outlive a restart of the level: the new scene's searches draw on if they were on.
  if (m_On || engine::DebugLines::enabled()) SetGizmos(true);
}

void GizmoSwitch::OnFrame() {
  if (engine::Input::GetKeyDown(m_Key)) SetGizmos(!m_On);
}

void GizmoSwitch::SetGizmos(bool on) {
  m_On = on;
  engine::DebugLines::SetEnabled(on);
  for (ThirdPersonAbstractClimbing* c : scene().FindObjectsOfType<ThirdPersonAbstractClimbing>()) c->drawGizmos = on;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
