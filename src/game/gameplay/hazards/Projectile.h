// A shot of an IntervaleBasedShooting: it flies at the constant m_Speed (the rest of what it does
// is every Shot's).
#pragma once

#include "game/gameplay/hazards/Shot.h"

class Projectile : public Shot {
 public:
  float m_Speed = 1.0f;

  Projectile() : Shot({0.0f, 0.0f, 1.0f}) {}

  void Describe(engine::Fields& f) override;

 protected:
  void SetUpFlight(ShotFlights::Flight& flight) const override { flight.speed = m_Speed; }
  void Fly(float dt) override;
  glm::vec3 ResumeFlight(const ShotFlights::Flight& flight, const RewindMoment& moment, bool sameFlight) override;
};
