/*
 * Lets keys or a gamepad work the widgets by keeping one of them selected. Each frame OnFrame
 * handles cancel, drops a selection that can no longer be used, then handles submit, and last
 * turns the axes into single or repeated moves. The active NavigationScope, if there is one,
 * limits which widgets can be reached and receives cancel; otherwise this object's own children
 * and onCancel serve. Changes of selection go through Select, which keeps the widgets' selected
 * flags in step and scrolls the new one into view.
 */
#include "engine/ui/UiNavigator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/NavigationScope.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

ENGINE_REGISTER_COMPONENT(engine::UiNavigator);

namespace engine {

namespace {

glm::vec2 CenterOf(const Selectable& s) { return RectTransform::LayoutOf(s.object()).ScreenBounds().center(); }

// The root counts as inside itself.
bool Inside(const SceneObject& object, const SceneObject& root) {
  for (const SceneObject* o = &object; o; o = o->parentObject())
    if (o == &root) return true;
  return false;
}

}  // namespace

void UiNavigator::Describe(Fields& f) {
  f("firstSelected", firstSelected);
  f("onCancel", onCancel);
  f("scopesOnly", scopesOnly);
  f("submitButton", submitButton);
  f("cancelButton", cancelButton);
  f("horizontalAxis", horizontalAxis);
  f("verticalAxis", verticalAxis);
  f("repeatDelay", repeatDelay);
  f("repeatRate", repeatRate);
  f("sliderStep", sliderStep);
  // repeatRate is the time between repeats, so 0 would move the selection on every frame while a
  // direction is held.
  f.Require(repeatDelay >= 0 && repeatRate > 0, "repeatRate", "repeat times must be positive");
  f.Method("Submit", [this](const MethodArg&) { Submit(); });
  f.Method("Cancel", [this](const MethodArg&) { Cancel(); });
}

// The scope with the highest shownOrder wins, so a dialog opened over another takes over
// navigation.
NavigationScope* UiNavigator::activeScope() const {
  NavigationScope* best = nullptr;
  for (NavigationScope* s : scene().FindObjectsOfType<NavigationScope>())
    if (s->isActiveAndEnabled() && (!best || s->shownOrder() > best->shownOrder())) best = s;
  return best;
}

std::vector<Selectable*> UiNavigator::Candidates() const {
  NavigationScope* scope = activeScope();
  const SceneObject& root = scope ? scope->object() : object();
  std::vector<Selectable*> out;
  for (Selectable* s : root.GetComponentsInChildren<Selectable>())
    if (s->isActiveAndEnabled() && s->IsInteractable()) out.push_back(s);
  return out;
}

// The scope passed in only supplies the preferred widget, while the candidates come from the
// active scope, so callers pass activeScope(). A preferred widget that can't be used now gives way
// to the first candidate.
Selectable* UiNavigator::FirstOf(NavigationScope* scope) const {
  auto candidates = Candidates();
  Selectable* preferred = scope ? scope->firstSelected.get() : firstSelected.get();
  if (preferred && std::find(candidates.begin(), candidates.end(), preferred) != candidates.end()) return preferred;
  return candidates.empty() ? nullptr : candidates.front();
}

// Selecting the same widget again does nothing, not even scroll.
void UiNavigator::Select(Selectable* selectable) {
  if (selected_.get() == selectable) return;
  if (Selectable* old = selected_.get()) old->SetSelected(false);
  selected_ = selectable;
  if (selectable) {
    selectable->SetSelected(true);
    ScrollIntoView(*selectable);
  }
}

// The direction must not be zero, because it gets normalized. Without a usable selection the first
// move only picks a starting widget.
void UiNavigator::Move(glm::vec2 direction) {
  auto candidates = Candidates();
  Selectable* current = selected_.get();
  if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
    Select(FirstOf(activeScope()));
    return;
  }
  if (auto* slider = dynamic_cast<Slider*>(current); slider && direction.x != 0.0f && direction.y == 0.0f) {
    float step = sliderStep * (slider->maxValue - slider->minValue);
    // A sliderStep of 0.1 over 0..3 gives 0.3, which would round to 0 and never move a
    // whole-number slider, hence the minimum of 1.
    if (slider->wholeNumbers) step = std::max(1.0f, std::round(step));
    // A bottomToTop slider falls through, so a sideways move leaves it for a neighbour.
    bool reversed = slider->direction == "bottomToTop";
    if (!reversed) {
      slider->SetValue(slider->value + (direction.x > 0 ? step : -step));
      return;
    }
  }
  const glm::vec2 from = CenterOf(*current);
  const glm::vec2 dir = glm::normalize(direction);
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* s : candidates) {
    if (s == current) continue;
    glm::vec2 d = CenterOf(*s) - from;
    float along = glm::dot(d, dir);
    // Skips widgets that are behind or level with the current one.
    if (along <= 1.0f) continue;
    float across = std::fabs(d.x * dir.y - d.y * dir.x);
    if (across > along * 2.0f) continue;  // well off to the side: not "that way"
    // Distance to the side costs double. Moving right, a widget at (100, 0) scores 100 and beats
    // one at (60, 40), which scores 60 + 80 = 140; one at (30, 70) was already rejected because 70
    // exceeds 60.
    float score = along + across * 2.0f;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  if (best) Select(best);
}

