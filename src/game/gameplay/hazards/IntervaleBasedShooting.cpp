/*
 * Fires pooled copies of one template on the interval kept by Shooter. Fire takes a copy at the
 * first muzzle, gives it direction and speed, releases it and then moves it to the drawn muzzle.
 * shots_ counts the copies taken, and UnspawnSince uses that count to give the later ones back
 * after a rewind.
 */
#include "game/gameplay/hazards/IntervaleBasedShooting.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/events/ObjectPooler.h"
#include "game/gameplay/hazards/Projectile.h"

ENGINE_REGISTER_COMPONENT(IntervaleBasedShooting);

using Varnhal::ThirdPersonSystem::ObjectPooler;

namespace {
// The muzzles a shot is drawn from: the first five.
constexpr int kMuzzles = 5;
}  // namespace

void IntervaleBasedShooting::Describe(engine::Fields& f) {
  Shooter::Describe(f);
  f("m_ObjectToShoot", m_ObjectToShoot);
  f("m_ProjectileSpeed", m_ProjectileSpeed);
  f("m_SpawnPoints", m_SpawnPoints);
}

void IntervaleBasedShooting::CreatePools(ObjectPooler& pool) {
  if (engine::SceneObject* shot = m_ObjectToShoot.get()) pool.CreatePool(*shot, m_PoolSize);
}

void IntervaleBasedShooting::Fire() {
  std::vector<engine::Transform*> muzzles;
  // Empty entries drop out, so the first muzzle is the first one that is set.
  for (const auto& s : m_SpawnPoints)
    if (engine::Transform* t = s.get()) muzzles.push_back(t);
  engine::SceneObject* shotTemplate = m_ObjectToShoot.get();
  if (muzzles.empty() || !shotTemplate) {
    // Reported once, not at every interval.
    if (!reportedNoSpawnPoint_)
      engine::Log::Error("IntervaleBasedShooting on \"" + object().name() +
                         "\": needs m_ObjectToShoot and at least one spawn point in m_SpawnPoints to fire");
    reportedNoSpawnPoint_ = true;
    return;
  }
  engine::Transform& first = *muzzles[0];
  engine::SceneObject* shot = Take(*shotTemplate, first.position(), first.rotation());
  if (!shot) return;
  // Counted after Take has succeeded, so a failed shot does not upset the number given back later.
  ++shots_;
  engine::Log::Info("Fired a projectile");
  if (Projectile* p = shot->GetComponent<Projectile>()) {
    // Direction and speed go in before Release switches the shot on.
    p->m_Direction = first.forward();
    p->m_Speed = m_ProjectileSpeed;
  }
  Release(*shot);
  // Switched on at the first muzzle, where its range is measured from; drawn over the muzzles it
  // has, never past them.
  const int r = Draw(random_, std::min(kMuzzles, static_cast<int>(muzzles.size())));
  // With three muzzles r is 0 to 2, with eight it is 0 to 4. Only the position changes; the
  // heading stays the first muzzle's.
  shot->transform().SetPosition(muzzles[r]->position());
}

void IntervaleBasedShooting::UnspawnSince(uint32_t, uint32_t shotsThen) {
  // The test keeps the unsigned subtraction from wrapping. A count of 12 now and 9 then gives back
  // 3 copies.
  if (shotsThen <= shots_)
    if (ObjectPooler* pool = ObjectPooler::Instance.get())
      if (engine::SceneObject* shot = m_ObjectToShoot.get()) pool->Unspawn(*shot, static_cast<int>(shots_ - shotsThen));
}
