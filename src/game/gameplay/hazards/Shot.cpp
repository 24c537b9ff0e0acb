#include "game/gameplay/hazards/Shot.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "game/events/Globals.h"

void Shot::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_MaxDistance", m_MaxDistance);
}

void Shot::OnEnable() {
  m_InitialPos = transform().position();
  // Switched on by its shooter, not by a rewind passing its flight: a new flight.
  if (Globals::s_Rewinding) return;
  ShotFlights::Flight flight{.from = m_InitialPos, .direction = m_Direction};
  SetUpFlight(flight);
  flights_.Begin(flight, *this);
  firedFrame_ = engine::Time::frameCount();
}

void Shot::OnFrame() {
  // It stands at its muzzle in the frame it is fired, as a copy the pool hands out for the first
  // time does (its start step comes a frame later): a flight must not depend on the copy's past.
  if (Globals::s_Rewinding || engine::Time::frameCount() == firedFrame_) return;
  Fly(engine::Time::deltaTime());
  const glm::vec3 d = transform().position() - m_InitialPos;
  if (glm::dot(d, d) > m_MaxDistance * m_MaxDistance) object().SetActive(false);
}

void Shot::OnCreate() {
  // A touch under way at the moment a rewind ends on puts it out as it did then (after the damage
  // beside it has hit).
  contacts_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    if (then == CharacterStays::Then::Entering) object().SetActive(false);
  });
}

void Shot::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.object && contacts_.Enter(*collision.object)) object().SetActive(false);
}

void Shot::OnCollisionExit(const engine::Collision& collision) {
  if (collision.object) contacts_.Leave(*collision.object);
}

int Shot::GetState() {
  const int state = object().activeSelf() ? 1 : 0;
  engine::Log::Info("Pushing State : " + std::to_string(state));
  return state;
}

void Shot::RestoreState(int state) {
  engine::Log::Info("ArrowState : " + std::to_string(state));
  const bool on = state == 1;
  if (object().activeSelf() != on) object().SetActive(on);
}

void Shot::GetDetail(RewindDetail& detail) { detail.words[0] = flights_.current(); }

void Shot::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState != 1 || !moment.hasDetail) return;
  const ShotFlights::Flight* flight = flights_.Find(moment.earlier.words[0]);
  if (!flight) return;
  m_InitialPos = flight->from;
  m_Direction = flight->direction;
  const bool sameFlight = moment.later.words[0] == moment.earlier.words[0];
  const glm::vec3 velocityThen = ResumeFlight(*flight, moment, sameFlight);
  // Fired again before the later sample: the pose between the two is nowhere on this flight.
  if (!sameFlight) transform().SetPosition(moment.earlierPosition + velocityThen * moment.sinceEarlier);
}
