// The camera drag area of the on-screen controls: a finger dragged across it turns the camera. Each
// frame's drag, in pixels, times the camera sensitivity becomes the character's camera-look input
// for that frame; a finger that rests or lifts stops the turn. The sensitivity is the player's
// setting stored under "SLIDER" (written by the settings slider), 0.2 when the player has never set
// it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace Varnhal::ThirdPersonSystem {

class InputManager;

class CameraScroller : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
 public:
  static inline const std::string SLIDER = "SLIDER";
  static constexpr float kDefaultSensitivity = 0.2f;

  engine::Ref<InputManager> m_InputManager;
  float m_XSenstivity = kDefaultSensitivity;
  float m_YSenstivity = kDefaultSensitivity;

  void SetInputManager(InputManager* manager) { m_InputManager = manager; }

  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

  void OnStart() override;
  void OnLateFrame() override;
  void OnDisable() override;

 private:
  void SetLook(glm::vec2 look);
  int finger_ = -2;            // the pointer turning the camera; other fingers on it are ignored
  glm::vec2 frameDrag_{0.0f};  // pixels dragged in dragFrame_
  int64_t dragFrame_ = -1;
  bool looking_ = false;  // the look input holds a drag of ours that has not been stopped
};

}  // namespace Varnhal::ThirdPersonSystem
