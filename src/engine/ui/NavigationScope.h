// A part of a canvas that keyboard and gamepad navigation keeps to while it is shown: a dialog.
// While one or more scopes are active, UiNavigator moves only between the widgets of the one shown
// last, starts on its firstSelected, and Cancel (Escape, B, the phone's back key) runs the scope's
// onCancel instead of the navigator's.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace engine {

class Selectable;

class NavigationScope : public Component {
 public:
  Ref<Selectable> firstSelected;
  EventList onCancel;

  // Higher for a scope shown later.
  uint64_t shownOrder() const { return order_; }
  // The frame it was last shown in.
  int64_t shownFrame() const { return shownFrame_; }

  void OnEnable() override;
  void Describe(Fields& f) override;

 private:
  uint64_t order_ = 0;
  int64_t shownFrame_ = 0;
};

}  // namespace engine
