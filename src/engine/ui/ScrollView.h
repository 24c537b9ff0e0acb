// A scrolling list: its `content` (a child rect taller than the `viewport`) is dragged up and
// down by a pointer, keeps gliding after a flick (inertia), springs back when pulled past an
// end (elastic) and shows only what is inside the viewport (clip). The mouse wheel scrolls it
// too. Presses on buttons in the list still click them unless the pointer moves far enough to
// start a scroll, which then takes the press over.
//
// verticalNormalizedPosition is 1 with the content's top at the viewport's top and 0 with its
// bottom at the viewport's bottom. onValueChanged runs with that position (a float) whenever
// the content moves. Motion runs in unscaled time, so it works while the game is paused.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/EventList.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollView : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // default: this object's rect
  bool vertical = true;
  bool horizontal = false;
  std::string movementType = "elastic";  // "elastic", "clamped", "unrestricted"
  float elasticity = 0.1f;               // seconds to spring back, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second of gliding
  float scrollSensitivity = 40.0f;  // canvas units per wheel step
  bool clip = true;
  EventList onValueChanged;

  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  glm::vec2 velocity() const { return velocity_; }
  bool dragging() const { return dragging_; }
  void StopMovement() { velocity_ = glm::vec2(0.0f); }

  RectTransform* viewRect() const;

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;
  void OnScroll(const PointerEventData& data) override;

  void OnLateFrame() override;
  void OnEnable() override;
  void Describe(Fields& f) override;

 private:
  float NormalizedPosition(int axis) const;  // 0: x, 1: y
  void SetNormalizedPosition(int axis, float position);
  struct Bounds {
    bool valid = false;
    UiRect view, content;  // canvas units, in the viewport's parent frame
  };
  Bounds ComputeBounds() const;
  // How far the content must move to be back in bounds (canvas units).
  glm::vec2 OffsetToBounds(const Bounds& b, glm::vec2 delta) const;
  void SetContentPosition(glm::vec2 position);
  float Scale() const;

  bool dragging_ = false;
  int dragPointer_ = 0;
  glm::vec2 pointerStart_{0.0f};
  glm::vec2 contentStart_{0.0f};
  glm::vec2 velocity_{0.0f};
  glm::vec2 prevPosition_{0.0f};
  glm::vec2 springVelocity_{0.0f};
  glm::vec2 lastNotified_{1e30f};
};

}  // namespace engine
