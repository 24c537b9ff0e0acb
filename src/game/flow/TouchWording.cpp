/*
 * Swaps a hint's text for its touch version once, at creation, so touch controls enabled later do
 * not change a hint already created.
 */
#include "game/flow/TouchWording.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/character/input/MobileInputController.h"

ENGINE_REGISTER_COMPONENT(TouchWording);

void TouchWording::Describe(engine::Fields& f) {
  f("m_TouchText", m_TouchText);
  f.Require(!m_TouchText.empty(), "m_TouchText", "must say what to do by touch");
}

void TouchWording::OnCreate() {
  if (!Varnhal::ThirdPersonSystem::MobileInputController::TouchControlsEnabled()) return;
  // An object without a Text is left alone.
  if (auto* text = object().GetComponent<engine::Text>()) text->text = m_TouchText;
}
