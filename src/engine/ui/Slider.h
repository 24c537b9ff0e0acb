// A slider: value between minValue and maxValue, set by pressing or dragging along it (left to
// right, or bottom to top), shown by a fill rect that grows from the start and a handle that
// moves along the handle's parent. onValueChanged runs with the new value (a float) when a
// player moves it or SetValue changes it; writing `value` directly only moves the look.
#pragma once

#include <string>

#include "engine/core/EventList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  float value = 0.0f;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  std::string direction = "leftToRight";  // or "bottomToTop"
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  EventList onValueChanged;

  float normalizedValue() const;
  void SetValue(float v);
  void SetValueWithoutNotify(float v);

  void OnPointerDown(const PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;

  void OnStart() override;
  void OnLateFrame() override;
  void Describe(Fields& f) override;

  // Keeps the fill and the handle where the value says.
  void UpdateVisuals();

 private:
  float Clean(float v) const;
  void SetFromPointer(const PointerEventData& data);
};

}  // namespace engine
