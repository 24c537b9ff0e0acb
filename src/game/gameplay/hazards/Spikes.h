// Spikes in the floor: armed (Activate), they charge for m_ChargeTime, snap back to where they
// started and shoot out along m_Direction at m_MoveSpeed until they come within a unit of
// m_EndPosition, and stay out until they are armed again. Contact damage is a DamageImpact beside
// them.
//
// Their phase is their rewind state and the time charged so far their detail. While a rewind plays
// the spikes only take the phase the samples show (a restored attack neither snaps them back nor
// replays the attack sound, and no charge wait runs); when it ends, a charge that was under way
// waits out what was left of it.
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
  float m_MoveSpeed = 2.0f;                   // units per second
  float m_ChargeTime = 0.4f;                  // seconds
  engine::Ref<engine::AudioSource> m_Effect;  // the attack sound, the object's own source
  glm::vec3 m_Origin{0.0f};
  engine::Ref<engine::Transform> m_EndPosition;
  glm::vec3 m_Direction{0.0f, 1.0f, 0.0f};

  void Activate() override;
  void SwitchToState(ESpikesState newState);
  // Seconds of the charge waited so far (0 unless charging).
  float charged() const;

  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;
  void OnStateChanged(EControllerState newState) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool PlayedBack() const;
  // Takes a phase as a rewind shows it: no snap, no sound, no wait.
  void TakePhase(ESpikesState state);
  void StartCharge(float waited);
  void StopCharge();
  engine::Sequence Charge(float wait);

  engine::SequenceId charge_ = 0;
  double chargeStarted_ = 0.0;  // game time the charge would have begun, for what it has waited
};
