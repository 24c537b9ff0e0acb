// The player character's death and hurt handling. It turns what hazards, the fall ability and the
// level clock publish into what the player sees: a death impact ("EVENT_DEATH_IMPACT", with the
// launch velocity) makes the character a ragdoll, records it DEAD for the rewind and, three seconds
// later, declares the player dead ("PLAYER_IS_DEAD") unless a rewind brought it back to life in the
// meantime; a damage impact counts the hurt, plays the hurt voice and flashes the figure through its
// shared material; running out of time launches the ragdoll straight up (the game controller ends
// the level itself).
//
// The ragdoll is the engine's Ragdoll over the figure's bones (on this object); ragdollRigidbodies
// holds the character's own body first, then the bones' bodies.
//
// One death is handled once: further death impacts while the character lies dead are dropped, and
// every death or revive starts a new life number, so a countdown left over from a death that a
// rewind undid never declares a later death early. Once dead the character takes no hurts, and no
// hurt is counted while a rewind plays back; a revive in the middle of a rewind leaves the body to
// the playback until the rewind ends. The countdown does not declare the player dead in the
// middle of a rewind (the game controller would drop it): it waits for the rewind to end and looks
// again.
//
// The place of death is kept for the revive, which brings the character back at the spawn point
// nearest to it, however long the body has lain since. A body falling with nothing under it (a
// death volume over a drop, the water line) is stopped kDeadBodyDrop metres below that place
// instead of falling without end; a rewind that ends with the character still dead lets it fall
// again from where the rewind left it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsMaterial.h"
#include "game/character/CharacterReviver.h"

namespace engine {
class Material;
class MeshRenderer;
class Ragdoll;
class Rigidbody;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {
class CharacterAudioManager;
class ThirdPersonSystem;
}  // namespace Varnhal::ThirdPersonSystem

class DamageSys : public engine::Component, public Varnhal::ThirdPersonSystem::CharacterReviver {
 public:
  // Seconds from a death to declaring the player dead.
  static constexpr float kDeathCountdown = 3.0f;
  // Metres below the place of death at which a falling dead body is stopped.
  static constexpr float kDeadBodyDrop = 6.0f;

  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigidbodies;
  Varnhal::ThirdPersonSystem::ThirdPersonSystem* m_System = nullptr;
  engine::Ref<engine::MeshRenderer> m_PlayerRenderer;
  // The renderer's shared material: the whole figure flashes with it.
  engine::Material* m_Material = nullptr;
  float m_DamageFlickerTime = 1.0f;  // seconds of game time
  glm::vec4 m_DamageColor{1.0f, 0.2f, 0.15f, 1.0f};
  engine::Ref<Varnhal::ThirdPersonSystem::CharacterAudioManager> m_Audio;
  std::string m_Death;  // voice clips
  std::string m_Hurt;

  void Die(const glm::vec3& impulse);
  void EnableRagdoll(const glm::vec3& impulse);
  void DisableRagdoll();
  void Revive() override;

  bool dead() const;
  // Where the character was when it died (its position at the last death).
  const glm::vec3& deathPosition() const { return deathPosition_; }
  // The dead body has been stopped below the place of death.
  bool bodyStopped() const { return bodyStopped_; }
  // Deaths declared (PLAYER_IS_DEAD published) since the level began.
  int declaredDeaths() const { return declaredDeaths_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;

 private:
  void StopBody();
  void OnDeathImpact(const glm::vec3& impulse);
  void OnDamageImpact();
  void OnRanOutOfTime();
  engine::Sequence DeathCountdown(uint64_t life);
  engine::Sequence HurtFlash();
  void PlayVoice(const std::string& clip);

  engine::Ref<engine::Ragdoll> ragdoll_;
  // Taken when the character dies, given back when it comes back to life.
  engine::PhysicsMaterial capsuleMaterial_;
  bool capsuleMaterialTaken_ = false;
  bool dead_ = false;
  bool bodyStopped_ = false;
  glm::vec3 deathPosition_{0.0f};
  uint64_t life_ = 0;  // a new number on every death and every revive
  int declaredDeaths_ = 0;
};
