// A touch button of the on-screen controls. Presses and releases of fingers (or the mouse) on it
// are gathered between frames and copied once per frame into one button record of the character's
// input component, so a tap that begins and ends between two frames still reports one press and one
// release, each visible for one frame. Its target graphic is tinted while it is held.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <set>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "game/character/input/InputReference.h"

namespace engine {
class Graphic;
}

namespace Varnhal::ThirdPersonSystem {

class InputButton;
class InputManager;

class MobileButton : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  InputReference m_InputReference = InputReference::Action01;
  engine::Ref<engine::Graphic> m_TargetGraphic;  // default: the graphic on this object
  glm::vec4 NormalColor{1.0f};
  glm::vec4 PressedColor{1.0f};
  // The first level that asks for this move (the tutorial is 0): in earlier levels the button
  // stays off the screen, so a new player sees only the buttons for the moves met so far. -1: no
  // level asks for it, so it shows only in scenes that are no level (the gyms and labs).
  int m_FirstLevel = 0;

  engine::Ref<InputManager> m_InputManager;
  InputButton* m_Button = nullptr;  // a record of m_InputManager; used only while it lives

  // Touch state gathered since the last frame.
  bool wasPressed = false;
  bool wasReleased = false;
  bool pressing = false;

  void SetInputManager(InputManager* manager);
  // Whether a record is bound and its input component still exists.
  bool bound() const;

  // The controls hide a button by deactivating it, and a finger lifted while it is hidden never
  // reaches it: the release is written to the record at once. SettleHiddenRelease, called by the
  // controls each late frame while the button is hidden, clears that release edge once a whole
  // frame has seen it.
  void SettleHiddenRelease();

  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  std::set<int> fingers_;  // pointers holding it: with two fingers on it, the last one up releases it
  int64_t hiddenReleaseFrame_ = -1;
};

}  // namespace Varnhal::ThirdPersonSystem
