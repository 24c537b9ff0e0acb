/*
 * Fires bolts of randomly drawn kinds and can name those kinds again afterwards. Fire advances
 * random_ and shots_ together, and UnspawnSince replays the same draws from an older generator
 * state, so both must consume exactly one draw for each counted shot.
 */
#include "game/gameplay/hazards/lasershooter.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/events/ObjectPooler.h"
#include "game/gameplay/hazards/laser.h"

ENGINE_REGISTER_COMPONENT(lasershooter);

using Varnhal::ThirdPersonSystem::ObjectPooler;

void lasershooter::Describe(engine::Fields& f) {
  Shooter::Describe(f);
  f("m_LaserTypes", m_LaserTypes);
  f("m_MaxLaserSpeed", m_MaxLaserSpeed);
  f("m_AccelScaler", m_AccelScaler);
  f("m_SpawnPoint", m_SpawnPoint);
}

void lasershooter::CreatePools(ObjectPooler& pool) {
  for (const auto& type : m_LaserTypes)
    if (engine::SceneObject* t = type.get()) pool.CreatePool(*t, m_PoolSize);
}

void lasershooter::Fire() {
  if (m_LaserTypes.empty()) return;
  engine::SceneObject* type = m_LaserTypes[Draw(random_, static_cast<int>(m_LaserTypes.size()))].get();
  // Counted before the checks below, so a draw that yields no shot still counts and the replay
  // stays in step.
  ++shots_;
  engine::Transform* spawn = m_SpawnPoint.get();
  if (!type) return;
  const engine::Transform& at = spawn ? *spawn : transform();
  engine::SceneObject* shot = Take(*type, at.position(), at.rotation());
  if (!shot) return;
  engine::Log::Info("Fired a projectile");
  if (laser* l = shot->GetComponent<laser>()) {
    // Set before the shot is switched on, because Shot::OnEnable copies direction, speed and ramp
    // into the record of the flight.
    l->m_Direction = glm::vec3(-1.0f, 0.0f, 0.0f);
    l->m_Accel = 0.0f;
    l->m_InitialSpeed = 0.0f;
    l->m_MaxSpeed = m_MaxLaserSpeed;
    l->m_Scaler = m_AccelScaler;
  }
  Release(*shot);
}

void lasershooter::UnspawnSince(uint32_t drawThen, uint32_t shotsThen) {
  // Drawn again from the draw of that moment, the shots since name their kinds.
  uint32_t draw = drawThen;
  ObjectPooler* pool = ObjectPooler::Instance.get();
  // With 5 shots then and 8 now, three kinds are drawn again. An empty entry uses up its draw but
  // returns nothing to a pool.
  for (uint32_t n = shotsThen; pool && n < shots_ && !m_LaserTypes.empty(); ++n)
    if (engine::SceneObject* type = m_LaserTypes[Draw(draw, static_cast<int>(m_LaserTypes.size()))].get())
      pool->Unspawn(*type, 1);
}
