/*
 * Turns a press of the configured button into a restart event on the bus, sent without target or
 * parameter.
 */
#include "game/character/sandbox/SandboxRestart.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/input/Input.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::SandboxRestart);

void SandboxRestart::Describe(engine::Fields& f) { f("m_Button", m_Button); }

void SandboxRestart::OnFrame() {
  // The registered callbacks run inside this call, before OnFrame returns.
  if (engine::Input::GetButtonDown(m_Button)) GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
}

}  // namespace Varnhal::ThirdPersonSystem
