/*
 * Drives the trap through two ways of changing phase. SwitchToState is the live one and carries
 * the side effects: the wait, the snap back and the sound. TakePhase is the one rewinds use; it
 * only stops a running wait and sets the phase. Activate begins a charge, the Charge sequence ends
 * it by switching to ATTACKING, and OnFrame then moves the object until it nears the end mark and
 * goes IDLE. charge_ is the handle of the single wait that may be running, and chargeStarted_
 * tells how much of it has passed.
 */
#include "game/gameplay/hazards/Spikes.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/HazardMotion.h"

ENGINE_REGISTER_COMPONENT(Spikes);

namespace {
constexpr float kReach = 1.0f;  // the attack ends within this distance of the end mark

void LogPhase(ESpikesState state) {
  switch (state) {
    case ESpikesState::ATTACKING: engine::Log::Info("Spike State: ATTACKING"); break;
    case ESpikesState::CHARGING: engine::Log::Info("Spike State: CHARGING"); break;
    case ESpikesState::IDLE: engine::Log::Info("Spike State: IDLE"); break;
  }
}
}  // namespace

void Spikes::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MoveSpeed", m_MoveSpeed);
  f("m_ChargeTime", m_ChargeTime);
  f("m_EndPosition", m_EndPosition);
  f("m_Direction", m_Direction);
  if (f.reading()) {
    f.Require(std::isfinite(m_MoveSpeed) && m_MoveSpeed >= 0, "m_MoveSpeed", "must be a speed, 0 or more");
    f.Require(std::isfinite(m_ChargeTime) && m_ChargeTime >= 0, "m_ChargeTime", "must be seconds, 0 or more");
  }
}

void Spikes::OnCreate() { m_Origin = transform().position(); }

void Spikes::OnStart() {
  TimeRewindable::OnStart();
  m_Effect = GetComponent<engine::AudioSource>();
}

// Without a controller this stays false even while a rewind plays, so such spikes go on charging
// and moving by themselves.
bool Spikes::PlayedBack() const { return mController.get() && Globals::s_Rewinding; }

void Spikes::Activate() { SwitchToState(ESpikesState::CHARGING); }

void Spikes::SwitchToState(ESpikesState newState) {
  // Arming spikes that are already charging ends here, so the wait under way is not started over.
  if (newState == m_CurrentState) return;
  if (m_CurrentState == ESpikesState::CHARGING) StopCharge();
  m_CurrentState = newState;
  LogPhase(newState);
  switch (newState) {
    case ESpikesState::ATTACKING:
      if (engine::AudioSource* effect = m_Effect.get(); effect && !Globals::s_Rewinding) effect->Play();
      transform().SetPosition(m_Origin);
      break;
    case ESpikesState::CHARGING:
      // Armed while a rewind plays (the character passing back over the plate): the samples say
      // what the spikes did then, so no wait starts.
      if (!PlayedBack()) StartCharge(0.0f);
      break;
    case ESpikesState::IDLE: break;
  }
}

void Spikes::StartCharge(float waited) {
  StopCharge();
  // The start is set back by what was already waited, so charged() goes on from there: with
  // m_ChargeTime 0.4 and 0.3 waited, 0.1 is left to wait and charged() reads 0.3 at once.
  chargeStarted_ = engine::Time::time() - waited;
  charge_ = StartSequence(Charge(std::max(0.0f, m_ChargeTime - waited)));
}

void Spikes::StopCharge() {
  if (charge_) StopSequence(charge_);
  charge_ = 0;
}

engine::Sequence Spikes::Charge(float wait) {
  co_await engine::WaitSeconds(wait);
  // Cleared before the switch: SwitchToState calls StopCharge on leaving CHARGING, which would
  // otherwise stop the very sequence that is running this line.
  charge_ = 0;
  SwitchToState(ESpikesState::ATTACKING);
}

float Spikes::charged() const {
  if (m_CurrentState != ESpikesState::CHARGING) return 0.0f;
  return std::max(0.0f, static_cast<float>(engine::Time::time() - chargeStarted_));
}

void Spikes::OnFrame() {
  if (PlayedBack() || m_CurrentState != ESpikesState::ATTACKING) return;
  const engine::Transform* end = m_EndPosition.get();
  const glm::vec3 step = m_Direction * m_MoveSpeed * engine::Time::deltaTime();
  // With no end mark nothing here ends the attack; the spikes fly on until they are armed again or
  // a rewind changes their phase.
  if (!end) {
    transform().SetPosition(transform().position() + step);
    return;
  }
  if (HazardMotion::Advance(transform(), step, end->position(), kReach)) SwitchToState(ESpikesState::IDLE);
}

int Spikes::GetState() { return static_cast<int>(m_CurrentState); }

void Spikes::GetDetail(RewindDetail& detail) { detail.SetFloat(0, charged()); }

void Spikes::TakePhase(ESpikesState state) {
  // Stopped even when the phase stays the same, since a live wait left running would start an
  // attack of its own.
  StopCharge();
  if (state == m_CurrentState) return;
  m_CurrentState = state;
  LogPhase(state);
}

void Spikes::RestoreState(int state) {
  if (state < 0 || state > 2) return;
  TakePhase(static_cast<ESpikesState>(state));
}

void Spikes::OnStateChanged(EControllerState newState) {
  TimeRewindable::OnStateChanged(newState);
  // A wait under way when the rewind begins belongs to the present the rewind leaves.
  if (newState == EControllerState::REWINDING) StopCharge();
}

void Spikes::ResumeFrom(const RewindMoment& moment) {
  // A state outside the three phases leaves the spikes as they are.
  if (moment.earlierState < 0 || moment.earlierState > 2) return;
  TakePhase(static_cast<ESpikesState>(moment.earlierState));
  if (m_CurrentState == ESpikesState::CHARGING) StartCharge(std::max(0.0f, moment.Timer(0)));
}
