/*
 * Turns pointer drags, wheel steps and normalized positions into changes of the content's
 * anchoredPosition. ComputeBounds measures the viewport and the content in canvas units, and
 * OffsetToBounds turns those bounds into the correction that dragging, wheel steps, gliding and
 * the spring share. The pointer handlers move the content at once, while OnLateFrame does what
 * needs time: it springs, glides, samples the drag's speed and notifies listeners. An enabled drag
 * leaves its speed in velocity_, which the glide picks up once dragging_ is false.
 */
#include "engine/ui/ScrollView.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::ScrollView);

namespace {
// Pulling past an end moves the content less and less, the further it goes.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result grows with the pull but stays below viewSize: with a view of 400, a pull of 200
  // gives about 86. The sign of the pull is kept.
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize * math::Sign(overStretch);
}
}  // namespace

void ScrollView::Describe(Fields& f) {
  f("content", content);
  f("viewport", viewport);
  f("vertical", vertical);
  f("horizontal", horizontal);
  f("movementType", movementType);
  f("elasticity", elasticity);
  f("inertia", inertia);
  f("decelerationRate", decelerationRate);
  f("scrollSensitivity", scrollSensitivity);
  f("clip", clip);
  f("onValueChanged", onValueChanged);
  f.Require(movementType == "elastic" || movementType == "clamped" || movementType == "unrestricted", "movementType",
            "expected \"elastic\", \"clamped\" or \"unrestricted\"");
  // The rate is raised to the power of the frame time, so a value above 1 would make a glide speed
  // up and a negative one has no real result.
  f.Require(decelerationRate >= 0 && decelerationRate <= 1, "decelerationRate", "must be between 0 and 1");
  f.Method("SetVerticalNormalizedPosition", [this](const MethodArg& a) { SetVerticalNormalizedPosition(a.Float()); });
}

RectTransform* ScrollView::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

// Falls back to 1 without a valid layout, so OnDrag can still divide by it.
float ScrollView::Scale() const {
  RectTransform* v = viewRect();
  UiLayout l = v ? v->layout() : UiLayout{};
  return l.valid ? l.scaleFactor : 1.0f;
}

// Both rects are divided by the viewport's scale factor, which puts them in the same units as
// anchoredPosition. Without a viewport, content or valid layouts the result stays invalid, and
// callers must check that or get a zero offset from OffsetToBounds.
ScrollView::Bounds ScrollView::ComputeBounds() const {
  Bounds b;
  RectTransform* v = viewRect();
  RectTransform* c = content.get();
  if (!v || !c) return b;
  UiLayout vl = v->layout(), cl = c->layout();
  if (!vl.valid || !cl.valid) return b;
  float s = vl.scaleFactor;
  UiRect vs = vl.ScreenBounds(), cs = cl.ScreenBounds();
  b.view = {vs.min / s, vs.max / s};
  b.content = {cs.min / s, cs.max / s};
  b.valid = true;
  return b;
}

// Tests the content as if it had already moved by delta, so a caller can correct a position before
// applying it. With a view of 0..400 and content of -300..500, a delta of -150 puts the content's
// top at 350, and the offset is 50.
glm::vec2 ScrollView::OffsetToBounds(const Bounds& b, glm::vec2 delta) const {
  glm::vec2 offset(0.0f);
  if (movementType == "unrestricted" || !b.valid) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cmin = b.content.min[axis] + delta[axis], cmax = b.content.max[axis] + delta[axis];
    float vmin = b.view.min[axis], vmax = b.view.max[axis];
    float csize = cmax - cmin, vsize = vmax - vmin;
    if (csize <= vsize) {
      // Short content rests against the start: the top for lists, the left for rows.
      if (axis == 1)
        offset[axis] = vmax - cmax;
      else
        offset[axis] = vmin - cmin;
      continue;
    }
    // Content longer than the view can leave a gap at one end only, so one correction per axis is
    // enough.
    if (cmin > vmin)
      offset[axis] = vmin - cmin;
    else if (cmax < vmax)
      offset[axis] = vmax - cmax;
  }
  return offset;
}

// An axis that is switched off keeps its present position, whatever the caller worked out for it.
void ScrollView::SetContentPosition(glm::vec2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  if (!horizontal) position.x = c->anchoredPosition.x;
  if (!vertical) position.y = c->anchoredPosition.y;
  c->anchoredPosition = position;
}

float ScrollView::NormalizedPosition(int axis) const {
  Bounds b = ComputeBounds();
  if (!b.valid) return 0;
  float range = b.content.size()[axis] - b.view.size()[axis];
  // With nothing to scroll the division would fail, so the answer is just one end or the other.
  if (range <= 0) return b.view.min[axis] > b.content.min[axis] ? 1.0f : 0.0f;
  // With a view of 0..400 and content of -600..400 the range is 600, and 600 / 600 gives 1, the
  // top. Content pulled past an end gives values outside 0..1.
  return (b.view.min[axis] - b.content.min[axis]) / range;
}

void ScrollView::SetNormalizedPosition(int axis, float position) {
  Bounds b = ComputeBounds();
  RectTransform* c = content.get();
  if (!b.valid || !c) return;
  float range = b.content.size()[axis] - b.view.size()[axis];
  // Inverts NormalizedPosition: in a view starting at 0 with a range of 600, position 0.5 wants
  // the content's lower edge at -300. The position is not clamped here.
  float wantMin = b.view.min[axis] - position * std::max(0.0f, range);
  c->anchoredPosition[axis] += wantMin - b.content.min[axis];
  // A glide left over on this axis would carry the content away from the position just set.
  velocity_[axis] = 0;
}

