#include "game/character/input/InputButton.h"

#include "engine/input/Input.h"

namespace Varnhal::ThirdPersonSystem {

void InputButton::Poll() {
  if (InputName.empty()) return;
  IsPressed = engine::Input::GetButton(InputName);
  WasPressed = engine::Input::GetButtonDown(InputName);
  WasReleased = engine::Input::GetButtonUp(InputName);
}

void InputButton::SetButtonState(bool wasPressed, bool wasReleased, bool pressing) {
  WasPressed = wasPressed;
  WasReleased = wasReleased;
  IsPressed = pressing;
}

}  // namespace Varnhal::ThirdPersonSystem
