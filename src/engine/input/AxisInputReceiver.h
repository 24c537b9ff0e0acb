// A component that takes a pair of look-axis values each frame: the free-look cameras, which the
// character's input component feeds with the camera-look input. A camera component derives from
// both engine::Component and this interface; the input component finds such components in the
// scene at creation.
#pragma once

namespace engine {

class AxisInputReceiver {
 public:
  virtual ~AxisInputReceiver() = default;
  // The horizontal and vertical axis input values, in the units of the look axes (-1 to 1 for a
  // stick; mouse motion times its sensitivity).
  virtual void SetAxisInputValues(float horizontal, float vertical) = 0;
};

}  // namespace engine
