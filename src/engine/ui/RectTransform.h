// The layout of a canvas element: a rectangle placed inside its parent's rectangle.
//
// The anchors (anchorMin, anchorMax: fractions of the parent's rect, 0,0 bottom-left) mark a
// region of the parent; the element's size is that region's size plus sizeDelta, and its pivot
// (a fraction of its own rect) sits at the region's pivot point moved by anchoredPosition.
// Equal anchors pin the element to one point of its parent at a fixed size; anchors 0,0 and 1,1
// stretch it with the parent (sizeDelta -20,-20 leaves a margin of 10 all round). The object's
// local rotation about z and its local x, y scale apply around the pivot (the transform's local
// position is not used). Units are the canvas's reference units; screen results are pixels
// (origin bottom-left, y up). An object under a canvas without a RectTransform fills its parent.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

struct UiRect {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Where an element ended up: its rect in its own frame (relative to its pivot) and the map from
// that frame to screen pixels.
struct UiLayout {
  bool valid = false;  // false when the object is not under a canvas
  UiRect rect;
  glm::mat3 toScreen{1.0f};
  Canvas* canvas = nullptr;  // the root canvas
  float scaleFactor = 1.0f;  // of the root canvas

  glm::vec2 ToScreen(glm::vec2 local) const { return glm::vec2(toScreen * glm::vec3(local, 1.0f)); }
  // Screen pixels to the element's frame; false if the map cannot be inverted (zero scale).
  bool ToLocal(glm::vec2 screen, glm::vec2& local) const;
  void ScreenCorners(glm::vec2 out[4]) const;  // bottom-left, bottom-right, top-right, top-left
  UiRect ScreenBounds() const;                 // axis-aligned
  // The element's pixels per unit along its own x and y (canvas scale times element scale).
  glm::vec2 PixelScale() const;

  // The layout of a child with this layout as its parent.
  static UiLayout Child(const UiLayout& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                        glm::vec2 anchoredPosition, glm::vec2 sizeDelta, float rotationDegrees, glm::vec2 scale);
};

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f, 100.0f};

  // The current layout, worked out from this element's parents now.
  UiLayout layout() const;
  UiRect rect() const { return layout().rect; }            // canvas units, around the pivot
  glm::vec2 size() const { return layout().rect.size(); }  // canvas units
  UiRect screenRect() const { return layout().ScreenBounds(); }
  glm::vec2 screenCenter() const;
  bool ContainsScreenPoint(glm::vec2 screen) const;
  bool ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const;
  Canvas* canvas() const { return layout().canvas; }

  // Sets the size along one axis (0 x, 1 y) keeping the anchors: sizeDelta absorbs the change.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Pins the element to one point of its parent at a size.
  void SetAnchorsAndSize(glm::vec2 anchor, glm::vec2 size);

  // The layout of any object: under a canvas, its own or (without a RectTransform) its parent's.
  static UiLayout LayoutOf(const SceneObject& object);
  // The layout of an object with a RectTransform inside a parent layout.
  static UiLayout ChildLayout(const UiLayout& parent, const SceneObject& object);

  void Describe(Fields& f) override;
};

}  // namespace engine
