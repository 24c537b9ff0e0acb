// A push button: a click (press and release on it, not taken over by a drag such as a scroll)
// runs onClick, when the button is usable. Press() does the same from code or an event list.
#pragma once

#include "engine/core/EventList.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  EventList onClick;

  void Press();
  void OnPointerClick(const PointerEventData& data) override;
  void Describe(Fields& f) override;
};

}  // namespace engine
