// What asks the character for its aiming zoom: while the button record m_InputReference is held
// it calls ThirdPersonSystem::TryZoom every frame (honoured while the active ability allows a
// zoom; the strafe stance follows the flag), and once it is let go the request ends. It sits on
// the character object; keys, gamepad and a touch button all drive the same record.
#pragma once

#include "engine/core/Component.h"
#include "game/character/input/InputReference.h"

namespace Varnhal::ThirdPersonSystem {

class InputButton;
class ThirdPersonSystem;

class ZoomRequester : public engine::Component {
 public:
  InputReference m_InputReference = InputReference::Action02;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  ThirdPersonSystem* m_System = nullptr;
  InputButton* m_Button = nullptr;
};

}  // namespace Varnhal::ThirdPersonSystem
