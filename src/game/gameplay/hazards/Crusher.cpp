/*
 * Moves the block from the pose it had at creation towards a mark m_Distance away. Activate or a
 * controller switches it to ATTACKING through SwitchToState, OnFrame then advances it step by
 * step, and arrival sets RESETTING. A rewind restores the phase alone, and OnFrame goes on from
 * wherever the block then stands.
 */
#include "game/gameplay/hazards/Crusher.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/HazardMotion.h"

ENGINE_REGISTER_COMPONENT(Crusher);

void Crusher::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MoveSpeed", m_MoveSpeed);
  f("m_Distance", m_Distance);
  if (f.reading()) {
    f.Require(std::isfinite(m_MoveSpeed) && m_MoveSpeed >= 0, "m_MoveSpeed", "must be a speed, 0 or more");
    f.Require(std::isfinite(m_Distance), "m_Distance", "must be a number");
  }
}

void Crusher::OnCreate() {
  m_Origin = transform().position();
  // The mark is fixed here, so moving the block later does not shift it.
  m_EndPosition = m_Origin - engine::math::kForward * m_Distance;
}

void Crusher::Activate() {
  if (m_CurrentState == ECrusherState::IDLE) SwitchToState(ECrusherState::ATTACKING);
}

void Crusher::SwitchToState(ECrusherState newState) {
  // Leaving early on the same phase keeps a second call from throwing a slamming block back to
  // m_Origin and restarting its sound.
  if (newState == m_CurrentState) return;
  m_CurrentState = newState;
  if (newState == ECrusherState::ATTACKING) {
    transform().SetPosition(m_Origin);
    // The slam's rumble, from the block's own source.
    if (engine::AudioSource* audio = GetComponent<engine::AudioSource>(); audio && !Globals::s_Rewinding) audio->Play();
  }
}

void Crusher::OnFrame() {
  if ((mController.get() && Globals::s_Rewinding) || m_CurrentState != ECrusherState::ATTACKING) return;
  const glm::vec3 step = -engine::math::kForward * m_MoveSpeed * engine::Time::deltaTime() * Globals::timeSlowScale;
  // The radius of 1 ends the slam short of the mark: with an m_Distance of 3 and small steps the
  // block travels about 2 units.
  if (HazardMotion::Advance(transform(), step, m_EndPosition, 1.0f)) m_CurrentState = ECrusherState::RESETTING;
}

int Crusher::GetState() { return static_cast<int>(m_CurrentState); }

// SwitchToState will not do here, as it would also move the block to m_Origin.
void Crusher::RestoreState(int state) {
  // Only the phase: the samples hold the pose, and the slam's sound belongs to the slam.
  if (state >= static_cast<int>(ECrusherState::IDLE) && state <= static_cast<int>(ECrusherState::RESETTING))
    m_CurrentState = static_cast<ECrusherState>(state);
}

void Crusher::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState != DESTRUCTION_STATE) RestoreState(moment.earlierState);
}
