// The character package's hit-point pool, a modifier of the character (listed in its
// ModifierManager). It takes "Damage" events addressed to the character's own objects, dies into a
// ragdoll at zero and tells its listeners; "RestoreHealth" adds health back and "Restart" reloads
// the level. The game's own hazards never use it (they cost clock time through DamageSys); a
// DamageObject volume does.
//
// A hit within 0.1 s of fixed-step time of the last one is ignored while m_RestartSceneAfterDie is
// set (one touch is one hit). Its ragdoll keeps the character's own body kinematic and lets the
// bones fall at the speed the body had.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "game/character/Modifier.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {

class CharacterAudioManager;
class EventParam;

class Health : public Modifier {
 public:
  float m_MaxHealth = 100.0f;
  bool m_RestartSceneAfterDie = true;
  std::string m_HurtClip;
  engine::EventList OnReceiveDamage;
  engine::EventList OnDie;
  std::function<void()> OnCharacterDie;
  std::function<void()> OnCharacterDamage;
  std::function<void()> OnHealthChanged;
  float m_CurrentHealth = 100.0f;
  std::vector<engine::Ref<engine::Rigidbody>> ragdollRigidbodies;
  std::vector<engine::Ref<engine::Collider>> allColliders;
  CharacterAudioManager* m_AudioManager = nullptr;
  double m_LastDamagedTime = 0.0;  // fixed-step clock: the end of the damage guard

  float HealthValue() const { return m_CurrentHealth; }
  float MaximumHealth() const { return m_MaxHealth; }
  // Stores the value as it is, unclamped and unannounced.
  void SetHealthValue(float newValue);

  // The bus handlers.
  void Damage(engine::SceneObject* target, const EventParam& amount);
  void RestoreHealth(engine::SceneObject* target, const EventParam& amount);
  void RespawnCharacter(engine::SceneObject* target, const EventParam& parameter);

  void Die();
  void EnableRagdoll();
  void DisableRagdoll();
  void Revive() {}

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
};

}  // namespace Varnhal::ThirdPersonSystem
