#include "game/gameplay/hazards/IntervaleBasedShooting.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/events/Globals.h"
#include "game/events/ObjectPooler.h"
#include "game/gameplay/hazards/Projectile.h"
#include "game/gameplay/hazards/ShotSetup.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(IntervaleBasedShooting);

using Varnhal::ThirdPersonSystem::ObjectPooler;

namespace {
// The muzzles a shot is drawn from: the first five.
constexpr int kMuzzles = 5;
}  // namespace

void IntervaleBasedShooting::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_ObjectToShoot", m_ObjectToShoot);
  f("m_ProjectileSpeed", m_ProjectileSpeed);
  f("m_PoolSize", m_PoolSize);
  f("m_SpawnPoints", m_SpawnPoints);
  f("m_ProjectileRotOffset", m_ProjectileRotOffset);
  f("m_Interval", m_Interval);
  if (f.reading()) {
    f.Require(m_PoolSize >= 1, "m_PoolSize", "must be at least 1");
    f.Require(std::isfinite(m_Interval) && m_Interval >= 0, "m_Interval", "must be seconds, 0 or more");
  }
}

void IntervaleBasedShooting::OnStart() {
  // Replaces the rewindable's start step: only the shooter's pose rewinds.
  m_ElapsedTime = m_Interval;
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) {
    engine::Log::Error("IntervaleBasedShooting on \"" + object().name() +
                       "\": the scene has no ObjectPooler; it will not fire");
    return;
  }
  if (engine::SceneObject* shot = m_ObjectToShoot.get()) pool->CreatePool(*shot, m_PoolSize);
}

void IntervaleBasedShooting::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) m_Enabled = true;
}

void IntervaleBasedShooting::OnTriggerExit(engine::Collider& other) {
  if (!stays_.Leave(other.object())) return;
  engine::Log::Info("MonsterEmitter : emitting");
  m_Enabled = false;
}

void IntervaleBasedShooting::OnFrame() {
  if (Globals::s_Rewinding || !m_Enabled) return;
  m_ElapsedTime += engine::Time::deltaTime();
  if (!(m_ElapsedTime > m_Interval)) return;
  m_ElapsedTime = 0.0f;
  Fire();
}

void IntervaleBasedShooting::Fire() {
  std::vector<engine::Transform*> muzzles;
  for (const auto& s : m_SpawnPoints)
    if (engine::Transform* t = s.get()) muzzles.push_back(t);
  engine::SceneObject* shotTemplate = m_ObjectToShoot.get();
  if (muzzles.empty() || !shotTemplate) {
    if (!reportedNoSpawnPoint_)
      engine::Log::Error("IntervaleBasedShooting on \"" + object().name() +
                         "\": needs m_ObjectToShoot and at least one spawn point in m_SpawnPoints to fire");
    reportedNoSpawnPoint_ = true;
    return;
  }
  engine::Transform& first = *muzzles[0];
  engine::SceneObject* shot = ShotSetup::Take(*this, *shotTemplate, first.position(), first.rotation(), m_PoolSize);
  if (!shot) return;
  ++shots_;
  engine::Log::Info("Fired a projectile");
  if (Projectile* p = shot->GetComponent<Projectile>()) {
    p->m_Direction = first.forward();
    p->m_Speed = m_ProjectileSpeed;
  }
  shot->transform().Rotate(m_ProjectileRotOffset);
  shot->SetActive(true);
  // Drawn over the muzzles it has, never past them.
  const int r = ShotSetup::Draw(random_, std::min(kMuzzles, static_cast<int>(muzzles.size())));
  shot->transform().SetPosition(muzzles[r]->position());
  ShotSetup::MarkPooled(*shot);
  if (engine::AudioSource* audio = GetComponent<engine::AudioSource>()) audio->PlayOneShot("projectile_fire");
}

void IntervaleBasedShooting::GetDetail(RewindDetail& detail) {
  detail.words[0] = random_;
  detail.words[1] = shots_;
  detail.SetFloat(2, m_ElapsedTime);
}

void IntervaleBasedShooting::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE || !moment.hasDetail) return;
  if (TimeRewindController* controller = mController.get()) {
    const CharacterStays::Then then = stays_.Resume(controller->GetCurrentTime(), engine::Time::fixedTime());
    m_Enabled = then == CharacterStays::Then::Inside || then == CharacterStays::Then::Entering;
  }
  random_ = moment.earlier.words[0];
  const uint32_t shotsThen = moment.earlier.words[1];
  // The shots fired since go back to the pool, so that the next one is the copy it was then.
  if (shotsThen <= shots_)
    if (ObjectPooler* pool = ObjectPooler::Instance.get())
      if (engine::SceneObject* shot = m_ObjectToShoot.get()) pool->Unspawn(*shot, static_cast<int>(shots_ - shotsThen));
  shots_ = shotsThen;
  m_ElapsedTime = std::max(0.0f, moment.Timer(2, m_Enabled ? 1.0f : 0.0f));
}
