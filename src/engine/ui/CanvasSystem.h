// The canvases of a scene: their layout, drawing order, raycasts and the routing of pointer
// events. One per scene (a scene system), so pointers held across a scene change are forgotten.
//
// Drawing order: root canvases by sortingOrder (then scene order); inside one, depth first
// through the hierarchy, each object's graphics in component order. The topmost element under a
// point is the last drawn raycast-target graphic whose rect holds the point, inside any clip of
// a scroll view above it, and not under a canvas group that blocks no raycasts.
//
// Routing, per pointer: a press goes to the nearest object (from the hit element up) with a
// down handler; the click goes to that object if the release finds the same click handler; an
// object with a drag handler gets begin-drag, drag and end-drag once the pointer has moved
// kDragThreshold pixels (at once if its potential-drag handler clears useDragThreshold), and a
// drag handler other than the pressed object takes the press over (the pressed object gets its
// up event and no click). Enter and exit follow the mouse, and a finger while it is down.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Graphic;
struct UiDrawList;

class CanvasSystem : public SceneSystem {
 public:
  static constexpr float kDragThreshold = 10.0f;  // pixels at a pixel density of 1

  // Applies layout groups and works out every element's layout, drawing order and raycast
  // targets for the current screen. Runs after every frame's late step; painting and routing a
  // pointer event reuse that layout unless the scene, the screen or a pointer handler may have
  // changed something since (EnsureLayout). Only the canvases' own hierarchies are walked.
  void UpdateLayout();
  void EnsureLayout();
  void AfterLateFrame() override { UpdateLayout(); }

  // Paints every canvas into the list (the renderer draws it).
  void BuildDrawList(UiDrawList& out);

  // The topmost raycast-target element at a screen point, or null.
  SceneObject* Raycast(glm::vec2 screen);
  bool IsPointerOverUI(glm::vec2 screen) { return Raycast(screen) != nullptr; }

  // Pointer input in screen pixels (see PointerEvents.h for the ids).
  void PointerDown(int pointerId, glm::vec2 screen);
  void PointerMove(int pointerId, glm::vec2 screen);
  void PointerUp(int pointerId, glm::vec2 screen);
  void Scroll(glm::vec2 screen, glm::vec2 wheelDelta);
  // Forgets a pointer without a release (a touch the system cancelled): the pressed object
  // gets its up event, nothing is clicked.
  void CancelPointer(int pointerId);

  // The state of a pointer that is down (or the mouse), or null.
  const PointerEventData* Pointer(int pointerId) const;
  std::vector<int> PressedPointers() const;

  // Element layout found in the last UpdateLayout, by object.
  struct Element {
    SceneObject* object = nullptr;
    UiLayout layout;
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool clip = false;
    glm::vec4 clipRect{0.0f};  // screen pixels, min x, min y, max x, max y
    std::vector<Graphic*> graphics;
  };
  const std::vector<Element>& elements() const { return elements_; }

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
    Ref<SceneObject> hovered;  // the hit element the pointer is over
  };
  void Visit(SceneObject& object, const UiLayout& parent, float alpha, bool blocks, bool clip, glm::vec4 clipRect);
  void UpdateHover(PointerState& p, SceneObject* hit);
  PointerState& State(int pointerId);

  std::vector<Element> elements_;
  size_t used_ = 0;  // elements laid out so far in this layout
  bool layoutValid_ = false;
  uint64_t layoutChange_ = 0;    // the scene's change count the layout was made at
  uint64_t layoutHandlers_ = 0;  // pointer handler calls by then
  glm::vec2 layoutScreen_{0.0f};
  std::vector<SceneObject*> viewports_;
  std::map<int, PointerState> pointers_;
};

}  // namespace engine
