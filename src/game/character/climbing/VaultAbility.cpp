/*
 * Turns a ledge found by the base class's search into a vault when the space behind its face is
 * empty, then switches the capsule off so that root motion can carry the body across.
 */
#include "game/character/climbing/VaultAbility.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::VaultAbility);

VaultAbility::VaultAbility() {
  m_EnterState = "Climb.Vault";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseVerticalRootMotion = false;
  m_RootMotionMultiplier = {1.0f, 0.5f, 1.0f};
  m_UseLaunchMath = false;
  m_CastCapsuleRadius = 0.3f;
  m_Iterations = 30;
  m_VerticalLinecastStartPoint = 1.3f;
  m_VerticalLinecastEndPoint = 0.35f;
  m_MaxDistanceToFindLedge = 2.0f;
  m_CharacterOffsetFromLedge = {0.0f, 1.0f, 0.7f};
  m_PositioningSmoothnessTime = 0.1f;
}

void VaultAbility::Describe(engine::Fields& f) {
  ThirdPersonAbstractClimbing::Describe(f);
  f("m_MaxVaultThickness", m_MaxVaultThickness);
  if (f.reading()) f.Require(m_MaxVaultThickness > 0, "m_MaxVaultThickness", "must be above 0");
}

bool VaultAbility::IsVault() const {
  // With the default 0.3 m thickness the probe's centre lies 0.4 m behind the face and its 0.09 m
  // radius covers 0.31 to 0.49 m, so a 0.25 m wall leaves it clear and a 0.45 m one does not.
  const glm::vec3 behind = frontHit.point - frontHit.normal * (m_MaxVaultThickness + 0.1f);
  return !engine::Physics::CheckSphere(behind, 0.09f, m_ClimbableMask, engine::QueryTriggers::Collide);
}

// The search must run first, since IsVault reads the frontHit it fills.
bool VaultAbility::TryEnterAbility() { return HasFoundLedge(frontHit, true) && IsVault(); }

bool VaultAbility::ForceEnterAbility() {
  if (m_UseInputStateToEnter == InputEnterType::Noone || !m_System || m_System->IsGrounded) return false;
  return TryEnterAbility();
}

void VaultAbility::OnEnterAbility() {
  ThirdPersonAbstractClimbing::OnEnterAbility();
  if (m_System && m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
