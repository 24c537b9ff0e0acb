// A thrasher: it waits idleWaitTime, strikes along hitDirection at hitSpeed to its end point
// (m_Length along the direction, scaled by the object's scale), pulls back at resetSpeed to where
// it started, and repeats. Slow motion slows the strike and the pull-back, not the wait. Its phase
// is its rewind state and the time waited its detail: after a rewind it waits out what was left of
// the wait it was in.
#pragma once

#include <glm/glm.hpp>

#include "game/gameplay/hazards/EThraserState.h"
#include "game/timecontrol/TimeRewindable.h"

class ThraserMovement : public TimeRewindable {
 public:
  glm::vec3 hitDirection{0.0f, -1.0f, 0.0f};
  float hitSpeed = 8.0f;    // units per second
  float resetSpeed = 2.0f;  // units per second
  float idleWaitTime = 1.0f;
  float idleWaitCounter = 0.0f;
  glm::vec3 origin{0.0f};
  float originRadius = 1.0f;
  glm::vec3 hitEndPoint{0.0f};
  float endPointRadius = 1.0f;
  float m_Length = 10.0f;
  EThraserState currentState = EThraserState::IDLE;

  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
