/*
 * Gathers pointer presses between frames and passes them to one button record as pressed, released
 * and held flags. OnFrame sends the two edge flags once and clears them; while no record is bound
 * it leaves them pending. A button disabled while held writes its release straight to the record,
 * and SettleHiddenRelease withdraws that edge in a later frame.
 */
#include "game/character/input/MobileButton.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/character/input/InputButton.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::MobileButton);

void MobileButton::Describe(engine::Fields& f) {
  f("m_InputReference", m_InputReference);
  f("m_TargetGraphic", m_TargetGraphic);
  f("NormalColor", NormalColor);
  f("PressedColor", PressedColor);
  f("m_FirstLevel", m_FirstLevel);
  f.Require(m_FirstLevel >= -1, "m_FirstLevel", "must be -1 (no level) or a level number");
}

void MobileButton::OnCreate() {
  if (!m_TargetGraphic) m_TargetGraphic = GetComponent<engine::Graphic>();
}

void MobileButton::SetInputManager(InputManager* manager) {
  m_InputManager = manager;
  // Null for InputReference::Zoom, which has no record; bound() is then false and presses go
  // nowhere.
  m_Button = manager ? manager->GetInputReference(m_InputReference) : nullptr;
}

bool MobileButton::bound() const { return m_Button && m_InputManager; }

void MobileButton::OnPointerDown(const engine::PointerEventData& data) {
  bool wasHeld = !fingers_.empty();
  fingers_.insert(data.pointerId);
  if (wasHeld) return;
  wasPressed = true;
  pressing = true;
}

void MobileButton::OnPointerUp(const engine::PointerEventData& data) {
  // A pointer that did not press here is ignored, and with two fingers down the first to lift
  // changes nothing.
  if (!fingers_.erase(data.pointerId) || !fingers_.empty()) return;
  wasReleased = true;
  pressing = false;
}

void MobileButton::OnFrame() {
  if (!bound()) return;
  m_Button->SetTouchState(wasPressed, wasReleased, pressing);
  wasPressed = false;
  wasReleased = false;
  if (engine::Graphic* g = m_TargetGraphic.get()) g->tint = pressing ? PressedColor : NormalColor;
}

void MobileButton::OnDisable() {
  const bool held = pressing;
  fingers_.clear();
  pressing = false;
  wasPressed = false;
  wasReleased = held;  // shown again before this is settled, it still reports the release
  if (engine::Graphic* g = m_TargetGraphic.get()) g->tint = NormalColor;
  if (!held || !bound()) return;
  m_Button->SetTouchState(false, true, false);
  hiddenReleaseFrame_ = engine::Time::frameCount();
}

void MobileButton::OnEnable() { hiddenReleaseFrame_ = -1; }

void MobileButton::SettleHiddenRelease() {
  // The comparison is strict: a release written in frame 10 survives calls in frame 10 and is
  // cleared by the first call in frame 11 or later.
  if (hiddenReleaseFrame_ < 0 || engine::Time::frameCount() <= hiddenReleaseFrame_) return;
  hiddenReleaseFrame_ = -1;
  wasReleased = false;
  if (bound()) m_Button->SetTouchState(false, false, false);
}

}  // namespace Varnhal::ThirdPersonSystem
