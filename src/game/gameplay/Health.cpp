/*
 * Keeps a character's hit points and switches its bodies between animated and ragdoll. OnCreate
 * gathers bodies and colliders, fills the pool and subscribes the handlers to the event bus. A
 * damage event passes the guard time and the target test, then ends either in the hurt listeners
 * or in Die, which stops the character's system and frees the bones. Both ragdoll switches share
 * one body list and treat its first entry as the root.
 */
#include "game/gameplay/Health.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "game/character/CharacterAudioManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::Health);

namespace {
constexpr float kDamageGuard = 0.1f;  // seconds of fixed-step time
}

void Health::Describe(engine::Fields& f) {
  f("m_MaxHealth", m_MaxHealth);
  f("m_RestartSceneAfterDie", m_RestartSceneAfterDie);
  f("m_HurtClip", m_HurtClip);
  f("OnReceiveDamage", OnReceiveDamage);
  f("OnDie", OnDie);
  // RestoreHealth clamps to the range 0 to m_MaxHealth, and std::clamp is undefined when the upper
  // bound is below the lower, so a negative maximum is refused on reading.
  if (f.reading())
    f.Require(std::isfinite(m_MaxHealth) && m_MaxHealth >= 0, "m_MaxHealth", "must be a number, 0 or more");
}

void Health::SetHealthValue(float newValue) {
  engine::Log::Info("updating health value");
  m_CurrentHealth = newValue;
}

void Health::OnCreate() {
  ragdollRigidbodies.clear();
  // The character's own body goes in first because the ragdoll switches handle index 0 apart from
  // the rest. The loop below skips bodies on this same object, so it is not listed twice.
  if (engine::Rigidbody* own = GetComponent<engine::Rigidbody>()) ragdollRigidbodies.emplace_back(own);
  for (engine::Rigidbody* body : object().GetComponentsInChildren<engine::Rigidbody>(true))
    if (&body->object() != &object()) ragdollRigidbodies.emplace_back(body);
  for (engine::Collider* c : object().GetComponentsInChildren<engine::Collider>(true)) allColliders.emplace_back(c);
  m_AudioManager = GetComponent<CharacterAudioManager>();
  m_CurrentHealth = m_MaxHealth;
  GlobalEvents::AddEvent(EventLiterals::Damage,
                         Bound(this, [](Health& h, engine::SceneObject* t, const EventParam& p) { h.Damage(t, p); }));
  GlobalEvents::AddEvent(EventLiterals::Restart, Bound(this, [](Health& h, engine::SceneObject* t,
                                                                const EventParam& p) { h.RespawnCharacter(t, p); }));
  GlobalEvents::AddEvent(EventLiterals::RestoreHealth, Bound(this, [](Health& h, engine::SceneObject* t,
                                                                      const EventParam& p) { h.RestoreHealth(t, p); }));
  DisableRagdoll();
}

void Health::Damage(engine::SceneObject* target, const EventParam& amount) {
  const double now = engine::Time::fixedTime();
  // m_LastDamagedTime holds the end of the guard, not the time of the hit: a hit at 2.00 stores
  // 2.10, so one at 2.05 is dropped and one at 2.15 counts.
  if (m_LastDamagedTime > now && m_RestartSceneAfterDie) return;
  // A target other than the character itself is accepted if one of the gathered colliders sits on
  // it, such as a bone. A null target matches nothing and is dropped.
  if (target != &object()) {
    bool ours = false;
    for (const auto& c : allColliders)
      if (engine::Collider* collider = c.get(); collider && target && &collider->object() == target) ours = true;
    if (!ours) return;  // a hit for someone else
  }
  m_CurrentHealth -= amount.Get<float>(0.0f);
  // Reaching exactly zero is death too. With 30 left, a hit of 40 gives -10, which is stored as 0
  // before Die tells its listeners.
  if (m_CurrentHealth <= 0.0f) {
    m_CurrentHealth = 0.0f;
    Die();
  } else {
    OnReceiveDamage.Invoke();
    if (OnCharacterDamage) OnCharacterDamage();
    if (!m_HurtClip.empty() && m_AudioManager) m_AudioManager->PlayVoiceSound(m_HurtClip);
  }
  // Set after the target test, so a hit meant for someone else does not start the guard.
  m_LastDamagedTime = now + kDamageGuard;
  if (OnHealthChanged) OnHealthChanged();
}

void Health::RestoreHealth(engine::SceneObject*, const EventParam& amount) {
  // 90 plus 25 with a maximum of 100 gives 100.
  m_CurrentHealth = std::clamp(m_CurrentHealth + amount.Get<float>(0.0f), 0.0f, m_MaxHealth);
  if (OnHealthChanged) OnHealthChanged();
}

void Health::RespawnCharacter(engine::SceneObject*, const EventParam&) { engine::SceneManager::ReloadActiveScene(); }

void Health::Die() {
  // The system and its animator are switched off before the bones are freed, so that they do not
  // go on driving the character while physics moves it.
  if (m_System) {
    m_System->SetEnabled(false);
    if (m_System->m_Animator) m_System->m_Animator->SetEnabled(false);
    if (m_System->m_Capsule) m_System->m_Capsule->SetMaterial(engine::PhysicsMaterial());
  }
  EnableRagdoll();
  OnDie.Invoke();
  if (OnCharacterDie) OnCharacterDie();
}

void Health::EnableRagdoll() {
  if (ragdollRigidbodies.empty()) return;
  engine::Rigidbody* root = ragdollRigidbodies[0].get();
  // Read before the root turns kinematic, since each bone is given this speed; without a root the
  // bones start at rest.
  const glm::vec3 velocity = root ? root->velocity() : glm::vec3(0.0f);
  if (root) root->SetKinematic(true);
  for (size_t i = 1; i < ragdollRigidbodies.size(); ++i)
    if (engine::Rigidbody* body = ragdollRigidbodies[i].get()) {
      body->SetKinematic(false);
      body->SetUseGravity(true);
      body->SetVelocity(velocity);
    }
}

void Health::DisableRagdoll() {
  if (ragdollRigidbodies.empty()) return;
  if (engine::Rigidbody* root = ragdollRigidbodies[0].get()) root->SetKinematic(false);
  for (size_t i = 1; i < ragdollRigidbodies.size(); ++i)
    if (engine::Rigidbody* body = ragdollRigidbodies[i].get()) body->SetKinematic(true);
}

}  // namespace Varnhal::ThirdPersonSystem
