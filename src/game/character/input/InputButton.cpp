#include "game/character/input/InputButton.h"

#include "engine/input/Input.h"

namespace Varnhal::ThirdPersonSystem {

void InputButton::Poll() {
  if (InputName.empty()) return;
  const engine::Input::ButtonState s = engine::Input::GetButtonState(InputName);
  device_ = {s.down, s.up, s.held};
  Combine();
}

void InputButton::SetTouchState(bool wasPressed, bool wasReleased, bool pressing) {
  touch_ = {wasPressed, wasReleased, pressing};
  Combine();
}

void InputButton::Combine() {
  IsPressed = device_.held || touch_.held;
  // Down when either went down and the other was not already held; up only once neither holds it.
  WasPressed = (device_.down && !touch_.held) || (touch_.down && !device_.held) || (device_.down && touch_.down);
  WasReleased = (device_.up || touch_.up) && !IsPressed;
}

void InputButton::SetButtonState(bool wasPressed, bool wasReleased, bool pressing) {
  WasPressed = wasPressed;
  WasReleased = wasReleased;
  IsPressed = pressing;
}

}  // namespace Varnhal::ThirdPersonSystem
