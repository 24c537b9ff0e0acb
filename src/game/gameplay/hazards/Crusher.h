// A heavy block that slams once along the world's -z by m_Distance at m_MoveSpeed (times the
// slow-motion scale), then rests where it stopped (RESETTING is final). A CrusherController volume
// arms it.
//
// Its phase is its rewind state: rewound to before it was armed it waits to be armed again, rewound
// into its slam it slams on from there. While a rewind plays it stands where the samples put it.
// It keeps no cached body or parent (its start step is its own).
#pragma once

#include <glm/glm.hpp>

#include "game/gameplay/hazards/ECrusherState.h"
#include "game/timecontrol/TimeRewindable.h"

class Crusher : public TimeRewindable {
 public:
  ECrusherState m_CurrentState = ECrusherState::IDLE;
  float m_MoveSpeed = 2.0f;  // units per second
  glm::vec3 m_Origin{0.0f};
  glm::vec3 m_EndPosition{0.0f};
  float m_Distance = 3.0f;  // units

  void Activate();
  void SwitchToState(ECrusherState newState);

  int GetState() override;
  void RestoreState(int state) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override {}
  void OnFrame() override;
};
