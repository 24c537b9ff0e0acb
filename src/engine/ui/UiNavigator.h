// Keyboard and gamepad navigation of a canvas: the arrow keys or the stick (the "Horizontal" and
// "Vertical" axes) move the selection to the nearest usable widget in that direction, "Submit"
// (Enter, A) presses the selected button or flips the selected toggle, left and right move a
// selected slider, and "Cancel" (Escape, B, the phone's back key) runs onCancel, or the onCancel
// of the dialog (NavigationScope) shown last. Nothing is selected until a navigation key is
// used, so a touch or mouse player never sees a focus ring (the first Submit only shows it,
// unless a dialog has only one thing to press); a selected widget inside a scroll view is scrolled
// into sight. Works in unscaled time (menus over a paused game).
//
// With scopesOnly set the navigator moves and presses only while a NavigationScope is shown: a
// level's canvas leaves the arrows and A to the character until a dialog opens (Cancel still
// reaches onCancel, to open one).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace engine {

class NavigationScope;
class Selectable;

class UiNavigator : public Component {
 public:
  Ref<Selectable> firstSelected;
  EventList onCancel;
  bool scopesOnly = false;
  std::string submitButton = "Submit";
  std::string cancelButton = "Cancel";
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float repeatDelay = 0.4f;  // seconds a direction is held before it repeats
  float repeatRate = 0.15f;  // seconds between repeats
  float sliderStep = 0.1f;   // of a slider's range per press

  Selectable* selected() const { return selected_.get(); }
  // The dialog navigation keeps to now (null: the whole canvas).
  NavigationScope* activeScope() const;
  // The usable widgets navigation can reach now, in scene order.
  std::vector<Selectable*> Candidates() const;

  void Select(Selectable* selectable);
  // Moves the selection one step in a screen direction (x right, y up); selects the first
  // widget when nothing usable is selected.
  void Move(glm::vec2 direction);
  // Presses the selected widget; with nothing usable selected, selects the first one instead, and
  // presses it too when it is the only one of a dialog (not in the frame the dialog appeared).
  void Submit();
  void Cancel();

  void OnFrame() override;
  void OnDisable() override;
  void Describe(Fields& f) override;

 private:
  Selectable* FirstOf(NavigationScope* scope) const;
  void ScrollIntoView(Selectable& s);

  Ref<Selectable> selected_;
  glm::ivec2 heldDirection_{0};
  float repeatTimer_ = 0.0f;
};

}  // namespace engine
