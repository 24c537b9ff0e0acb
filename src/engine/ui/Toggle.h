// An on/off switch: a click flips isOn and runs onValueChanged with the new value (a bool).
// `graphic` (a check mark) fades in while on; `knob` slides from the left end of its parent to
// the right end; with onColor set (alpha above 0) the target graphic's colour moves between
// offColor and onColor, for a sliding-switch look.
//
// Writing isOn directly changes the look without notifying; SetIsOn notifies when it changes.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/EventList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool isOn = true;
  EventList onValueChanged;
  Ref<Graphic> graphic;
  Ref<RectTransform> knob;
  glm::vec4 onColor{0.0f};
  glm::vec4 offColor{0.55f, 0.58f, 0.64f, 1.0f};
  float switchDuration = 0.12f;

  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEventData& data) override;

  void OnStart() override;
  void OnLateFrame() override;
  void Describe(Fields& f) override;

 private:
  void UpdateLook(bool instant);
  float shown_ = -1;  // 0 off .. 1 on, animated
};

}  // namespace engine
