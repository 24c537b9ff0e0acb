/*
 * Cycles an object through IDLE, HITTING and COOLDOWN, one step a frame, between two points that
 * OnStart works out once. Each phase hands over to the next inside OnFrame: the wait by its
 * counter, the two moves when they come within their radius of the target. idleWaitCounter is zero
 * outside IDLE, which is why a fresh wait needs no reset on the way in.
 */
#include "game/gameplay/hazards/ThraserMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/HazardMotion.h"

ENGINE_REGISTER_COMPONENT(ThraserMovement);

void ThraserMovement::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("hitDirection", hitDirection);
  f("hitSpeed", hitSpeed);
  f("resetSpeed", resetSpeed);
  f("idleWaitTime", idleWaitTime);
  f("originRadius", originRadius);
  f("endPointRadius", endPointRadius);
  f("m_Length", m_Length);
  if (f.reading()) {
    // OnStart normalizes this vector, and a zero one has no direction to give.
    f.Require(glm::length(hitDirection) > 1e-6f, "hitDirection", "must not be the zero vector");
    f.Require(std::isfinite(hitSpeed) && hitSpeed >= 0, "hitSpeed", "must be a speed, 0 or more");
    f.Require(std::isfinite(resetSpeed) && resetSpeed >= 0, "resetSpeed", "must be a speed, 0 or more");
  }
}

void ThraserMovement::OnStart() {
  // Replaces the rewindable's start step: the thrasher keeps no cached body or parent.
  hitDirection = engine::math::Normalized(hitDirection);
  origin = transform().position();
  // The scale applies axis by axis: striking along (0, -1, 0) with a y scale of 2 and m_Length 10
  // puts the end point 20 units below the origin.
  hitEndPoint = origin + hitDirection * transform().localScale() * m_Length;
}

void ThraserMovement::OnFrame() {
  // Neither the wait nor the moves advance during a rewind, whether or not there is a controller.
  if (Globals::s_Rewinding) return;
  const float dt = engine::Time::deltaTime();
  switch (currentState) {
    case EThraserState::IDLE:
      idleWaitCounter += dt;
      if (idleWaitCounter > idleWaitTime) {
        idleWaitCounter = 0.0f;
        currentState = EThraserState::HITTING;
      }
      break;
    case EThraserState::HITTING:
      if (HazardMotion::Advance(transform(), hitDirection * hitSpeed * dt * Globals::timeSlowScale, hitEndPoint,
                                endPointRadius)) {
        currentState = EThraserState::COOLDOWN;
        if (engine::AudioSource* audio = GetComponent<engine::AudioSource>()) audio->Play();
      }
      break;
    case EThraserState::COOLDOWN:
      if (HazardMotion::Advance(transform(), -hitDirection * resetSpeed * dt * Globals::timeSlowScale, origin,
                                originRadius))
        currentState = EThraserState::IDLE;
      break;
  }
}

int ThraserMovement::GetState() { return static_cast<int>(currentState); }

void ThraserMovement::RestoreState(int state) {
  if (state < 0 || state > 2) return;
  currentState = static_cast<EThraserState>(state);
  // The recorded part of the wait is put back only by ResumeFrom, when the rewind ends.
  idleWaitCounter = 0.0f;
}

void ThraserMovement::GetDetail(RewindDetail& detail) { detail.SetFloat(0, idleWaitCounter); }

void ThraserMovement::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState < 0 || moment.earlierState > 2) return;
  currentState = static_cast<EThraserState>(moment.earlierState);
  // Word 0 counts only for a wait; in the other phases the counter must be zero, or the next IDLE
  // would be cut short.
  idleWaitCounter = currentState == EThraserState::IDLE ? std::max(0.0f, moment.Timer(0)) : 0.0f;
}
