// A heavy block that slams once along the world's -z by m_Distance at m_MoveSpeed (times the
// slow-motion scale), then rests where it stopped (RESETTING is final). Only its pose rewinds; its
// phase does not, and it keeps moving during a rewind. A CrusherController volume arms it.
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

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override {}  // no cached body or parent: only the pose rewinds
  void OnFrame() override;
};
