// A laser bolt of a lasershooter: from where it is switched on it speeds up (m_Accel grows by
// m_Scaler per second, up to m_MaxSpeed) along m_Direction, and goes out when it has flown more
// than m_MaxDistance or hits the character. Its rewind state is whether it is out (1) or not (0),
// and its detail the flight it is on and how far its ramp had come: a rewind that ends while it
// flies sends it on along that flight at the speed it had.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "game/gameplay/hazards/ShotFlights.h"
#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

class laser : public TimeRewindable {
 public:
  float m_MaxDistance = 10.0f;
  glm::vec3 m_InitialPos{0.0f};
  float m_InitialSpeed = 0.0f;  // the current speed
  float m_Accel = 0.0f;         // ramp progress, 0 to 1
  float m_Scaler = 0.3f;        // ramp per second
  float m_MaxSpeed = 1.0f;
  glm::vec3 m_Direction{-1.0f, 0.0f, 0.0f};

  int GetState() override;
  void RestoreState(int state) override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnFrame() override;
  void OnCreate() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnDisable() override { contacts_.Clear(); }

 private:
  ShotFlights flights_;
  CharacterStays contacts_;  // the character it touches
  int64_t firedFrame_ = -1;  // the frame its shooter switched it on
};
