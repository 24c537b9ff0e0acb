#include "game/character/abilities/CrouchAbility.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/CrawlAbility.h"
#include "game/character/input/InputButton.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::CrouchAbility);

CrouchAbility::CrouchAbility() {
  m_EnterState = "Crouch";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = false;
  m_UseRootMotion = true;
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
}

void CrouchAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_ObstacleMask", m_ObstacleMask);
  f("m_CapsuleHeight", m_CapsuleHeight);
  f("m_AutoCrouch", m_AutoCrouch);
  if (f.reading()) f.Require(m_CapsuleHeight > 0, "m_CapsuleHeight", "must be above 0");
}

bool CrouchAbility::IsFreeAbove() {
  engine::CapsuleCollider* capsule = m_System->m_Capsule;
  if (!capsule) return true;
  engine::RaycastHit hit;
  const float reach = m_System->CapsuleOriginalHeight();
  // A little narrower than the capsule, as the ground check is: a wall it rests against, which
  // the sphere would graze all the way up, is no ceiling.
  const float radius = std::max(0.05f, capsule->radius() - kWallSkin);
  // Only a ceiling lower than the standing capsule counts: the sphere meets one as high as the
  // standing height plus its radius, which the character clears standing (an overhang to jump
  // up to would make it crouch).
  if (!engine::Physics::SphereCast(m_System->GroundPoint(), radius, engine::math::kUp, hit, reach,
                                   m_ObstacleMask, engine::QueryTriggers::Ignore) ||
      hit.distance > reach || hit.distance + radius >= reach)
    return true;
  IsHeightEnoughToCrouch = m_CapsuleHeight <= hit.distance + radius;
  return false;
}

bool CrouchAbility::TryEnterAbility() {
  // The press that has just stood the character up is not a press to crouch again.
  if (AbilityExitFixedTime == engine::Time::fixedTime() && AbilityExitFixedTime > AbilityEnterFixedTime) return false;
  return m_System->IsGrounded && IsHeightEnoughToCrouch && m_System->m_Capsule &&
         m_System->m_Capsule->height() > m_CapsuleHeight;
}

bool CrouchAbility::ForceEnterAbility() {
  if (IsFreeAbove()) return false;
  return IsHeightEnoughToCrouch && m_AutoCrouch &&
         !dynamic_cast<const CrawlAbility*>(m_System->ActiveAbility());
}

void CrouchAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_System->ChangeCapsuleSize(m_CapsuleHeight);
}

void CrouchAbility::FixedUpdateAbility() {
  m_System->CalculateMoveVars();
  m_System->UpdateMovementAnimator(0.1f);
  m_System->RotateToDirection(m_System->m_StationaryTurnSpeed, m_System->m_MovingTurnSpeed);
}

bool CrouchAbility::TryExitAbility() {
  const bool asked = m_UseInputStateToEnter == InputEnterType::ButtonPressing
                         ? !(m_InputToEnter && m_InputToEnter->IsPressed)
                         : m_InputStateSet;
  if (!asked && m_System->IsGrounded) return false;
  // Never up into a ceiling.
  return IsFreeAbove();
}

}  // namespace Varnhal::ThirdPersonSystem
