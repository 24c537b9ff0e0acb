#include "game/gameplay/hazards/laser.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(laser);

void laser::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MaxDistance", m_MaxDistance);
  f("m_MaxSpeed", m_MaxSpeed);
  f("m_Scaler", m_Scaler);
}

void laser::OnEnable() {
  m_InitialPos = transform().position();
  // Switched on by its shooter, not by a rewind passing its flight: a new flight.
  if (Globals::s_Rewinding) return;
  flights_.Begin({.from = m_InitialPos, .direction = m_Direction, .speed = m_MaxSpeed, .scaler = m_Scaler}, *this);
  firedFrame_ = engine::Time::frameCount();
}

void laser::OnFrame() {
  // It stands at its muzzle in the frame it is fired, as a copy the pool hands out for the first
  // time does (its start step comes a frame later): a flight must not depend on the copy's past.
  if (Globals::s_Rewinding || engine::Time::frameCount() == firedFrame_) return;
  const float dt = engine::Time::deltaTime();
  m_Accel += std::min(dt * m_Scaler, 1.0f);
  m_InitialSpeed = m_MaxSpeed * std::clamp(m_Accel, 0.0f, 1.0f);
  transform().SetPosition(transform().position() + m_Direction * m_InitialSpeed * dt);
  const glm::vec3 d = transform().position() - m_InitialPos;
  if (glm::dot(d, d) > m_MaxDistance * m_MaxDistance) object().SetActive(false);
}

void laser::OnCreate() {
  // A touch under way at the moment a rewind ends on puts it out as it did then (after the damage
  // beside it has hit).
  contacts_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) object().SetActive(false);
  });
}

void laser::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.object && contacts_.Enter(*collision.object)) object().SetActive(false);
}

void laser::OnCollisionExit(const engine::Collision& collision) {
  if (collision.object) contacts_.Leave(*collision.object);
}

int laser::GetState() {
  const int state = object().activeSelf() ? 1 : 0;
  engine::Log::Info("Pushing State : " + std::to_string(state));
  return state;
}

void laser::RestoreState(int state) {
  engine::Log::Info("ArrowState : " + std::to_string(state));
  const bool on = state == 1;
  if (object().activeSelf() != on) object().SetActive(on);
}

void laser::GetDetail(RewindDetail& detail) {
  detail.words[0] = flights_.current();
  detail.SetFloat(1, m_Accel);
}

void laser::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState != 1 || !moment.hasDetail) return;
  const ShotFlights::Flight* flight = flights_.Find(moment.earlier.words[0]);
  if (!flight) return;
  m_InitialPos = flight->from;
  m_Direction = flight->direction;
  m_MaxSpeed = flight->speed;
  m_Scaler = flight->scaler;
  const bool sameFlight = moment.later.words[0] == moment.earlier.words[0];
  const float before = moment.earlier.Float(1);
  m_Accel = sameFlight ? moment.Timer(1, m_Scaler) : before + m_Scaler * moment.sinceEarlier;
  m_InitialSpeed = m_MaxSpeed * std::clamp(m_Accel, 0.0f, 1.0f);
  // Fired again before the later sample: the pose between the two is nowhere on this flight.
  if (!sameFlight)
    transform().SetPosition(moment.earlierPosition +
                            m_Direction * m_MaxSpeed * std::clamp(before, 0.0f, 1.0f) * moment.sinceEarlier);
}