void UiNavigator::Submit() {
  Selectable* s = selected_.get();
  if (!s || !s->isActiveAndEnabled() || !s->IsInteractable()) {
    // The first press shows where the selection is rather than pressing something unseen; in a
    // dialog with one thing to press (a message's OK) there is no choosing to show, and it
    // presses it. Not in the frame the dialog appears, though: the press that was meant for what
    // came before it (a jump on the same button) does not dismiss it unread.
    NavigationScope* scope = activeScope();
    Select(FirstOf(scope));
    s = selected_.get();
    if (!s || !scope || Candidates().size() != 1 || scope->shownFrame() >= Time::frameCount()) return;
  }
  // Only buttons and toggles react to submit; on a slider it does nothing.
  if (auto* b = dynamic_cast<Button*>(s))
    b->Press();
  else if (auto* t = dynamic_cast<Toggle*>(s))
    t->SetIsOn(!t->isOn);
}

void UiNavigator::Cancel() {
  if (NavigationScope* scope = activeScope())
    scope->onCancel.Invoke();
  else
    onCancel.Invoke();
}

// Looks for the nearest ScrollView above the widget and moves it just far enough, plus a margin of
// a quarter of the widget's height. Its own viewport and content rects are compared on screen.
void UiNavigator::ScrollIntoView(Selectable& s) {
  ScrollView* view = nullptr;
  for (SceneObject* o = s.object().parentObject(); o && !view; o = o->parentObject())
    view = o->GetComponent<ScrollView>();
  if (!view || !view->content || !view->vertical) return;
  RectTransform* viewport = view->viewRect();
  if (!viewport) return;
  UiRect v = viewport->screenRect();
  UiRect c = view->content->screenRect();
  UiRect e = RectTransform::LayoutOf(s.object()).ScreenBounds();
  float range = c.size().y - v.size().y;
  if (range <= 0.0f) return;
  float margin = e.size().y * 0.25f;
  float n = view->verticalNormalizedPosition();
  // With a viewport of 400 and content of 1000 the range is 600; a widget whose top and margin
  // stick out by 90 adds 0.15. Screen units cancel out in the division. The top is checked first,
  // so it wins for a widget too tall to fit.
  if (e.max.y + margin > v.max.y)
    n += (e.max.y + margin - v.max.y) / range;
  else if (e.min.y - margin < v.min.y)
    n -= (v.min.y - (e.min.y - margin)) / range;
  else
    return;
  // Ends the glide on both axes; setting the position clears only the vertical speed.
  view->StopMovement();
  // Clamped so that the margin of the first or last widget doesn't pull the content past its end.
  view->SetVerticalNormalizedPosition(std::clamp(n, 0.0f, 1.0f));
}

// Takes the selected look off the widget, since nothing would steer it any more.
void UiNavigator::OnDisable() { Select(nullptr); }

void UiNavigator::OnFrame() {
  NavigationScope* scope = activeScope();
  // Comes before the scopesOnly test, so cancel reaches onCancel even with no scope open. It ends
  // the frame's work because listeners may change which scope is active.
  if (Input::HasButton(cancelButton) && Input::GetButtonDown(cancelButton)) {
    Cancel();
    return;
  }
  if (scopesOnly && !scope) {
    Select(nullptr);
    // Forgetting the held direction makes one that is still held when a scope appears count as a
    // new press.
    heldDirection_ = {0, 0};
    return;
  }
  // A selection that was hidden or switched off is dropped rather than pressed blind.
  if (Selectable* s = selected_.get()) {
    if (!s->isActiveAndEnabled() || !s->IsInteractable() || (scope && !Inside(s->object(), scope->object())))
      Select(nullptr);
  }

  if (Input::HasButton(submitButton) && Input::GetButtonDown(submitButton)) {
    Submit();
    return;
  }

  // Reduces an axis to -1, 0 or 1, with everything up to half deflection ignored. An unnamed or
  // unknown axis reads as 0.
  auto axis = [](const std::string& name) {
    if (name.empty() || !Input::HasAxis(name)) return 0;
    float v = Input::GetAxisRaw(name);
    return v > 0.5f ? 1 : (v < -0.5f ? -1 : 0);
  };
  glm::ivec2 dir{axis(horizontalAxis), axis(verticalAxis)};
  if (dir.x != 0 && dir.y != 0) dir.y = 0;  // a diagonal stick moves sideways
  if (dir == glm::ivec2(0)) {
    heldDirection_ = dir;
    return;
  }
  bool move = false;
  // A new direction moves at once and then waits. With repeatDelay 0.4 and repeatRate 0.1, holding
  // moves at about 0, 0.4, 0.5 and 0.6 seconds.
  if (dir != heldDirection_) {
    move = true;
    repeatTimer_ = repeatDelay;
  } else {
    repeatTimer_ -= Time::unscaledDeltaTime();
    if (repeatTimer_ <= 0.0f) {
      move = true;
      // Adding rather than assigning keeps the overshoot: a timer at -0.02 becomes 0.08, so the
      // pace holds at uneven frame rates.
      repeatTimer_ += repeatRate;
    }
  }
  heldDirection_ = dir;
  if (move) Move(glm::vec2(dir));
}

}  // namespace engine
