#include "game/gameplay/hazards/Projectile.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(Projectile);

void Projectile::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MaxDistance", m_MaxDistance);
  f("m_Speed", m_Speed);
}

void Projectile::OnEnable() {
  m_InitialPos = transform().position();
  // Switched on by its shooter, not by a rewind passing its flight: a new flight.
  if (Globals::s_Rewinding) return;
  flights_.Begin({.from = m_InitialPos, .direction = m_Direction, .speed = m_Speed}, *this);
  firedFrame_ = engine::Time::frameCount();
}

void Projectile::OnFrame() {
  // It stands at its muzzle in the frame it is fired, as a copy the pool hands out for the first
  // time does (its start step comes a frame later): a flight must not depend on the copy's past.
  if (Globals::s_Rewinding || engine::Time::frameCount() == firedFrame_) return;
  transform().SetPosition(transform().position() + m_Direction * m_Speed * engine::Time::deltaTime());
  const glm::vec3 d = transform().position() - m_InitialPos;
  if (glm::dot(d, d) > m_MaxDistance * m_MaxDistance) object().SetActive(false);
}

void Projectile::OnCreate() {
  // A touch under way at the moment a rewind ends on puts it out as it did then (after the damage
  // beside it has hit).
  contacts_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) object().SetActive(false);
  });
}

void Projectile::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.object && contacts_.Enter(*collision.object)) object().SetActive(false);
}

void Projectile::OnCollisionExit(const engine::Collision& collision) {
  if (collision.object) contacts_.Leave(*collision.object);
}

int Projectile::GetState() {
  const int state = object().activeSelf() ? 1 : 0;
  engine::Log::Info("Pushing State : " + std::to_string(state));
  return state;
}

void Projectile::RestoreState(int state) {
  engine::Log::Info("ArrowState : " + std::to_string(state));
  const bool on = state == 1;
  if (object().activeSelf() != on) object().SetActive(on);
}

void Projectile::GetDetail(RewindDetail& detail) { detail.words[0] = flights_.current(); }

void Projectile::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState != 1 || !moment.hasDetail) return;
  const ShotFlights::Flight* flight = flights_.Find(moment.earlier.words[0]);
  if (!flight) return;
  m_InitialPos = flight->from;
  m_Direction = flight->direction;
  m_Speed = flight->speed;
  // Fired again before the later sample: the pose between the two is nowhere on this flight.
  if (moment.later.words[0] != moment.earlier.words[0])
    transform().SetPosition(moment.earlierPosition + m_Direction * m_Speed * moment.sinceEarlier);
}
