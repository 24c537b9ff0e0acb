// A laser turret: while the character ("Player") is inside its trigger volume it fires, every
// m_Interval seconds, a projectile picked at random from m_LaserTypes, taken from the shared
// ObjectPooler and handed to the rewind controller (a rewind flies it back into the turret). The
// shots are `laser`s that speed up from rest along the world's -x. No shots during a rewind.
//
// Its rewind state is whether the character is in its volume (after a rewind, whether it is there
// at that moment, CharacterStays), its detail its draw, its count of
// draws and the time since its last shot: a rewind that ends between two shots fires the next when
// it was fired then, of the kind it was, with the copy of the pool it was.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

class lasershooter : public TimeRewindable {
 public:
  std::vector<engine::Ref<engine::SceneObject>> m_LaserTypes;  // projectile templates
  float m_MaxLaserSpeed = 1.0f;
  float m_AccelScaler = 0.3f;
  int m_PoolSize = 5;
  engine::Ref<engine::Transform> m_SpawnPoint;
  glm::vec3 m_ProjectileRotOffset{0.0f};  // Euler degrees, local
  bool m_Enabled = false;
  float m_Interval = 1.0f;  // seconds
  float m_ElapsedTime = 0.0f;

  int GetState() override { return m_Enabled ? 1 : 0; }
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Fire();

  CharacterStays stays_;           // the character in the volume
  uint32_t random_ = 0x9E3779B9u;  // fixed seed: headless runs repeat
  uint32_t draws_ = 0;             // kinds drawn (one per shot) since the level began
};
