/*
 * Keeps the drawn position shown_ apart from the state isOn. Clicks, setters and direct writes
 * change isOn at once, and UpdateLook then walks shown_ toward it on each late frame, so the look
 * catches up however the state was changed.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Toggle);

void Toggle::Describe(Fields& f) {
  Selectable::Describe(f);
  f("isOn", isOn);
  f("onValueChanged", onValueChanged);
  f("graphic", graphic);
  f("knob", knob);
  f("onColor", onColor);
  f("offColor", offColor);
  f("switchDuration", switchDuration);
  f.Method("SetIsOn", [this](const MethodArg& a) { SetIsOn(a.Bool()); });
  f.Method("Flip", [this](const MethodArg&) { SetIsOn(!isOn); });
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  // Stored before the listeners run, so one that reads isOn sees the new value.
  isOn = on;
  onValueChanged.Invoke(MethodArg(isOn));
}

void Toggle::SetIsOnWithoutNotify(bool on) { isOn = on; }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn);
}

void Toggle::OnStart() {
  Selectable::OnStart();
  UpdateLook(true);
}

void Toggle::OnLateFrame() {
  Selectable::OnLateFrame();
  UpdateLook(false);
}

void Toggle::UpdateLook(bool instant) {
  float target = isOn ? 1.0f : 0.0f;
  if (instant || shown_ < 0 || switchDuration <= 0) {
    shown_ = target;
  } else {
    float step = Time::unscaledDeltaTime() / switchDuration;
    // With 0.12 s and a 0.03 s frame the step is 0.25, four frames end to end; min and max stop it
    // overshooting.
    shown_ = shown_ < target ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
  }
  // Smoothstep eases both ends: 0.25 becomes 0.156, while 0 and 1 stay put.
  float t = shown_ * shown_ * (3 - 2 * shown_);
  if (Graphic* g = graphic.get()) g->visibility = t;
  if (RectTransform* k = knob.get()) {
    k->anchorMin.x = k->anchorMax.x = t;
    k->pivot.x = t;
  }
  if (onColor.a > 0)
    if (Graphic* g = targetGraphic.get()) g->color = glm::mix(offColor, onColor, t);
}

}  // namespace engine
