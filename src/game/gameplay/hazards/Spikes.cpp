#include "game/gameplay/hazards/Spikes.h"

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
}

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

void Spikes::Activate() { SwitchToState(ESpikesState::CHARGING); }

void Spikes::SwitchToState(ESpikesState newState) {
  if (newState == m_CurrentState) return;
  m_CurrentState = newState;
  switch (newState) {
    case ESpikesState::ATTACKING:
      engine::Log::Info("Spike State: ATTACKING");
      if (engine::AudioSource* effect = m_Effect.get(); effect && !Globals::s_Rewinding) effect->Play();
      transform().SetPosition(m_Origin);
      break;
    case ESpikesState::CHARGING:
      engine::Log::Info("Spike State: CHARGING");
      StartSequence(Charge());
      break;
    case ESpikesState::IDLE:
      engine::Log::Info("Spike State: IDLE");
      break;
  }
}

engine::Sequence Spikes::Charge() {
  co_await engine::WaitSeconds(m_ChargeTime);
  SwitchToState(ESpikesState::ATTACKING);
}

void Spikes::OnFrame() {
  if ((mController.get() && Globals::s_Rewinding) || m_CurrentState != ESpikesState::ATTACKING) return;
  const engine::Transform* end = m_EndPosition.get();
  const glm::vec3 step = m_Direction * m_MoveSpeed * engine::Time::deltaTime();
  if (!end) {
    transform().SetPosition(transform().position() + step);
    return;
  }
  if (HazardMotion::Advance(transform(), step, end->position(), kReach)) SwitchToState(ESpikesState::IDLE);
}

int Spikes::GetState() { return static_cast<int>(m_CurrentState); }

void Spikes::RestoreState(int state) {
  if (state < 0 || state > 2) return;
  SwitchToState(static_cast<ESpikesState>(state));
}
