/*
 * Enters the waist-high climb when the shared search finds a ledge and there is room on top. The
 * search must run first, since the room test reads the hits it stores.
 */
#include "game/character/climbing/LowerClimbAbility.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::LowerClimbAbility);

LowerClimbAbility::LowerClimbAbility() {
  m_EnterState = "Climb.Lower Climb";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseVerticalRootMotion = true;
  m_RootMotionMultiplier = {1.0f, 1.0f, 1.0f};
  m_CastCapsuleRadius = 0.2f;
  m_VerticalLinecastStartPoint = 1.1f;
  m_VerticalLinecastEndPoint = 0.4f;
  m_MaxDistanceToFindLedge = 1.0f;
  m_CharacterOffsetFromLedge = {0.0f, 0.75f, 0.45f};
}

bool LowerClimbAbility::TryEnterAbility() { return HasFoundLedge(frontHit, true) && FreeAboveLedge(); }

bool LowerClimbAbility::ForceEnterAbility() {
  // Only an airborne character gets past this; on the ground, or with the input type Noone, no
  // cast is made.
  if (m_UseInputStateToEnter == InputEnterType::Noone || !m_System || m_System->IsGrounded) return false;
  return TryEnterAbility();
}

void LowerClimbAbility::OnEnterAbility() {
  ThirdPersonAbstractClimbing::OnEnterAbility();
  // The base OnExitAbility turns the capsule on again.
  if (m_System && m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
