// One logical button of the character's input: whether it went down or up this frame and
// whether it is held. Polled from the engine's named button of the same input name, or written
// directly by a touch button (SetButtonState) when the input component is in manual mode.
#pragma once

#include <string>

namespace Varnhal::ThirdPersonSystem {

class InputButton {
 public:
  bool WasPressed = false;   // went down this frame
  bool WasReleased = false;  // went up this frame
  bool IsPressed = false;    // held
  std::string InputName;     // the engine's named button; empty = never polled

  InputButton() = default;
  explicit InputButton(std::string inputName) : InputName(std::move(inputName)) {}

  void Poll();
  void SetButtonState(bool wasPressed, bool wasReleased, bool pressing);
  // What a touch button reports this frame. It is combined with what Poll read from the devices,
  // whichever of the two comes first in the frame, so a keyboard or gamepad works beside the
  // touch controls.
  void SetTouchState(bool wasPressed, bool wasReleased, bool pressing);

 private:
  void Combine();

  struct Source {
    bool down = false, up = false, held = false;
  };
  Source device_, touch_;
};

}  // namespace Varnhal::ThirdPersonSystem
