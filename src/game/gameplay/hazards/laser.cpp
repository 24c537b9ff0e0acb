/*
 * Moves the bolt along its ramp and records and restores the ramp's progress; Shot handles the
 * range, the contacts and the choice of flight.
 */
#include "game/gameplay/hazards/laser.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"

ENGINE_REGISTER_COMPONENT(laser);

void laser::Describe(engine::Fields& f) {
  Shot::Describe(f);
  f("m_MaxSpeed", m_MaxSpeed);
  f("m_Scaler", m_Scaler);
}

void laser::Fly(float dt) {
  m_Accel += std::min(dt * m_Scaler, 1.0f);
  // Only the speed is clamped, m_Accel runs on: at 0.3 per second full speed comes after about 3.3
  // seconds.
  m_InitialSpeed = m_MaxSpeed * std::clamp(m_Accel, 0.0f, 1.0f);
  transform().SetPosition(transform().position() + m_Direction * m_InitialSpeed * dt);
}

void laser::GetDetail(RewindDetail& detail) {
  Shot::GetDetail(detail);
  detail.SetFloat(1, m_Accel);
}

glm::vec3 laser::ResumeFlight(const ShotFlights::Flight& flight, const RewindMoment& moment, bool sameFlight) {
  m_MaxSpeed = flight.speed;
  m_Scaler = flight.scaler;
  const float before = moment.earlier.Float(1);
  // On another flight the later sample says nothing about this ramp, so it is carried on from the
  // earlier one: 0.2 there and 0.5 seconds at 0.3 give 0.35.
  m_Accel = sameFlight ? moment.Timer(1, m_Scaler) : before + m_Scaler * moment.sinceEarlier;
  m_InitialSpeed = m_MaxSpeed * std::clamp(m_Accel, 0.0f, 1.0f);
  return m_Direction * m_MaxSpeed * std::clamp(before, 0.0f, 1.0f);
}
