// The root of the on-screen touch controls: it puts the character's input component in manual mode
// and binds the stick, the camera drag area and the touch buttons below it to that component, so
// that they write its movement, camera-look input and button records. It hides the controls on
// EVENT_DISABLE_INPUT and shows them on EVENT_ENABLE_INPUT; the button named "TimeRewind" is shown
// only once the rewind is unlocked ("TIME_REWIND_ENABLED" is 1).
//
// The controls are for touch screens: the app says whether there is one (or --touch asks for them
// on a desktop). Without, the layer switches itself off at creation and the input component keeps
// reading the keyboard, mouse and pads.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Varnhal::ThirdPersonSystem {

class CameraScroller;
class InputManager;
class MobileButton;
class MobileJoystick;

class MobileInputController : public engine::Component {
 public:
  static inline const std::string kTimeRewindButtonName = "TimeRewind";

  engine::Ref<InputManager> m_Character;
  bool m_AutoTargetCharacter = false;                // find the scene's input component when m_Character is unset
  std::vector<engine::Ref<MobileButton>> m_Buttons;  // found among the children at creation
  engine::Ref<MobileJoystick> m_Movement;
  engine::Ref<CameraScroller> m_CameraController;

  // Whether this run has touch controls; set by the app before the first scene loads.
  static void SetTouchControlsEnabled(bool enabled) { s_TouchControlsEnabled = enabled; }
  static bool TouchControlsEnabled() { return s_TouchControlsEnabled; }

  void Show();
  void Hide();
  bool shown() const { return shown_; }

  // Created after the other components of its scene, so that the input component has cleared its
  // manual mode before this sets it.
  int CreationPriority() const override { return -1; }
  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  static inline bool s_TouchControlsEnabled = false;  // the app turns it on for touch screens and --touch
  bool bound_ = false;
  bool shown_ = true;
};

}  // namespace Varnhal::ThirdPersonSystem
