/*
 * Runs the character on the ground and holds control for as long as the system reports it
 * grounded. Entry restores the standing capsule; each physics step then picks the capsule's
 * friction from the stick and leaves movement amounts, animation and turning to the character
 * system.
 */
#include "game/character/abilities/FreeLocomotion.h"

#include <glm/glm.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::FreeLocomotion);

FreeLocomotion::FreeLocomotion() {
  m_EnterState = "Grounded";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = false;
  m_UseRootMotion = true;
  m_AllowCameraZoom = true;
}

void FreeLocomotion::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_IdlePhysicMaterial", m_IdlePhysicMaterial);
}

bool FreeLocomotion::TryEnterAbility() { return m_System->IsGrounded; }

void FreeLocomotion::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  // Abilities such as the roll and the slide shorten the capsule, so the height is set on every
  // entry.
  m_System->ChangeCapsuleSize(kStandingHeight);
}

void FreeLocomotion::FixedUpdateAbility() {
  if (engine::CapsuleCollider* capsule = m_System->m_Capsule) {
    const bool idle = engine::math::Approximately(glm::length(m_System->FreeMoveDirection()), 0.0f);
    const engine::PhysicsMaterial& wanted = idle ? m_IdlePhysicMaterial : m_AbilityPhysicMaterial;
    // A material marked none leaves the capsule's present one in place, and an equal one is not
    // set again.
    if (!wanted.none && !(capsule->material() == wanted)) capsule->SetMaterial(wanted);
  }
  m_System->CalculateMoveVars();
  m_System->UpdateMovementAnimator(0.1f);
  m_System->RotateToDirection(m_System->m_StationaryTurnSpeed, m_System->m_MovingTurnSpeed);
}

bool FreeLocomotion::TryExitAbility() { return !m_System->IsGrounded; }

}  // namespace Varnhal::ThirdPersonSystem
