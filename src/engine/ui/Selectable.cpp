/*
 * Keeps two sets of pointer ids, those pressing the widget and those over it, and derives its look
 * from them. The pointer handlers mostly just edit the sets; OnLateFrame then has ApplyTint move
 * the graphic's tint toward whatever TargetTint picks. Presses, OnStart and OnDisable skip the
 * fade.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::Describe(Fields& f) {
  f("interactable", interactable);
  f("targetGraphic", targetGraphic);
  f("normalColor", normalColor);
  f("highlightedColor", highlightedColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
  f("selectedColor", selectedColor);
  f("fadeDuration", fadeDuration);
}

void Selectable::OnCreate() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnStart() { ApplyTint(true); }

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::EffectOn(object()).interactable; }

// A pointer must be in both sets. Sliding off while holding ends the pressed look, and sliding
// back restores it because down_ still has the id.
bool Selectable::isPressed() const {
  for (int id : down_)
    if (hovering_.count(id)) return true;
  return false;
}

// The order is the priority: disabled beats everything, and a selected widget under a pointer
// shows the highlight, with the focus ring still marking it.
glm::vec4 Selectable::TargetTint() const {
  if (!IsInteractable()) return disabledColor;
  if (isPressed()) return pressedColor;
  if (isHighlighted()) return highlightedColor;
  if (selected) return selectedColor;
  return normalColor;
}

void Selectable::ApplyTint(bool instant) {
  glm::vec4 target = TargetTint();
  // A change of target in mid-fade starts from the tint now on screen, so the colour doesn't jump.
  if (target != fadeTo_) {
    fadeFrom_ = currentTint_;
    fadeTo_ = target;
    fadeT_ = 0;
  }
  if (instant || fadeDuration <= 0) {
    fadeT_ = 1;
  } else {
    // With a fadeDuration of 0.08 and frames of 0.016 seconds, each frame adds 0.2 and the fade
    // takes five frames.
    fadeT_ = std::min(1.0f, fadeT_ + Time::unscaledDeltaTime() / fadeDuration);
  }
  currentTint_ = glm::mix(fadeFrom_, fadeTo_, fadeT_);
  if (Graphic* g = targetGraphic.get()) {
    g->tint = currentTint_;
    g->focusRing = selected ? 1.0f : 0.0f;
  }
}

void Selectable::OnPointerDown(const PointerEventData& d) {
  if (!IsInteractable()) return;
  down_.insert(d.pointerId);
  // Counts the presser as hovering too, so isPressed holds even if no enter event came first.
  hovering_.insert(d.pointerId);
  ApplyTint(true);  // a press shows at once
}

void Selectable::OnPointerUp(const PointerEventData& d) {
  // Runs without checking IsInteractable, so a widget switched off during a press still forgets
  // the pointer.
  down_.erase(d.pointerId);
  // A finger lifted is gone; the mouse stays where it is.
  if (d.pointerId != PointerEventData::kMouse) hovering_.erase(d.pointerId);
}

void Selectable::OnPointerEnter(const PointerEventData& d) { hovering_.insert(d.pointerId); }
void Selectable::OnPointerExit(const PointerEventData& d) { hovering_.erase(d.pointerId); }

// Forgets every pointer and finishes any fade, so the widget doesn't come back looking pressed or
// half faded.
void Selectable::OnDisable() {
  down_.clear();
  hovering_.clear();
  currentTint_ = fadeFrom_ = fadeTo_ = interactable ? normalColor : disabledColor;
  fadeT_ = 1;
  if (Graphic* g = targetGraphic.get()) {
    g->tint = currentTint_;
    g->focusRing = selected ? 1.0f : 0.0f;
  }
}

void Selectable::OnLateFrame() { ApplyTint(false); }

}  // namespace engine
