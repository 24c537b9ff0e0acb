// Pointer events of the canvas: what a press, drag or click on a UI element tells the element,
// and the handler interfaces any component can implement to receive them:
//
//   class MobileButton : public engine::Component, public engine::IPointerDownHandler,
//                        public engine::IPointerUpHandler { ... };
//
// An event goes to the topmost raycast-target element under the pointer (see CanvasSystem.h),
// or, when that object has no component handling it, to the nearest parent that has one.
// The mouse is pointer kMouse (-1); each finger on a touch screen is its own pointer (0, 1, ...).
//
// Positions are screen pixels: origin at the bottom-left, y up (see Screen.h). RectTransform
// sizes are in canvas reference units; Canvas::scaleFactor() converts (pixels = units * scale).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

struct PointerEventData {
  static constexpr int kMouse = -1;

  int pointerId = kMouse;
  glm::vec2 position{0.0f};          // now, pixels
  glm::vec2 delta{0.0f};             // since the previous event of this pointer, pixels
  glm::vec2 pressPosition{0.0f};     // where the press began
  glm::vec2 scrollDelta{0.0f};       // mouse wheel steps (scroll events)
  Ref<SceneObject> pointerEnter;     // element under the pointer (the raycast hit)
  Ref<SceneObject> pointerPress;     // object that took the press (down handler, else click handler)
  Ref<SceneObject> rawPointerPress;  // element hit when the press began
  Ref<SceneObject> pointerDrag;      // object receiving the drag
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;  // a handler of the potential drag may clear it to drag at once
  int clickCount = 0;
  double clickTime = 0;  // unscaled time of the last click
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(const PointerEventData& data) = 0;
};

class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(const PointerEventData& data) = 0;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  // Sent to the object that took the press, wherever the pointer is lifted.
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  // Press and release on the same object, without a drag taking the press over.
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  // At the press, on the object that would receive a drag; may clear useDragThreshold.
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  // Every move of a pressed pointer once it has moved past the drag threshold.
  virtual void OnDrag(const PointerEventData& data) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};

class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& data) = 0;
};

}  // namespace engine
