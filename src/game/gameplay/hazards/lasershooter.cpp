#include "game/gameplay/hazards/lasershooter.h"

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
#include "game/gameplay/hazards/ShotSetup.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/gameplay/hazards/laser.h"

ENGINE_REGISTER_COMPONENT(lasershooter);

using Varnhal::ThirdPersonSystem::ObjectPooler;

void lasershooter::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_LaserTypes", m_LaserTypes);
  f("m_MaxLaserSpeed", m_MaxLaserSpeed);
  f("m_AccelScaler", m_AccelScaler);
  f("m_PoolSize", m_PoolSize);
  f("m_SpawnPoint", m_SpawnPoint);
  f("m_ProjectileRotOffset", m_ProjectileRotOffset);
  f("m_Interval", m_Interval);
  if (f.reading()) {
    f.Require(m_PoolSize >= 1, "m_PoolSize", "must be at least 1");
    f.Require(std::isfinite(m_Interval) && m_Interval >= 0, "m_Interval", "must be seconds, 0 or more");
  }
}

void lasershooter::OnStart() {
  // Replaces the rewindable's start step: only the turret's pose rewinds.
  m_ElapsedTime = m_Interval;  // the first shot comes on the first enabled frame
  ObjectPooler* pool = ObjectPooler::Instance.get();
  if (!pool) {
    engine::Log::Error("lasershooter on \"" + object().name() + "\": the scene has no ObjectPooler; it will not fire");
    return;
  }
  for (const auto& type : m_LaserTypes)
    if (engine::SceneObject* t = type.get()) pool->CreatePool(*t, m_PoolSize);
}

void lasershooter::OnTriggerEnter(engine::Collider& other) {
  if (stays_.Enter(other.object())) m_Enabled = true;
}

void lasershooter::OnTriggerExit(engine::Collider& other) {
  if (!stays_.Leave(other.object())) return;
  engine::Log::Info("Laser : emitting");
  m_Enabled = false;
}

void lasershooter::OnFrame() {
  if (Globals::s_Rewinding || !m_Enabled) return;
  m_ElapsedTime += engine::Time::deltaTime();
  if (!(m_ElapsedTime > m_Interval)) return;
  m_ElapsedTime = 0.0f;
  Fire();
}

void lasershooter::Fire() {
  if (m_LaserTypes.empty()) return;
  engine::SceneObject* type = m_LaserTypes[ShotSetup::Draw(random_, static_cast<int>(m_LaserTypes.size()))].get();
  ++draws_;
  engine::Transform* spawn = m_SpawnPoint.get();
  if (!type) return;
  const engine::Transform& at = spawn ? *spawn : transform();
  engine::SceneObject* shot = ShotSetup::Take(*this, *type, at.position(), at.rotation(), m_PoolSize);
  if (!shot) return;
  engine::Log::Info("Fired a projectile");
  if (laser* l = shot->GetComponent<laser>()) {
    l->m_Direction = glm::vec3(-1.0f, 0.0f, 0.0f);
    l->m_Accel = 0.0f;
    l->m_InitialSpeed = 0.0f;
    l->m_MaxSpeed = m_MaxLaserSpeed;
    l->m_Scaler = m_AccelScaler;
  }
  shot->transform().Rotate(m_ProjectileRotOffset);
  shot->SetActive(true);
  ShotSetup::MarkPooled(*shot);
  if (engine::AudioSource* audio = GetComponent<engine::AudioSource>()) audio->PlayOneShot("projectile_fire");
}

void lasershooter::GetDetail(RewindDetail& detail) {
  detail.words[0] = random_;
  detail.words[1] = draws_;
  detail.SetFloat(2, m_ElapsedTime);
}

void lasershooter::ResumeFrom(const RewindMoment& moment) {
  if (moment.earlierState == DESTRUCTION_STATE || !moment.hasDetail) return;
  if (TimeRewindController* controller = mController.get()) {
    const CharacterStays::Then then = stays_.Resume(controller->GetCurrentTime(), engine::Time::fixedTime());
    m_Enabled = then == CharacterStays::Then::Inside || then == CharacterStays::Then::Entering;
  }
  const uint32_t drawsThen = moment.earlier.words[1];
  // The shots fired since go back to their pools, so that the next ones are the copies they were
  // then: drawn again from the draw of that moment, they name their kinds.
  uint32_t draw = moment.earlier.words[0];
  ObjectPooler* pool = ObjectPooler::Instance.get();
  for (uint32_t n = drawsThen; pool && n < draws_ && !m_LaserTypes.empty(); ++n)
    if (engine::SceneObject* type = m_LaserTypes[ShotSetup::Draw(draw, static_cast<int>(m_LaserTypes.size()))].get())
      pool->Unspawn(*type, 1);
  random_ = moment.earlier.words[0];
  draws_ = drawsThen;
  m_ElapsedTime = std::max(0.0f, moment.Timer(2, m_Enabled ? 1.0f : 0.0f));
}
