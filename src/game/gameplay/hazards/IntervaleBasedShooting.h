// A shooter with several muzzles: it fires m_ObjectToShoot from one of its first five spawn
// points, drawn at random; every shot flies along the first spawn point's forward at
// m_ProjectileSpeed. With fewer than five spawn points it draws among those it has; with none it
// does not fire. The rest (range, interval, pool, rewind) is every Shooter's; its count is of the
// copies it took from the pool.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/gameplay/hazards/Shooter.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class IntervaleBasedShooting : public Shooter {
 public:
  engine::Ref<engine::SceneObject> m_ObjectToShoot;
  float m_ProjectileSpeed = 1.0f;
  std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;

  IntervaleBasedShooting() : Shooter(0x7F4A7C15u, "MonsterEmitter : emitting") { m_SpawnPoints.reserve(6); }

  void Describe(engine::Fields& f) override;

 protected:
  void Fire() override;
  void CreatePools(Varnhal::ThirdPersonSystem::ObjectPooler& pool) override;
  void UnspawnSince(uint32_t drawThen, uint32_t shotsThen) override;

 private:
  bool reportedNoSpawnPoint_ = false;
};
