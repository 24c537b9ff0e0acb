#include "game/character/input/MobileJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::MobileJoystick);

namespace {
constexpr int kNoFinger = -2;  // pointer ids are -1 (mouse) and up
}

void MobileJoystick::Describe(engine::Fields& f) {
  f("m_MoveRange", m_MoveRange);
  f("IsCameraJoystick", IsCameraJoystick);
  f("InvertX", InvertX);
  f("InvertY", InvertY);
  f("m_BackgroundRect", m_BackgroundRect);
  f("m_HandleStickRect", m_HandleStickRect);
  f.Require(std::isfinite(m_MoveRange) && m_MoveRange >= 0.0f, "m_MoveRange", "must be a number, 0 or more");
}

void MobileJoystick::OnCreate() { m_Canvas = object().GetComponentInParent<engine::Canvas>(); }

engine::RectTransform* MobileJoystick::Base() const {
  if (engine::RectTransform* r = m_BackgroundRect.get()) return r;
  return GetComponent<engine::RectTransform>();
}

void MobileJoystick::CentreKnob() {
  if (engine::RectTransform* base = Base()) base->pivot = {0.5f, 0.5f};
  if (engine::RectTransform* knob = m_HandleStickRect.get()) {
    knob->anchorMin = knob->anchorMax = knob->pivot = {0.5f, 0.5f};
    knob->anchoredPosition = {0.0f, 0.0f};
  }
}

void MobileJoystick::OnStart() { CentreKnob(); }

void MobileJoystick::OnPointerDown(const engine::PointerEventData& data) {
  if (finger_ != kNoFinger) return;
  finger_ = data.pointerId;
  OnDrag(data);
}

// The knob follows the finger from the first pixel, not after the drag threshold.
void MobileJoystick::OnInitializePotentialDrag(engine::PointerEventData& data) { data.useDragThreshold = false; }

void MobileJoystick::OnDrag(const engine::PointerEventData& data) {
  // A finger held while the stick was hidden steers it again once it is shown.
  if (finger_ == kNoFinger) finger_ = data.pointerId;
  if (data.pointerId != finger_) return;
  engine::RectTransform* base = Base();
  if (!base) return;
  const engine::UiLayout layout = base->layout();
  if (!layout.valid) return;
  const glm::vec2 radius = layout.rect.size() * 0.5f;  // canvas units
  const glm::vec2 radiusPx = radius * layout.PixelScale();
  const glm::vec2 offset = data.position - layout.ToScreen(layout.rect.center());
  targetPoint = {radiusPx.x > 0.0f ? offset.x / radiusPx.x : 0.0f, radiusPx.y > 0.0f ? offset.y / radiusPx.y : 0.0f};
  if (glm::length(targetPoint) > 1.0f) targetPoint = glm::normalize(targetPoint);
  if (engine::RectTransform* knob = m_HandleStickRect.get())
    knob->anchoredPosition = targetPoint * radius * m_MoveRange;
  // Written at once as well as every frame, so the physics steps of this frame already move.
  WriteOutput();
}

void MobileJoystick::OnPointerUp(const engine::PointerEventData& data) {
  if (data.pointerId != finger_) return;
  finger_ = kNoFinger;
  targetPoint = {0.0f, 0.0f};
  CentreKnob();
  WriteOutput();
}

void MobileJoystick::WriteOutput() {
  InputManager* input = m_InputManager.get();
  if (!input) return;
  float x = std::clamp(targetPoint.x, -1.0f, 1.0f);
  float y = std::clamp(targetPoint.y, -1.0f, 1.0f);
  if (InvertX) x = -x;
  if (InvertY) y = -y;
  if (IsCameraJoystick)
    input->SetTouchScrollView({x, y});
  else
    input->SetTouchMove({x, y, 0.0f});
}

void MobileJoystick::OnFrame() { WriteOutput(); }

// A finger lifted while the stick is inactive never reaches it: let go of it now.
void MobileJoystick::OnDisable() {
  finger_ = kNoFinger;
  targetPoint = {0.0f, 0.0f};
  CentreKnob();
  WriteOutput();
}

void MobileJoystick::ResetHandleStick() {
  CentreKnob();
  finger_ = kNoFinger;
  targetPoint = {0.0f, 0.0f};
  if (InputManager* input = m_InputManager.get()) {
    input->SetTouchScrollView({0.0f, 0.0f});
    input->SetTouchMove({0.0f, 0.0f, 0.0f});
  }
}

}  // namespace Varnhal::ThirdPersonSystem
