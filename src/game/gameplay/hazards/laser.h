// A laser bolt of a lasershooter: it speeds up from rest (m_Accel grows by m_Scaler per second, up
// to m_MaxSpeed); the rest of what it does is every Shot's. Its detail also keeps how far its ramp
// had come, so that a rewind ending while it flies sends it on at the speed it had.
#pragma once

#include "game/gameplay/hazards/Shot.h"

class laser : public Shot {
 public:
  float m_InitialSpeed = 0.0f;  // the current speed
  float m_Accel = 0.0f;         // ramp progress, 0 to 1
  float m_Scaler = 0.3f;        // ramp per second
  float m_MaxSpeed = 1.0f;

  laser() : Shot({-1.0f, 0.0f, 0.0f}) {}

  void GetDetail(RewindDetail& detail) override;
  void Describe(engine::Fields& f) override;

 protected:
  void SetUpFlight(ShotFlights::Flight& flight) const override {
    flight.speed = m_MaxSpeed;
    flight.scaler = m_Scaler;
  }
  void Fly(float dt) override;
  glm::vec3 ResumeFlight(const ShotFlights::Flight& flight, const RewindMoment& moment, bool sameFlight) override;
};
