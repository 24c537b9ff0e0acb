/*
 * Computes a platform's pose from one number, the clock, which physics steps advance and a rewind
 * overwrites. Position and rotation are both measured from the pose saved at start, so restoring
 * the clock is enough to restore the motion.
 */
#include "game/character/sandbox/SandboxMover.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::SandboxMover);

namespace math = engine::math;

void SandboxMover::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_Travel", m_Travel);
  f("m_Period", m_Period);
  f("m_SpinSpeed", m_SpinSpeed);
  // PositionAt divides by the period, so zero is refused when the fields are read.
  if (f.reading()) f.Require(m_Period > 0, "m_Period", "must be positive");
}

void SandboxMover::OnStart() {
  // Replaces the rewindable base's start step: the body is left as it is through a rewind.
  startPosition_ = transform().position();
  startRotation_ = transform().rotation();
}

glm::vec3 SandboxMover::PositionAt(float clock) const {
  // Runs 0 to 1 and back: with a period of 6, clock 0 gives 0, 1.5 gives 0.5, 3 gives 1.
  const float s = 0.5f - 0.5f * std::cos(2.0f * math::kPi * clock / m_Period);
  return startPosition_ + m_Travel * s;
}

glm::quat SandboxMover::RotationAt(float clock) const {
  return math::AngleAxis(std::fmod(m_SpinSpeed * clock, 360.0f), math::kUp) * startRotation_;
}

void SandboxMover::OnPhysicsStep() {
  if (mController && Globals::s_Rewinding) return;
  m_Clock += engine::Time::deltaTime();
  transform().SetPositionAndRotation(PositionAt(m_Clock), RotationAt(m_Clock));
}

int SandboxMover::GetState() { return static_cast<int>(std::lround(m_Clock * 1000.0f)); }

// The transform follows at the next physics step that moves the platform.
void SandboxMover::RestoreState(int state) { m_Clock = static_cast<float>(state) / 1000.0f; }

void SandboxMover::OnStateChanged(EControllerState) {}

}  // namespace Varnhal::ThirdPersonSystem
