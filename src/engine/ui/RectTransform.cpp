/*
 * Works out where a canvas element lies by climbing its parents to the root canvas, then composing
 * one 2D transform per element on the way back down. Nothing is cached: each query repeats the
 * climb, so a changed parent shows at once. The results travel as UiLayout values, and a default,
 * invalid one stands for an object outside any canvas.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::RectTransform);

namespace {

glm::mat3 Translate2D(glm::vec2 t) {
  glm::mat3 m(1.0f);
  // glm matrices are stored by column, so the third column holds the translation.
  m[2] = glm::vec3(t, 1.0f);
  return m;
}

// Scales first, then turns: at 90 degrees with scale (2, 1), the point (1, 0) goes to (0, 2).
glm::mat3 RotateScale2D(float degrees, glm::vec2 s) {
  float a = glm::radians(degrees);
  float c = std::cos(a), sn = std::sin(a);
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(c * s.x, sn * s.x, 0);
  m[1] = glm::vec3(-sn * s.y, c * s.y, 0);
  return m;
}

// The turn of an object in the screen plane: where its local x axis points.
float RotationZ(const Transform& t) {
  glm::vec3 x = t.localRotation() * glm::vec3(1, 0, 0);
  // An axis pointing straight out of the screen has no direction in the plane, so the turn counts
  // as zero.
  if (std::fabs(x.x) < 1e-7f && std::fabs(x.y) < 1e-7f) return 0;
  return glm::degrees(std::atan2(x.y, x.x));
}

}  // namespace

bool UiLayout::ToLocal(glm::vec2 screen, glm::vec2& local) const {
  float det = glm::determinant(toScreen);
  // Leaves `local` untouched on failure.
  if (std::fabs(det) < 1e-12f) return false;
  local = glm::vec2(glm::inverse(toScreen) * glm::vec3(screen, 1.0f));
  return true;
}

void UiLayout::ScreenCorners(glm::vec2 out[4]) const {
  out[0] = ToScreen(rect.min);
  out[1] = ToScreen({rect.max.x, rect.min.y});
  out[2] = ToScreen(rect.max);
  out[3] = ToScreen({rect.min.x, rect.max.y});
}

UiRect UiLayout::ScreenBounds() const {
  glm::vec2 c[4];
  ScreenCorners(c);
  // Starts from a real corner, since a zero rect would pull the screen origin into the bounds.
  UiRect r{c[0], c[0]};
  for (int i = 1; i < 4; ++i) {
    r.min = glm::min(r.min, c[i]);
    r.max = glm::max(r.max, c[i]);
  }
  return r;
}

glm::vec2 UiLayout::PixelScale() const {
  // A column's length is free of rotation, and a mirrored axis still gives a positive scale.
  return {glm::length(glm::vec2(toScreen[0])), glm::length(glm::vec2(toScreen[1]))};
}

UiLayout UiLayout::Child(const UiLayout& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                         glm::vec2 anchoredPosition, glm::vec2 sizeDelta, float rotationDegrees, glm::vec2 scale) {
  // The copy hands down valid, canvas and scaleFactor; rect and toScreen are replaced below.
  UiLayout out = parent;
  glm::vec2 psize = parent.rect.size();
  glm::vec2 aMin = parent.rect.min + psize * anchorMin;
  glm::vec2 aMax = parent.rect.min + psize * anchorMax;
  glm::vec2 size = (aMax - aMin) + sizeDelta;
  // In a parent spanning 0 to 200, anchors 0 and 1, sizeDelta -20 and pivot 0.5 give size 180 and
  // a pivot at 100. The rect is then -90 to 90 in its own frame, or 10 to 190 in the parent's.
  glm::vec2 pivotPos = aMin + (aMax - aMin) * pivot + anchoredPosition;
  out.rect.min = -pivot * size;
  out.rect.max = (glm::vec2(1.0f) - pivot) * size;
  // Applied right to left: turn and scale about the pivot, move to its place in the parent, then
  // on to the screen.
  out.toScreen = parent.toScreen * Translate2D(pivotPos) * RotateScale2D(rotationDegrees, scale);
  return out;
}

// Recurses up to the object without a parent. A canvas below another canvas is laid out as an
// ordinary element, and a root canvas ignores its own RectTransform.
UiLayout RectTransform::LayoutOf(const SceneObject& object) {
  const Transform& t = object.transform();
  Canvas* own = object.GetComponent<Canvas>();
  Transform* parent = t.parent();
  UiLayout base;
  if (parent) base = LayoutOf(parent->object());
  if (!base.valid) {
    // Not under a canvas: this object starts one if it is a canvas itself.
    if (!own) return {};
    UiLayout root;
    root.valid = true;
    root.canvas = own;
    root.scaleFactor = own->scaleFactor();
    root.rect = {glm::vec2(0.0f), own->size()};
    root.toScreen = glm::mat3(1.0f);
    root.toScreen[0][0] = root.scaleFactor;
    root.toScreen[1][1] = root.scaleFactor;
    return root;
  }
  if (!object.GetComponent<RectTransform>()) return base;
  return ChildLayout(base, object);
}

UiLayout RectTransform::ChildLayout(const UiLayout& parent, const SceneObject& object) {
  const RectTransform* rt = object.GetComponent<RectTransform>();
  if (!rt) return parent;
  const Transform& t = object.transform();
  glm::vec3 s = t.localScale();
  return UiLayout::Child(parent, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta,
                         RotationZ(t), {s.x, s.y});
}

UiLayout RectTransform::layout() const { return LayoutOf(object()); }

glm::vec2 RectTransform::screenCenter() const {
  UiLayout l = layout();
  return l.ToScreen(l.rect.center());
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
  glm::vec2 local;
  UiLayout l = layout();
  // The point is tested in the element's own frame, so a rotated element is hit by its true shape,
  // not its bounds. The valid check matters because a default layout has an invertible map too.
  return l.valid && l.ToLocal(screen, local) && l.rect.Contains(local);
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const {
  UiLayout l = layout();
  return l.valid && l.ToLocal(screen, local);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  UiLayout parent;
  if (Transform* p = transform().parent()) parent = LayoutOf(p->object());
  float parentSize = parent.valid ? parent.rect.size()[axis] : 0.0f;
  // Solves size = anchored region + sizeDelta: a size of 120 with anchors 0 and 1 in a parent of
  // 300 gives -180. Outside a canvas the parent counts as 0, so sizeDelta is the size itself.
  sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

// Pivot and anchoredPosition stay as they are, so an earlier offset now counts from the new
// anchor.
void RectTransform::SetAnchorsAndSize(glm::vec2 anchor, glm::vec2 size) {
  anchorMin = anchorMax = anchor;
  sizeDelta = size;
}

void RectTransform::Describe(Fields& f) {
  f("anchorMin", anchorMin);
  f("anchorMax", anchorMax);
  f("pivot", pivot);
  f("anchoredPosition", anchoredPosition);
  f("sizeDelta", sizeDelta);
}

}  // namespace engine
