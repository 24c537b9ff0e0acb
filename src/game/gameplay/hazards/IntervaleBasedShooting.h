// A shooter with several muzzles: while the character ("Player") is inside its trigger volume it
// fires m_ObjectToShoot every m_Interval seconds from one of its first five spawn points, drawn
// at random, taken from the shared ObjectPooler and handed to the rewind controller. Every shot
// flies along the first spawn point's forward. No shots during a rewind. With fewer than five
// spawn points it draws among those it has; with none it does not fire.
//
// Its rewind state is whether the character is in its volume (after a rewind, whether it is there
// at that moment, CharacterStays), its detail its draw, its count of
// shots and the time since its last shot: a rewind that ends between two shots fires the next when
// it was fired then, from the muzzle it was fired from, with the copy of the pool it was.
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

class IntervaleBasedShooting : public TimeRewindable {
 public:
  engine::Ref<engine::SceneObject> m_ObjectToShoot;
  float m_ProjectileSpeed = 1.0f;
  int m_PoolSize = 5;
  std::vector<engine::Ref<engine::Transform>> m_SpawnPoints;
  glm::vec3 m_ProjectileRotOffset{0.0f};  // Euler degrees, local
  bool m_Enabled = false;
  float m_Interval = 1.0f;  // seconds
  float m_ElapsedTime = 0.0f;

  IntervaleBasedShooting() { m_SpawnPoints.reserve(6); }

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
  uint32_t random_ = 0x7F4A7C15u;  // fixed seed: headless runs repeat
  uint32_t shots_ = 0;             // taken from the pool since the level began
  bool reportedNoSpawnPoint_ = false;
};
