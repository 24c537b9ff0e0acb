// A laser turret: it fires, from m_SpawnPoint (or itself), a projectile picked at random from
// m_LaserTypes, `laser`s that speed up from rest to m_MaxLaserSpeed along the world's -x. The rest
// (range, interval, pool, rewind) is every Shooter's; its count is of the kinds it drew, one a
// shot, so that a rewind draws them again to name the pools they came from.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/gameplay/hazards/Shooter.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class lasershooter : public Shooter {
 public:
  std::vector<engine::Ref<engine::SceneObject>> m_LaserTypes;  // projectile templates
  float m_MaxLaserSpeed = 1.0f;
  float m_AccelScaler = 0.3f;
  engine::Ref<engine::Transform> m_SpawnPoint;

  lasershooter() : Shooter(0x9E3779B9u, "Laser : emitting") {}

  void Describe(engine::Fields& f) override;

 protected:
  void Fire() override;
  void CreatePools(Varnhal::ThirdPersonSystem::ObjectPooler& pool) override;
  void UnspawnSince(uint32_t drawThen, uint32_t shotsThen) override;
};
