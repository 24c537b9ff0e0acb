// A virtual camera that orbits its follow target: m_XAxis is the heading and m_YAxis the pitch
// (both degrees; the character's input sets m_XAxis.m_InputAxisValue and m_YAxis's each frame),
// m_Radius the distance. It aims at the look-at
// target, or at the orbit's centre. With m_CollideAgainst set it is kept out of walls: a sphere
// of m_CameraRadius is cast from the centre toward the camera (ignoring triggers), and
// the camera comes in to where it would touch; it goes back out over m_CollisionReturnTime.
// With m_RecenterToTargetHeading on, the heading eases round behind a moving target once the
// heading input has rested for its wait time: behind a target running away from the camera, or
// moving across its own facing; never behind one that runs across the view or toward the camera
// (it is steered relative to this camera, and would run in circles).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/camera/AxisState.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/input/AxisInputReceiver.h"

namespace engine {

class FreeLookCamera : public VirtualCameraBase, public AxisInputReceiver {
 public:
  struct Recentering {
    bool m_enabled = false;
    float m_WaitTime = 1.0f;         // seconds without heading input before it starts
    float m_RecenteringTime = 1.5f;  // seconds to come most of the way round (a time constant)
    float m_MinTargetSpeed = 1.0f;   // m/s: a target standing still is not come round behind
    void Describe(Fields& f);
  };

  FreeLookCamera();

  AxisState m_XAxis;  // heading, wraps at +-180
  AxisState m_YAxis;  // pitch: positive looks down from above; its range is the pitch limit
  float m_Radius = 4.0f;
  glm::vec3 m_TargetOffset{0.0f, 1.5f, 0.0f};  // orbit centre relative to the follow target
  float m_PositionDamping = 0.1f;              // seconds for the centre to catch up
  int32_t m_CollideAgainst = 0;                // layer mask; 0 switches collision off
  float m_CameraRadius = 0.2f;
  float m_MinimumDistanceFromTarget = 0.3f;
  float m_CollisionReturnTime = 0.4f;  // seconds to ease back out after an obstacle
  Recentering m_RecenterToTargetHeading;

  // The centre of the orbit, as damped (valid after the first update).
  glm::vec3 pivot() const { return pivot_; }
  // The distance kept this frame (m_Radius, or less behind an obstacle).
  float currentDistance() const { return distance_; }

  // The character's look input, once per frame.
  void SetAxisInputValues(float horizontal, float vertical) override {
    m_XAxis.m_InputAxisValue = horizontal;
    m_YAxis.m_InputAxisValue = vertical;
  }

  void UpdateCameraState(float dt) override;
  void OnTargetObjectWarped(Transform* target, const glm::vec3& delta) override;
  void Describe(Fields& f) override;

 private:
  void Recenter(const Transform& follow, const glm::vec3& centre, float dt);
  // How much of the recentring applies (0 to 1) to a target that `moved` (horizontally) this
  // frame facing `heading` (degrees), `offBehind` degrees from straight ahead of the camera.
  static float RecenteringWeight(const glm::vec3& moved, float heading, float offBehind);

  glm::vec3 pivot_{0.0f};
  float distance_ = 0;
  glm::vec3 lastCentre_{0.0f};
  float restingInput_ = 0.0f;  // seconds the heading input has rested
};

}  // namespace engine
