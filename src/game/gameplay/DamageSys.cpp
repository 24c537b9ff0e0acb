#include "game/gameplay/DamageSys.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/CharacterAudioManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(DamageSys);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::ERewindState;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void DamageSys::Describe(engine::Fields& f) {
  f("m_PlayerRenderer", m_PlayerRenderer);
  f("m_DamageFlickerTime", m_DamageFlickerTime);
  f("m_DamageColor", m_DamageColor);
  f("m_Audio", m_Audio);
  f("m_Death", m_Death);
  f("m_Hurt", m_Hurt);
  if (f.reading())
    f.Require(std::isfinite(m_DamageFlickerTime) && m_DamageFlickerTime >= 0, "m_DamageFlickerTime",
              "must be a number of seconds, 0 or more");
}

void DamageSys::OnCreate() {
  if (engine::MeshRenderer* renderer = m_PlayerRenderer.get()) m_Material = renderer->sharedMaterial();
  m_System = GetComponent<Varnhal::ThirdPersonSystem::ThirdPersonSystem>();
  ragdoll_ = GetComponent<engine::Ragdoll>();
  // The bones get their bodies from the ragdoll; it may be created after this component.
  if (engine::Ragdoll* ragdoll = ragdoll_.get(); ragdoll && !ragdoll->built()) ragdoll->Build();
  ragdollRigidbodies.clear();
  if (engine::Rigidbody* own = GetComponent<engine::Rigidbody>()) ragdollRigidbodies.emplace_back(own);
  for (engine::Rigidbody* body : object().GetComponentsInChildren<engine::Rigidbody>(true))
    if (&body->object() != &object()) ragdollRigidbodies.emplace_back(body);
}

void DamageSys::OnStart() {
  GlobalEvents::AddEvent(EventsRegister::EVENT_DEATH_IMPACT,
                         Bound(this, [](DamageSys& d, engine::SceneObject*, const EventParam& p) {
                           d.OnDeathImpact(p.Get<glm::vec3>(glm::vec3(0.0f)));
                         }));
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_DAMAGE_IMPACT,
      Bound(this, [](DamageSys& d, engine::SceneObject*, const EventParam&) { d.OnDamageImpact(); }));
  GlobalEvents::AddEvent(
      EventsRegister::ON_RAN_OUT_OF_TIME,
      Bound(this, [](DamageSys& d, engine::SceneObject*, const EventParam&) { d.OnRanOutOfTime(); }));
  GlobalEvents::AddEvent(EventsRegister::EVENT_TIME_REWIND_ENDED,
                         Bound(this, [](DamageSys& d, engine::SceneObject*, const EventParam&) {
                           // Played back but still dead: the body falls on from where the rewind left it.
                           if (d.dead_ && d.bodyStopped_) {
                             d.bodyStopped_ = false;
                             d.EnableRagdoll(glm::vec3(0.0f));
                           }
                         }));
}

void DamageSys::OnPhysicsStep() {
  if (!dead_ || bodyStopped_ || Globals::s_Rewinding) return;
  if (transform().position().y > deathPosition_.y - kDeadBodyDrop) return;
  StopBody();
}

void DamageSys::StopBody() {
  bodyStopped_ = true;
  for (auto& ref : ragdollRigidbodies)
    if (engine::Rigidbody* body = ref.get()) {
      body->SetVelocity(glm::vec3(0.0f));
      body->SetAngularVelocity(glm::vec3(0.0f));
      body->SetKinematic(true);
    }
}

bool DamageSys::dead() const { return dead_; }

void DamageSys::PlayVoice(const std::string& clip) {
  if (clip.empty()) return;
  if (Varnhal::ThirdPersonSystem::CharacterAudioManager* audio = m_Audio.get()) audio->PlayVoiceSound(clip);
}

void DamageSys::OnDeathImpact(const glm::vec3& impulse) {
  if (Globals::s_IsTutorialActive || Globals::s_Rewinding) return;
  // The fall ability and a death volume may both report the one death, and the fall keeps
  // reporting it: a dead character dies once.
  if (dead_) return;
  // A death is ordinary play, not a fault: the line is information, not an error.
  engine::Log::Info("DYING");
  PlayVoice(m_Death);
  Die(impulse);
  StartSequence(DeathCountdown(life_));
}

