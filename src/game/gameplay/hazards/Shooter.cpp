/*
 * Keeps the firing clock that the kinds of shooter share. The trigger events set m_Enabled,
 * OnFrame counts time while it is set, and each time the interval has passed it calls the kind's
 * Fire, which can use Take, Release and Draw. The draw state, shot count and elapsed time are
 * recorded together, and ResumeFrom puts all three back so the shots after a rewind repeat.
 */
#include "game/gameplay/hazards/Shooter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/events/Globals.h"
#include "game/events/ObjectPooler.h"
#include "game/timecontrol/TimeRewindController.h"

using Varnhal::ThirdPersonSystem::ObjectPooler;

void Shooter::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_PoolSize", m_PoolSize);
  f("m_ProjectileRotOffset", m_ProjectileRotOffset);
  f("m_Interval", m_Interval);
  if (f.reading()) {
    f.Require(m_PoolSize >= 1, "m_PoolSize", "must be at least 1");
    f.Require(std::isfinite(m_Interval) && m_Interval >= 0, "m_Interval", "must be seconds, 0 or more");
  }
}

void Shooter::OnStart() {
  // Replaces the rewindable's start step: only the shooter's pose rewinds.
  m_ElapsedTime = m_Interval;  // the first shot comes on the first enabled frame
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) {
    engine::Log::Error(TypeName() + " on \"" + object().name() + "\": the scene has no ObjectPooler; it will not fire");
    return;
  }
  CreatePools(*pool);
}

void Shooter::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) m_Enabled = true;
}

void Shooter::OnTriggerExit(engine::Collider& other) {
  if (!stays_.Leave(other.object())) return;
  engine::Log::Info(leaveLine_);
  m_Enabled = false;
}

void Shooter::OnCreate() {
  // Inside or Entering leaves it firing; any other answer switches it off.
  stays_.FollowRewinds(*this, nullptr, [this](CharacterStays::Then then) {
    m_Enabled = then == CharacterStays::Then::Inside || then == CharacterStays::Then::Entering;
  });
}

void Shooter::OnFrame() {
  if (Globals::s_Rewinding || !m_Enabled) return;
  m_ElapsedTime += engine::Time::deltaTime();
  // With an interval of 1 and frames of 0.3 s the shot goes at 1.2. The count then restarts from
  // 0, so the 0.2 over is dropped.
  if (!(m_ElapsedTime > m_Interval)) return;
  m_ElapsedTime = 0.0f;
  Fire();
}

engine::SceneObject* Shooter::Take(const engine::SceneObject& shotTemplate, const glm::vec3& position,
                                   const glm::quat& rotation) {
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) return nullptr;
  // Asked for before each spawn, so a template that CreatePools did not cover gets its pool too.
  pool->CreatePool(shotTemplate, m_PoolSize);
  // Spawned inactive, so that the caller can set the shot up before Release.
  engine::SceneObject& shot = pool->Spawn(shotTemplate, position, rotation, false);
  if (TimeRewindController* controller = scene().FindObjectOfType<TimeRewindController>())
    controller->AddRewindable(shot, false);
  return &shot;
}

void Shooter::Release(engine::SceneObject& shot) {
  // Turned before it is switched on, so it becomes active with its final rotation.
  shot.transform().Rotate(m_ProjectileRotOffset);
  shot.SetActive(true);
  if (TimeRewindable* r = shot.GetComponent<TimeRewindable>()) r->type = ERewindableType::FROM_OBJECT_POOL;
  if (engine::AudioSource* audio = GetComponent<engine::AudioSource>()) audio->PlayOneShot("projectile_fire");
}

int Shooter::Draw(uint32_t& state, int n) {
  // A single choice leaves the state untouched, so it uses up no draw.
  if (n <= 1) return 0;
  // Xorshift needs a nonzero state: from zero it would stay at zero and draw 0 for ever.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<int>(state % static_cast<uint32_t>(n));
}

void Shooter::GetDetail(RewindDetail& detail) {
  // ResumeFrom reads these slots by the same numbers: 0 the draw, 1 the count, 2 the time.
  detail.words[0] = random_;
  detail.words[1] = shots_;
  detail.SetFloat(2, m_ElapsedTime);
}

void Shooter::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE || !moment.hasDetail) return;
  // Firing as it was then: physics reports the character in the volume only a step or two after
  // the restored poses, and a shot due meanwhile goes when it went (OnCreate's FollowRewinds then
  // says whether the character is in).
  m_Enabled = moment.earlierState == 1;
  // Has to run before shots_ is overwritten, since the kind compares the present count with the
  // one then.
  UnspawnSince(moment.earlier.words[0], moment.earlier.words[1]);
  random_ = moment.earlier.words[0];
  shots_ = moment.earlier.words[1];
  // The rate is 1 or 0 because OnFrame counts time only while enabled, and without the slow-motion
  // scale.
  m_ElapsedTime = std::max(0.0f, moment.Timer(2, m_Enabled ? 1.0f : 0.0f));
}