float ScrollView::verticalNormalizedPosition() const { return NormalizedPosition(1); }
void ScrollView::SetVerticalNormalizedPosition(float position) { SetNormalizedPosition(1, position); }
float ScrollView::horizontalNormalizedPosition() const { return NormalizedPosition(0); }
void ScrollView::SetHorizontalNormalizedPosition(float position) { SetNormalizedPosition(0, position); }

// Stops a glide before any drag has begun, so a press alone is enough to halt the list.
void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity_ = glm::vec2(0.0f); }

void ScrollView::OnBeginDrag(const PointerEventData& d) {
  // The first pointer owns the drag; a second one cannot restart it from another place.
  if (!content || dragging_) return;
  dragging_ = true;
  dragPointer_ = d.pointerId;
  // From where the press began: the content stays under the finger, threshold included.
  pointerStart_ = d.pressPosition;
  contentStart_ = content->anchoredPosition;
  velocity_ = glm::vec2(0.0f);
  springVelocity_ = glm::vec2(0.0f);
}

void ScrollView::OnDrag(const PointerEventData& d) {
  RectTransform* c = content.get();
  if (!dragging_ || d.pointerId != dragPointer_ || !c) return;
  // Measured from the start of the drag rather than from the last event, so rounding and rubber
  // resistance don't build up. Screen pixels become canvas units here.
  glm::vec2 delta = (d.position - pointerStart_) / Scale();
  glm::vec2 position = contentStart_ + delta;
  // Past an end the content follows the finger ever more reluctantly.
  glm::vec2 current = c->anchoredPosition;
  Bounds b = ComputeBounds();
  // The bounds belong to where the content is now, so the offset is asked for the step from there
  // to the wanted position. Adding the offset gives the edge itself, and taking RubberDelta off it
  // lets part of the pull show.
  glm::vec2 offset = OffsetToBounds(b, position - current);
  if (movementType == "elastic") {
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0)
        position[axis] = position[axis] + offset[axis] - RubberDelta(offset[axis], b.view.size()[axis]);
  } else if (movementType == "clamped") {
    position += offset;
  }
  SetContentPosition(position);
}

// velocity_ is left alone, since OnLateFrame glides on with it.
void ScrollView::OnEndDrag(const PointerEventData& d) {
  if (d.pointerId == dragPointer_) dragging_ = false;
}

void ScrollView::OnScroll(const PointerEventData& d) {
  RectTransform* c = content.get();
  if (!c) return;
  glm::vec2 delta = d.scrollDelta;
  // A row that scrolls only sideways uses the ordinary wheel's vertical steps.
  if (!vertical && horizontal) delta = {delta.y, 0};
  // A wheel step down shows what is further down: the content moves up.
  glm::vec2 position = c->anchoredPosition + glm::vec2(delta.x, -delta.y) * scrollSensitivity;
  // Elastic content may overshoot here; OnLateFrame brings it back.
  if (movementType == "clamped") position += OffsetToBounds(ComputeBounds(), position - c->anchoredPosition);
  SetContentPosition(position);
}

void ScrollView::OnEnable() {
  dragging_ = false;
  velocity_ = glm::vec2(0.0f);
}

void ScrollView::OnLateFrame() {
  RectTransform* c = content.get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  Bounds b = ComputeBounds();
  glm::vec2 offset = OffsetToBounds(b, glm::vec2(0.0f));
  glm::vec2 position = c->anchoredPosition;
  // The offset counts even at rest, so content that was resized or moved out of bounds is still
  // brought back.
  if (!dragging_ && dt > 0 && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
    for (int axis = 0; axis < 2; ++axis) {
      if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
        velocity_[axis] = 0;
        continue;
      }
      if (movementType == "elastic" && offset[axis] != 0) {
        float v = springVelocity_[axis];
        float target = position[axis] + offset[axis];
        // springVelocity_ carries the spring's speed from frame to frame through v. The lower
        // limit keeps the smoothing time above zero when elasticity is 0.
        position[axis] = math::SmoothDamp(position[axis], target, v, std::max(elasticity, 0.01f), dt);
        // Snapping over the last fraction of a unit ends the spring instead of letting it creep.
        if (std::fabs(target - position[axis]) < 0.05f) {
          position[axis] = target;
          v = 0;
        }
        springVelocity_[axis] = v;
        velocity_[axis] = 0;
      } else if (inertia) {
        // The power makes the slowdown independent of frame rate: at 0.135 and 60 frames a second
        // each frame keeps about 0.967, which is 0.135 after 60 frames.
        velocity_[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
        position[axis] += velocity_[axis] * dt;
      } else {
        velocity_[axis] = 0;
      }
    }
    if (movementType == "clamped") position += OffsetToBounds(b, position - c->anchoredPosition);
    SetContentPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    glm::vec2 newVelocity = (c->anchoredPosition - prevPosition_) / dt;
    // Blends in about a sixth of the newest speed per frame at 60 frames a second, so one jerky
    // frame doesn't decide the flick, and holding still before letting go lets the speed fade.
    velocity_ = glm::mix(velocity_, newVelocity, std::min(1.0f, dt * 10));
  }
  // Stored in every frame that has content, dragging or not, so a new drag's first speed sample
  // spans one frame only.
  prevPosition_ = c->anchoredPosition;
  if (c->anchoredPosition != lastNotified_) {
    // The huge starting value marks that nothing was recorded yet; the first position is stored
    // without notifying.
    bool first = lastNotified_.x > 1e29f;
    lastNotified_ = c->anchoredPosition;
    if (!first)
      onValueChanged.Invoke(MethodArg(vertical ? verticalNormalizedPosition() : horizontalNormalizedPosition()));
  }
}

}  // namespace engine
