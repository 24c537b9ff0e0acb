/*
 * Ties one button record to the character's zoom: both are looked up at start, then polled in
 * frames outside a rewind.
 */
#include "game/character/input/ZoomRequester.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ZoomRequester);

void ZoomRequester::Describe(engine::Fields& f) { f("m_InputReference", m_InputReference); }

void ZoomRequester::OnStart() {
  m_System = GetComponent<ThirdPersonSystem>();
  if (auto* input = GetComponent<InputManager>()) m_Button = input->GetInputReference(m_InputReference);
}

void ZoomRequester::OnFrame() {
  // A rewind plays the character back: nothing it asks for counts then.
  if (!m_System || Globals::s_Rewinding) return;
  // With no button found this counts as not held, so the flag is cleared; a rewind returns earlier
  // and leaves the flag as it was.
  if (m_Button && m_Button->IsPressed)
    m_System->TryZoom();
  else
    m_System->isZomming = false;
}

}  // namespace Varnhal::ThirdPersonSystem
