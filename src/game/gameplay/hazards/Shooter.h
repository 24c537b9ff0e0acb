// What both shooters share: while the character ("Player") is inside the trigger volume, a shot
// every m_Interval seconds (the first on the first frame it is in), taken from the shared
// ObjectPooler and handed to the level's rewind controller (so a rewind flies it back), marked as
// a pool object (a rewind only switches it off, never destroys it). No shots during a rewind. What
// is fired, from where, and how it is set up is the kind's own Fire.
//
// Its rewind state is whether the character is in its volume (after a rewind, whether it was
// there at that moment, until physics has seen the restored poses and CharacterStays says), its detail its draw, its
// count of shots and the time since its last shot: a rewind that ends between two shots fires the next when it was
// fired then, drawn as it was, with the copy of the pool it was.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/timecontrol/CharacterStays.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class SceneObject;
}  // namespace engine
namespace Varnhal::ThirdPersonSystem {
class ObjectPooler;
}  // namespace Varnhal::ThirdPersonSystem

class Shooter : public TimeRewindable {
 public:
  int m_PoolSize = 5;
  glm::vec3 m_ProjectileRotOffset{0.0f};  // Euler degrees, local
  bool m_Enabled = false;
  float m_Interval = 1.0f;  // seconds
  float m_ElapsedTime = 0.0f;

  int GetState() override { return m_Enabled ? 1 : 0; }
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 protected:
  // `seed` starts its draws (fixed, so that headless runs repeat); `leaveLine` is logged when the
  // character leaves the volume.
  Shooter(uint32_t seed, const char* leaveLine) : random_(seed), leaveLine_(leaveLine) {}

  // One shot, the interval having passed.
  virtual void Fire() = 0;
  // Makes the pools of what it fires.
  virtual void CreatePools(Varnhal::ThirdPersonSystem::ObjectPooler& pool) = 0;
  // A rewind ended on a moment when the draw stood at `drawThen` and the count at `shotsThen`: the
  // shots counted since go back to their pools, so that the next ones are the copies they were.
  virtual void UnspawnSince(uint32_t drawThen, uint32_t shotsThen) = 0;

  // A copy of `shotTemplate` from the pool, inactive at the pose and handed to the rewind
  // controller; null when the scene has no ObjectPooler (OnStart reported it).
  engine::SceneObject* Take(const engine::SceneObject& shotTemplate, const glm::vec3& position,
                            const glm::quat& rotation);
  // Turned by m_ProjectileRotOffset, switched on, marked as a pool object, and the shot heard.
  void Release(engine::SceneObject& shot);
  // A uniform draw in [0, n) (n at least 1) from `state`.
  static int Draw(uint32_t& state, int n);

  CharacterStays stays_;  // the character in the volume
  uint32_t random_;
  // Shots counted since the level began, as the kind counts what a rewind gives back.
  uint32_t shots_ = 0;

 private:
  const char* leaveLine_;
};