void DamageSys::OnDamageImpact() {
  if (Globals::s_IsTutorialActive) return;
  // A dead character feels nothing, and a rewind playing a hurt back does not hurt again.
  if (dead_ || Globals::s_Rewinding) return;
  Globals::gDamages += 1;
  PlayVoice(m_Hurt);
  StartSequence(HurtFlash());
}

void DamageSys::OnRanOutOfTime() {
  // The tutorial never kills: its clock running out only gives more time.
  if (Globals::s_IsTutorialActive || Globals::s_Rewinding || dead_) return;
  PlayVoice(m_Death);
  // No countdown: the game controller ends the level on the same event.
  Die(glm::vec3(0.0f, 1.0f, 0.0f));
}

void DamageSys::Die(const glm::vec3& impulse) {
  dead_ = true;
  bodyStopped_ = false;
  deathPosition_ = transform().position();
  ++life_;
  if (m_System) {
    m_System->m_CurrentRewindState = ERewindState::DEAD;
    m_System->SetEnabled(false);
    if (m_System->m_Animator) m_System->m_Animator->SetEnabled(false);
    if (engine::CapsuleCollider* capsule = m_System->m_Capsule) {
      if (!capsuleMaterialTaken_) {
        capsuleMaterial_ = capsule->material();
        capsuleMaterialTaken_ = true;
      }
      capsule->SetMaterial(engine::PhysicsMaterial());
    }
  }
  EnableRagdoll(impulse);
}

void DamageSys::EnableRagdoll(const glm::vec3& impulse) {
  if (ragdollRigidbodies.empty()) return;
  if (engine::Rigidbody* root = ragdollRigidbodies[0].get()) {
    root->SetKinematic(false);
    root->SetVelocity(impulse);
  }
  for (size_t i = 1; i < ragdollRigidbodies.size(); ++i)
    if (engine::Rigidbody* body = ragdollRigidbodies[i].get()) {
      body->SetKinematic(false);
      body->SetUseGravity(true);
      body->SetVelocity(impulse);
    }
  if (engine::Ragdoll* ragdoll = ragdoll_.get()) ragdoll->EnableRagdoll(impulse);
}

void DamageSys::DisableRagdoll() {
  if (ragdollRigidbodies.empty()) return;
  // A rewind that brings the character back is still placing it: the body stays with the
  // playback until the rewind ends and hands it back to physics.
  if (engine::Rigidbody* root = ragdollRigidbodies[0].get(); root && !Globals::s_Rewinding) root->SetKinematic(false);
  for (size_t i = 1; i < ragdollRigidbodies.size(); ++i)
    if (engine::Rigidbody* body = ragdollRigidbodies[i].get()) body->SetKinematic(true);
  if (engine::Ragdoll* ragdoll = ragdoll_.get()) ragdoll->DisableRagdoll();
}

void DamageSys::Revive() {
  DisableRagdoll();
  dead_ = false;
  bodyStopped_ = false;
  ++life_;
  if (m_System) {
    m_System->m_CurrentRewindState = ERewindState::ALIVE;
    m_System->SetEnabled(true);
    if (m_System->m_Animator) m_System->m_Animator->SetEnabled(true);
    // The capsule slides and grips again as it did before the death.
    if (capsuleMaterialTaken_ && m_System->m_Capsule) m_System->m_Capsule->SetMaterial(capsuleMaterial_);
  }
  capsuleMaterialTaken_ = false;
}

engine::Sequence DamageSys::DeathCountdown(uint64_t life) {
  co_await engine::WaitSeconds(kDeathCountdown);
  // Mid-rewind the verdict would be dropped by the game controller; give the rewind its chance.
  while (Globals::s_Rewinding) co_await engine::NextFrame();
  const bool stillThisDeath = life == life_ && dead_;
  if (!stillThisDeath || (m_System && m_System->m_CurrentRewindState != ERewindState::DEAD)) {
    engine::Log::Info("REWIND STATE ALIVE NOT KILLING");
    co_return;
  }
  engine::Log::Info("REWIND STATE DEAD SO KILLING");
  ++declaredDeaths_;
  GlobalEvents::ExecuteEvent(EventsRegister::PLAYER_IS_DEAD);
}

engine::Sequence DamageSys::HurtFlash() {
  engine::Material* material = m_Material;
  if (!material) co_return;
  material->SetColor("_BaseColor", m_DamageColor);
  co_await engine::WaitSeconds(m_DamageFlickerTime);
  material->SetColor("_BaseColor", glm::vec4(1.0f));
}
