// The root of the on-screen touch controls: it puts the character's input component in manual mode
// and binds the stick, the camera drag area and the touch buttons below it to that component, so
// that they write its movement, camera-look input and button records. It hides the controls on
// EVENT_DISABLE_INPUT and shows them on EVENT_ENABLE_INPUT; the button named "TimeRewind" is shown
// only once the rewind is unlocked ("TIME_REWIND_ENABLED" is 1), and in a level a button is shown
// only from the first level that asks for its move on (MobileButton::m_FirstLevel), so the
// screen carries the buttons for the moves the player has met; scenes that are no level (the gyms
// and labs) show them all. A message that explains the controls while it holds the player still
// (the tutorial's) shows them greyed and out of reach instead of hiding them (ShowHeld).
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
  // Visible, dimmed to kHeldAlpha, and not to be touched: the player's input stays off.
  void ShowHeld();
  bool shown() const { return shown_; }
  bool held() const { return held_; }
  // Whether a button belongs on the screen in the scene being played (its level, the rewind lock).
  static bool ButtonWanted(const MobileButton& button);
  static constexpr float kHeldAlpha = 0.4f;

  // Created after the other components of its scene, so that the input component has cleared its
  // manual mode before this sets it.
  int CreationPriority() const override { return -1; }
  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  static inline bool s_TouchControlsEnabled = false;  // the app turns it on for touch screens and --touch
  void SetControlsActive(bool active);
  void SetTouchable(bool touchable);

  bool bound_ = false;
  bool shown_ = true;
  bool held_ = false;
};

}  // namespace Varnhal::ThirdPersonSystem
