/*
 * Turns the tuned apex of a climb jump into a launch speed, and reads and checks the tuning
 * values.
 */
#include "game/character/climbing/JumpParameters.h"

#include <cmath>

#include "engine/physics/Physics.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

// Uses v = sqrt(2gh): with gravity at -10 and an apex of 0.8 m it gives sqrt(16) = 4 m/s. Clamping
// at 0 keeps upward gravity from producing a NaN.
float JumpParameters::VerticalSpeed() const {
  return std::sqrt(std::fmax(0.0f, -2.0f * engine::Physics::gravity().y * m_MaxJumpHeight));
}

void JumpParameters::Describe(engine::Fields& f) {
  f("m_AnimationState", m_AnimationState);
  f("m_MinJumpHeight", m_MinJumpHeight);
  f("m_MaxJumpHeight", m_MaxJumpHeight);
  f("HorizontalSpeed", HorizontalSpeed);
  f("clipDuration", clipDuration);
  if (f.reading()) {
    f.Require(m_MinJumpHeight >= 0, "m_MinJumpHeight", "must not be negative");
    f.Require(m_MaxJumpHeight >= m_MinJumpHeight, "m_MaxJumpHeight", "must not be below m_MinJumpHeight");
    f.Require(HorizontalSpeed >= 0, "HorizontalSpeed", "must not be negative");
    f.Require(clipDuration == -1.0f || clipDuration > 0, "clipDuration", "must be above 0, or -1 for unknown");
  }
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
