// The character's input component. It turns the engine's named buttons and axes (or, in manual
// mode, what the touch controls write) into one record per logical button, updated every frame,
// and into a movement vector relative to the camera, updated every physics step. It feeds the
// camera-look input to the free-look cameras and follows EVENT_DISABLE_INPUT /
// EVENT_ENABLE_INPUT: while disabled the relative movement is zero, and the button records keep
// reporting presses.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/character/input/InputButton.h"
#include "game/character/input/InputReference.h"

namespace engine {
class AxisInputReceiver;
class Transform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {

class InputManager : public engine::Component {
 public:
  // A free-look camera: the component, for its lifetime, and its look-axis inputs.
  struct FreeLookCamera {
    engine::Ref<engine::Component> component;
    engine::AxisInputReceiver* axes = nullptr;
  };

  engine::Ref<engine::Transform> m_Camera;  // the view movement is relative to; the main camera if unset

  // The button records. They exist from construction, so that abilities may take their address
  // whichever component is created first; creation gives them their input names. There is no
  // zoom record.
  InputButton jumpButton;
  InputButton rollButton;
  InputButton timeRewindButton;
  InputButton timeSlowButton;
  InputButton walkButton;
  InputButton dropButton;
  InputButton toggleWeaponButton;
  InputButton rightWeaponButton;
  InputButton leftWeaponButton;
  InputButton fireButton;
  InputButton reloadButton;
  InputButton interactButton;
  InputButton action01;
  InputButton action02;
  InputButton action03;

  std::string m_JumpInputName = "Jump";
  std::string m_RollInputName = "Roll";
  std::string m_DropInputName = "Drop";
  std::string m_TimeRewindInputName = "TimeRewind";
  std::string m_TimeSlowInputName = "TimeSlow";
  std::string m_WalkInputName = "Walk";
  std::string m_InteractInputName = "Interact";
  std::string m_ToggleWeaponInputName = "Toggle";
  std::string m_RightWeaponInputName = "RightWeapon";
  std::string m_LeftWeaponInputName = "LeftWeapon";
  std::string m_FireInputName = "Fire";
  std::string m_ReloadInputName = "Reload";
  std::string m_ExtraAction01;
  std::string m_ExtraAction02;
  std::string m_ExtraAction03;

  glm::vec2 m_Move{0.0f, 0.0f};        // x right, y forward, each -1 to 1
  glm::vec2 m_ScrollView{0.0f, 0.0f};  // camera look: x horizontal, y vertical
  glm::vec3 m_RelativeInput{0.0f, 0.0f, 0.0f};

  // Set by the touch controls: the engine's buttons and axes are then not polled, and the touch
  // controls write the records, Move and ScrollView.
  bool manualUpdate = false;
  // Set by the touch controls: they write their own share of the records, Move and ScrollView,
  // which is combined with the devices' (a phone with a keyboard, a desktop with a touch screen).
  bool touchControls = false;
  glm::vec2 m_TouchMove{0.0f, 0.0f};
  glm::vec2 m_TouchScrollView{0.0f, 0.0f};
  std::vector<FreeLookCamera> m_FreeLookCameras;
  bool m_HideCursor = false;
  float waitTimeToHide = 0.0f;  // unscaled seconds before the cursor is captured again
  bool m_InputAllowed = true;

  // The record of a logical button; Walk and values out of range give walkButton, Zoom none.
  InputButton* GetInputReference(InputReference reference);

  glm::vec3 Move() const { return {m_Move.x, m_Move.y, 0.0f}; }
  void SetMove(const glm::vec3& move) { m_Move = {move.x, move.y}; }
  glm::vec2 ScrollView() const { return m_ScrollView; }
  void SetScrollView(const glm::vec2& look) { m_ScrollView = look; }
  // The touch controls' share of Move and ScrollView; it takes effect at once.
  void SetTouchMove(const glm::vec3& move);
  void SetTouchScrollView(const glm::vec2& look);
  glm::vec3 RelativeInput() const { return m_RelativeInput; }

  // What the player means over the last moment, for the moves decided on a press: the keys count
  // in full at once (Move's keyboard axes take a third of a second to ramp up), a stick let go
  // a moment ago still points where it pointed, and a press a moment ago still counts when the
  // direction it goes with comes a moment after it.
  static constexpr float kIntentWindow = 0.125f;  // seconds
  // The stick as held now: the keys' full value at once, a stick or the touch joystick as it stands.
  glm::vec2 HeldMove() const { return m_HeldMove; }
  // HeldMove, or, let go within the window, the last that pointed somewhere.
  glm::vec2 IntendedMove() const;
  // RelativeInput, or, let go within the window, the last that pointed somewhere.
  glm::vec3 IntendedRelativeInput() const;
  // The jump button went down within `seconds` (the window) and no move has been made on that
  // press yet.
  bool JumpPressedWithin(float seconds) const;
  bool JumpPressedRecently() const { return JumpPressedWithin(kIntentWindow); }
  // A move was made on the jump press: it counts for nothing else.
  void TakeJumpPress();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

 private:
  // Move and ScrollView from the devices plus the touch controls' share.
  void ReadAxes();
  void CombineAxes();
  glm::quat ViewRotation() const;
  // The held stick and the memories of the last moment.
  void NoteIntent();
  glm::vec2 deviceMove_{0.0f, 0.0f};
  glm::vec2 deviceScrollView_{0.0f, 0.0f};
  glm::vec2 deviceHeldMove_{0.0f, 0.0f};
  static constexpr double kNever = -1e9;
  glm::vec2 m_HeldMove{0.0f, 0.0f};
  glm::vec2 m_LastHeldMove{0.0f, 0.0f};  // the last held stick that pointed somewhere, and when
  double m_LastHeldMoveTime = kNever;
  glm::vec3 m_LastRelativeInput{0.0f};
  double m_LastRelativeInputTime = kNever;
  double m_JumpPressTime = kNever;
  bool m_JumpPressTaken = false;  // until the button is let go
};

}  // namespace Varnhal::ThirdPersonSystem
