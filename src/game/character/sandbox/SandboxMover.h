// Moves a platform of the character's test ground: back and forth along m_Travel (easing at
// both ends, one round trip every m_Period seconds) and/or turning about world up at
// m_SpinSpeed. It moves the object's transform in every physics step, as game code moves
// ground: a body on it is carried by the character system's moving-ground carry, not by
// friction. It is a rewindable whose state is its clock in milliseconds, so a rewind puts the
// platform back in step with where it was; its body stays kinematic through a rewind.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/timecontrol/TimeRewindable.h"

namespace Varnhal::ThirdPersonSystem {

class SandboxMover : public TimeRewindable {
 public:
  glm::vec3 m_Travel{0.0f};  // metres from the start to the far end
  float m_Period = 6.0f;     // seconds for the way there and back
  float m_SpinSpeed = 0.0f;  // degrees per second about world up
  float m_Clock = 0.0f;      // seconds of motion so far

  // The pose at a given clock.
  glm::vec3 PositionAt(float clock) const;
  glm::quat RotationAt(float clock) const;

  int GetState() override;
  void RestoreState(int state) override;
  void OnStateChanged(EControllerState newState) override;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnPhysicsStep() override;

 private:
  glm::vec3 startPosition_{0.0f};
  glm::quat startRotation_{1, 0, 0, 0};
};

}  // namespace Varnhal::ThirdPersonSystem
