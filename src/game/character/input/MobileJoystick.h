// The on-screen stick. A finger pressed or dragged on it deflects the knob toward the finger, up to
// the rim of the base; the deflection (each axis -1 to 1, length at most 1) is written every frame
// into the character's movement input, or into the camera-look input for a camera stick. Lifting
// the finger puts the knob back in the centre and the output to zero.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {

class InputManager;

class MobileJoystick : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IInitializePotentialDragHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
 public:
  // The knob sits at deflection x base radius x m_MoveRange: 1 takes it to the rim at full
  // deflection, less keeps it inside the base.
  float m_MoveRange = 1.0f;
  bool IsCameraJoystick = false;
  bool InvertX = false;
  bool InvertY = false;
  engine::Ref<InputManager> m_InputManager;
  engine::Ref<engine::Canvas> m_Canvas;                  // the nearest canvas above, found at creation
  glm::vec2 targetPoint{0.0f};                           // deflection, length at most 1
  engine::Ref<engine::RectTransform> m_BackgroundRect;   // the base; default: this object's rect
  engine::Ref<engine::RectTransform> m_HandleStickRect;  // the knob, a child of the base

  void SetInputManager(InputManager* manager) { m_InputManager = manager; }
  // Recentres the knob and zeroes the stick's output (both movement and look).
  void ResetHandleStick();

  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnInitializePotentialDrag(engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  engine::RectTransform* Base() const;
  void CentreKnob();
  void WriteOutput();
  int finger_ = -2;  // the pointer steering the stick; other fingers on it are ignored
};

}  // namespace Varnhal::ThirdPersonSystem
