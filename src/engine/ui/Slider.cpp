/*
 * Maps a pointer position to a value and the value to anchors. Presses and drags go through
 * SetFromPointer to SetValue, which cleans the value, updates the visuals and notifies if it
 * changed. OnLateFrame places the fill and handle again, which is how direct writes to value reach
 * the screen.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Slider);

void Slider::Describe(Fields& f) {
  Selectable::Describe(f);
  f("value", value);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("wholeNumbers", wholeNumbers);
  f("direction", direction);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
  f("onValueChanged", onValueChanged);
  f.Require(maxValue > minValue, "maxValue", "must be above minValue");
  f.Require(direction == "leftToRight" || direction == "bottomToTop", "direction",
            "expected \"leftToRight\" or \"bottomToTop\"");
  f.Method("SetValue", [this](const MethodArg& a) { SetValue(a.Float()); });
}

// Clamps first, then rounds: with whole numbers in 0..10, 7.6 becomes 8 and 12 becomes 10.
float Slider::Clean(float v) const {
  v = math::Clamp(v, minValue, maxValue);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (maxValue <= minValue) return 0;
  return math::InverseLerp(minValue, maxValue, value);
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clean(v);
  UpdateVisuals();
}

// Compares after cleaning, so a drag from 7.6 to 7.9 with whole numbers stays at 8 and sends
// nothing.
void Slider::SetValue(float v) {
  float before = value;
  SetValueWithoutNotify(v);
  if (value != before) onValueChanged.Invoke(MethodArg(value));
}

void Slider::SetFromPointer(const PointerEventData& d) {
  if (!IsInteractable()) return;
  // Along the area the handle moves in (the handle's parent), else the slider's own rect.
  const RectTransform* area = nullptr;
  // The handle's anchors are fractions of its parent, so measuring along that parent keeps the
  // handle under the pointer.
  if (RectTransform* h = handleRect.get())
    if (Transform* p = h->transform().parent()) area = p->object().GetComponent<RectTransform>();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  UiLayout l = area->layout();
  glm::vec2 local;
  if (!l.valid || !l.ToLocal(d.position, local)) return;
  int axis = direction == "bottomToTop" ? 1 : 0;
  float span = l.rect.size()[axis];
  if (span <= 0) return;
  // A pointer 50 units along a span of 200 gives 0.25, which is 12.5 between 10 and 20. Pointers
  // beyond the ends give the end values.
  float t = math::Clamp01((local[axis] - l.rect.min[axis]) / span);
  SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnPointerDown(const PointerEventData& d) {
  Selectable::OnPointerDown(d);
  // The base method returning early for an unusable widget doesn't stop this call, so
  // SetFromPointer checks again.
  SetFromPointer(d);
}

// Lets the handle follow from the first small movement.
void Slider::OnInitializePotentialDrag(PointerEventData& d) { d.useDragThreshold = false; }

void Slider::OnDrag(const PointerEventData& d) { SetFromPointer(d); }

void Slider::OnStart() {
  Selectable::OnStart();
  // Brings a loaded value into range without notifying anyone.
  value = Clean(value);
  UpdateVisuals();
}

void Slider::OnLateFrame() {
  Selectable::OnLateFrame();
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  int axis = direction == "bottomToTop" ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    // The fill stretches from the start to t, while the handle's two anchors meet at t. The other
    // axis keeps its own anchors.
    fill->anchorMin[axis] = 0;
    fill->anchorMax[axis] = t;
  }
  if (RectTransform* h = handleRect.get()) {
    h->anchorMin[axis] = t;
    h->anchorMax[axis] = t;
  }
}

}  // namespace engine
