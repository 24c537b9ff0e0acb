/*
 * Runs the onClick list for a pointer click or a direct Press(), both passing the same check that
 * the button is active and interactable.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Button);

void Button::Describe(Fields& f) {
  Selectable::Describe(f);
  f("onClick", onClick);
  f.Method("Press", [this](const MethodArg&) { Press(); });
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace engine
