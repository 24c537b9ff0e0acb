// The base of the widgets a player presses (Button, Toggle, Slider): it tracks pointers over and
// on it and tints its target graphic for the normal, highlighted (mouse over), pressed and
// disabled looks; the widget that keyboard or gamepad navigation has selected (UiNavigator) shows
// selectedColor and a focus ring. A widget is usable when `interactable` is set and no canvas group above it says
// otherwise; an unusable widget shows disabledColor (greyed) and ignores presses. Tints fade in
// unscaled time, so menus work while the game is paused.
#pragma once

#include <set>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // default: the graphic on this object
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.94f, 0.94f, 0.94f, 1.0f};
  glm::vec4 pressedColor{0.72f, 0.72f, 0.72f, 1.0f};
  glm::vec4 disabledColor{0.62f, 0.62f, 0.62f, 0.6f};
  float fadeDuration = 0.08f;
  // Focused by keys or a gamepad (set by whoever steps through the widgets): drawn in
  // selectedColor. Not saved in files.
  bool selected = false;
  glm::vec4 selectedColor{1.2f, 1.2f, 1.2f, 1.0f};

  bool IsInteractable() const;
  // Held down by a pointer that is still over it.
  bool isPressed() const;
  bool isHighlighted() const { return !hovering_.empty(); }
  // Chosen by keyboard or gamepad navigation (UiNavigator): the selected look and a focus ring.
  bool isSelected() const { return selected; }
  void SetSelected(bool on) { selected = on; }
  // The tint it is heading for now.
  glm::vec4 TargetTint() const;

  void OnPointerDown(const PointerEventData& data) override;
  void OnPointerUp(const PointerEventData& data) override;
  void OnPointerEnter(const PointerEventData& data) override;
  void OnPointerExit(const PointerEventData& data) override;

  void OnCreate() override;
  void OnStart() override;
  void OnDisable() override;
  void OnLateFrame() override;
  void Describe(Fields& f) override;

 protected:
  void ApplyTint(bool instant);

 private:
  std::set<int> down_;      // pointers pressing it
  std::set<int> hovering_;  // pointers over it
  glm::vec4 currentTint_{1.0f};
  glm::vec4 fadeFrom_{1.0f};
  glm::vec4 fadeTo_{1.0f};
  float fadeT_ = 1;
};

}  // namespace engine
