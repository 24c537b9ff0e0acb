// Spikes in the floor: armed (Activate), they charge for m_ChargeTime, snap back to where they
// started and shoot out along m_Direction at m_MoveSpeed until they come within a unit of
// m_EndPosition, and stay out until they are armed again. Their phase is their rewind state; a
// restored attack does not replay the attack sound. Contact damage is a DamageImpact beside them.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/gameplay/hazards/ESpikesState.h"
#include "game/gameplay/hazards/ITriggerBasedTrap.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class AudioSource;
class Transform;
}  // namespace engine

class Spikes : public TimeRewindable, public ITriggerBasedTrap {
 public:
  ESpikesState m_CurrentState = ESpikesState::IDLE;
  float m_MoveSpeed = 2.0f;   // units per second
  float m_ChargeTime = 0.4f;  // seconds
  engine::Ref<engine::AudioSource> m_Effect;  // the attack sound, the object's own source
  glm::vec3 m_Origin{0.0f};
  engine::Ref<engine::Transform> m_EndPosition;
  glm::vec3 m_Direction{0.0f, 1.0f, 0.0f};

  void Activate() override;
  void SwitchToState(ESpikesState newState);

  int GetState() override;
  void RestoreState(int state) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Sequence Charge();
};
