#include "game/character/abilities/CrawlAbility.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "game/character/AnimatorManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/CrouchAbility.h"
#include "game/character/input/InputButton.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::CrawlAbility);

CrawlAbility::CrawlAbility() {
  m_EnterState = "Stand to Crawl";
  m_TransitionDuration = 0.25f;
  m_FinishOnAnimationEnd = false;
  m_UseRootMotion = true;
  // Since TryEnterAbility refuses, this only selects how standing up is asked for.
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
}

void CrawlAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_ObstacleMask", m_ObstacleMask);
  f("m_CapsuleHeight", m_CapsuleHeight);
  f("m_TurnSpeed", m_TurnSpeed);
  f("m_AutoCrawl", m_AutoCrawl);
  f("m_CrawlingState", m_CrawlingState);
  f("m_FinishCrawl", m_FinishCrawl);
  if (f.reading()) f.Require(m_CapsuleHeight > 0, "m_CapsuleHeight", "must be above 0");
}

bool CrawlAbility::IsFreeAbove() const {
  engine::CapsuleCollider* capsule = m_System->m_Capsule;
  if (!capsule) return true;
  engine::RaycastHit hit;
  // Narrower than the capsule by the crouch probe's skin: a wall beside it is no ceiling.
  const float radius = std::max(0.05f, capsule->radius() - CrouchAbility::kWallSkin);
  if (!CrouchAbility::CastUp(transform().position(), radius, m_System->CapsuleOriginalHeight(), m_ObstacleMask, true,
                             hit))
    return true;
  return !(hit.distance > m_CapsuleHeight && hit.distance <= m_CapsuleHeight + kCrawlClearance);
}

bool CrawlAbility::HasRoomToStand() const {
  return CrouchAbility::RoomToStand(*m_System, m_ObstacleMask | m_System->GroundMask());
}

// The cast up only when its answer can count: grounded, with the crawl taken by itself, and no
// move on that the crawl cannot interrupt.
bool CrawlAbility::ForceEnterAbility() {
  return m_AutoCrawl && m_System->IsGrounded && m_System->WouldLetEnter(*this) && !IsFreeAbove();
}

void CrawlAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_System->ChangeCapsuleSize(m_CapsuleHeight);
  // The previous crawl left this true when it stood up; still set, it would tie this crawl's end
  // to an animation's end.
  m_FinishOnAnimationEnd = false;
}

void CrawlAbility::FixedUpdateAbility() {
  if (m_AnimatorManager && m_AnimatorManager->HasFinishedAnimation(m_EnterState))
    SetState(m_CrawlingState, m_TransitionDuration);
  // Still getting down, or already standing up.
  if (m_CurrentStatePlaying != m_CrawlingState) return;
  m_System->CalculateMoveVars();
  m_System->UpdateMovementAnimator(0.1f);
  m_System->RotateToDirection(0.0f, m_TurnSpeed);  // no turning on the spot
  // Nobody asked for the crawl: it ends as soon as there is room to stand, asked or not.
  if (HasRoomToStand()) {
    SetState(m_FinishCrawl, m_TransitionDuration);
    m_FinishOnAnimationEnd = true;
  }
}

bool CrawlAbility::ResumeAfterRewind(const RewoundMove& move) {
  ThirdPersonAbility::ResumeAfterRewind(move);
  // Standing up again, the ability ends with the animation.
  m_FinishOnAnimationEnd = m_CurrentStatePlaying == m_FinishCrawl;
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem
