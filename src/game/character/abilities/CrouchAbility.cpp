#include "game/character/abilities/CrouchAbility.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/CrawlAbility.h"
#include "game/character/input/InputButton.h"
#include "game/timecontrol/TimeRewindable.h"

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

namespace {
// Whatever the rewind records moves or changes: a hazard, a mover, a breaking ledge.
bool MovesByItself(const engine::Collider& c) {
  if (c.attachedRigidbody()) return true;
  for (const engine::SceneObject* o = &c.object(); o; o = o->parentObject())
    if (o->GetComponent<TimeRewindable>()) return true;
  return false;
}

// A little narrower than the capsule, as the ground check is: a wall it rests against, which
// the sphere would graze all the way up, is no ceiling.
float ProbeRadius(const engine::CapsuleCollider& capsule) {
  return std::max(0.05f, capsule.radius() - CrouchAbility::kWallSkin);
}
}  // namespace

bool CrouchAbility::CastUp(const glm::vec3& origin, float radius, float reach, int32_t mask, bool staysPut,
                           engine::RaycastHit& hit) {
  if (!staysPut)
    return engine::Physics::SphereCast(origin, radius, engine::math::kUp, hit, reach, mask,
                                       engine::QueryTriggers::Ignore);
  std::vector<engine::RaycastHit> hits;
  engine::Physics::SphereCastAll(hits, origin, radius, engine::math::kUp, reach, mask, engine::QueryTriggers::Ignore);
  bool found = false;
  for (const engine::RaycastHit& h : hits) {
    if (!h.collider || MovesByItself(*h.collider) || (found && h.distance >= hit.distance)) continue;
    hit = h;
    found = true;
  }
  return found;
}

bool CrouchAbility::RoomToStand(const ThirdPersonSystem& system, int32_t mask) {
  engine::CapsuleCollider* capsule = system.m_Capsule;
  if (!capsule) return true;
  const float standing = system.CapsuleOriginalHeight();
  const float radius = ProbeRadius(*capsule);
  engine::RaycastHit hit;
  // The sphere's top meets a ceiling once it has gone its height less its radius.
  return !CastUp(system.GroundPoint(), radius, standing, mask, false, hit) || hit.distance + radius >= standing;
}

bool CrouchAbility::HasRoomToStand() const { return RoomToStand(*m_System, m_ObstacleMask | m_System->GroundMask()); }

bool CrouchAbility::IsFreeAbove() {
  engine::CapsuleCollider* capsule = m_System->m_Capsule;
  if (!capsule) return true;
  engine::RaycastHit hit;
  const float reach = m_System->CapsuleOriginalHeight();
  const float radius = ProbeRadius(*capsule);
  // Only a ceiling lower than the standing capsule counts: the sphere meets one as high as the
  // standing height plus its radius, which the character clears standing (an overhang to jump
  // up to would make it crouch).
  if (!CastUp(m_System->GroundPoint(), radius, reach, m_ObstacleMask, true, hit) || hit.distance > reach ||
      hit.distance + radius >= reach)
    return true;
  IsHeightEnoughToCrouch = m_CapsuleHeight <= hit.distance + radius;
  return false;
}

bool CrouchAbility::TryEnterAbility() {
  // The press that has just stood the character up is not a press to crouch again.
  if (AbilityExitFixedTime == engine::Time::fixedTime() && AbilityExitFixedTime > AbilityEnterFixedTime) return false;
  const bool enter = m_System->IsGrounded && IsHeightEnoughToCrouch && m_System->m_Capsule &&
                     m_System->m_Capsule->height() > m_CapsuleHeight;
  if (enter) m_TookItself = false;
  return enter;
}

bool CrouchAbility::ForceEnterAbility() {
  // Under another move that this one cannot interrupt (a jump, a climb) the ceiling is not looked
  // for: neither the forced entry nor a press could start the crouch this step.
  if (!m_System->WouldLetEnter(*this) || IsFreeAbove()) return false;
  const bool enter =
      IsHeightEnoughToCrouch && m_AutoCrouch && !dynamic_cast<const CrawlAbility*>(m_System->ActiveAbility());
  if (enter) m_TookItself = true;
  return enter;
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
  // Taken by itself, it ends by itself out from under the ceiling.
  if (!asked && m_System->IsGrounded && !(m_TookItself && IsFreeAbove())) return false;
  // Never up into a ceiling, nor into anything passing over.
  return IsFreeAbove() && HasRoomToStand();
}

}  // namespace Varnhal::ThirdPersonSystem
