/*
 * Climbs a low step from the ground only: the cheap grounded test comes first, then the ledge
 * search, the stick and the room on top. The search fills frontHit and topHit, which the room test
 * reads, so that order matters.
 */
#include "game/character/climbing/StepUpAbility.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::StepUpAbility);

StepUpAbility::StepUpAbility() {
  m_EnterState = "Climb.Step Up";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseVerticalRootMotion = true;
  m_RootMotionMultiplier = {1.0f, 1.0f, 1.0f};
  m_UseLaunchMath = false;
  // The sweep's end centres sit one radius inside the band, at 0.45 and 0.30 m here; a radius
  // above 0.225 would swap them.
  m_CastCapsuleRadius = 0.15f;
  m_VerticalLinecastStartPoint = 0.6f;
  m_VerticalLinecastEndPoint = 0.15f;
  m_MaxDistanceToFindLedge = 0.5f;
  m_CharacterOffsetFromLedge = {0.0f, 0.55f, 0.3f};
}

bool StepUpAbility::TryEnterAbility() {
  if (!m_System || !m_System->IsGrounded) return false;
  if (!HasFoundLedge(frontHit, true)) return false;
  // Pulling back means leaving the step, not climbing it.
  if (m_InputManager && m_InputManager->RelativeInput().z < -0.1f) return false;
  return FreeAboveLedge();
}

void StepUpAbility::OnEnterAbility() {
  ThirdPersonAbstractClimbing::OnEnterAbility();
  if (m_System && m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
