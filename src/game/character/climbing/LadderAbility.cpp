/*
 * Probes for a ladder with two boxes, holds the character in front of it and hands hops over to
 * the climb jump. FoundLadder feeds both entry and the per-step hold, and its result in
 * CurrentCastResult steers the input handling and the exit test. UpdateAbility only notes a hop in
 * m_JumpDirection and plays its start animation; the jump is launched in OnExitAbility, once the
 * ability has let go. m_LastLadderCollider bars the ladder just left from being caught again until
 * something calls ResetLadder.
 */
#include "game/character/climbing/LadderAbility.h"

#include <algorithm>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/AnimatorManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::LadderAbility);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;

LadderAbility::LadderAbility() {
  m_EnterState = "Climb.Ladder";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseRotationRootMotion = true;
  m_UseVerticalRootMotion = true;
}

void LadderAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_ClimbUp", m_ClimbUp);
  f("m_HopUpStart", m_HopUpStart);
  f("m_HopRightStart", m_HopRightStart);
  f("m_HopLeftStart", m_HopLeftStart);
  f("m_UseLaunchMath", m_UseLaunchMath);
  f("m_LadderMask", m_LadderMask);
  f("m_OffsetFromLadder", m_OffsetFromLadder);
  f("m_BoxCastSize", m_BoxCastSize);
  f("transitionTimeToPosition", transitionTimeToPosition);
  if (f.reading()) {
    f.Require(m_OffsetFromLadder >= 0, "m_OffsetFromLadder", "must not be negative");
    f.Require(m_BoxCastSize.x > 0 && m_BoxCastSize.y > 0 && m_BoxCastSize.z > 0, "m_BoxCastSize",
              "must be above 0 in every axis");
    f.Require(transitionTimeToPosition >= 0, "transitionTimeToPosition", "must not be negative");
  }
}

// The mask is copied once, so changing m_LadderMask later does not reach the ledge searches.
void LadderAbility::OnCreate() {
  // Ledges on a ladder are no ledges: the ledge searches of the character reject this mask.
  for (auto& c : object().components())
    if (auto* climbing = dynamic_cast<ThirdPersonAbstractClimbing*>(c.get())) climbing->m_LadderMask = m_LadderMask;
}

void LadderAbility::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager,
                               InputManager* inputManager) {
  ThirdPersonAbility::Initialize(system, animatorManager, inputManager);
  m_ClimbJump = system ? system->FindAbility<ClimbJump>() : nullptr;
  // Subscribing here hands the listener the climb jump just looked up; a disabled ability leaves
  // it to OnEnable.
  if (enabled()) Subscribe();
}

void LadderAbility::OnEnable() { Subscribe(); }
void LadderAbility::OnDisable() { Unsubscribe(); }

// The end of the climb jump lifts the bar on the ladder it started from.
void LadderAbility::Subscribe() { m_ClimbJumpExit.Listen(m_ClimbJump, this, &LadderAbility::ResetLadder); }

void LadderAbility::Unsubscribe() { m_ClimbJumpExit.Stop(); }

glm::vec3 LadderAbility::GrabPosition() const { return transform().position() + math::kUp * CapsuleHeight(); }

glm::vec3 LadderAbility::TargetPosition() const {
  engine::Collider* ladder = m_CurrentLadderCollider.get();
  if (!ladder) return transform().position();
  const engine::Transform& lt = ladder->transform();
  glm::vec3 lo, hi;
  ladder->GetBounds(lo, hi);
  // The ladder's forward points from the climber into the ladder, so the near face is sought from
  // one metre before the centre. That point lies outside only if the ladder is less than a metre
  // deep from centre to face.
  const glm::vec3 face = ladder->ClosestPoint((lo + hi) / 2.0f - lt.forward());
  // For an unrotated ladder whose near face is at z = -0.05, the default offset puts the body at z
  // = -0.40.
  glm::vec3 p = face - lt.forward() * m_OffsetFromLadder;
  // Keeping the character's own height lets this be applied every step without cancelling the
  // climb; zeroing local x then centres the body.
  p.y = transform().position().y;
  glm::vec3 local = lt.InverseTransformPoint(p);
  local.x = 0.0f;
  return lt.TransformPoint(local);
}

// Also updates m_CurrentLadderCollider, preferring the hands' ladder. When neither box hits, the
// old collider stays, so OnExitAbility can still remember which ladder was left. Both means each
// box touched something on the mask, not necessarily the same collider.
LadderAbility::LadderCastResult LadderAbility::FoundLadder() {
  const engine::Transform& t = transform();
  const glm::vec3 half = m_BoxCastSize / 2.0f;
  std::vector<engine::Collider*> hands, feet;
  Physics::OverlapBox(hands, GrabPosition(), half, t.rotation(), m_LadderMask, QueryTriggers::Collide);
  // Lowered by half its height, the box has its top at the root: with the default size it reaches
  // from the feet to 0.75 m below them.
  Physics::OverlapBox(feet, t.position() - math::kUp * half.y, half, t.rotation(), m_LadderMask,
                      QueryTriggers::Collide);
  if (!hands.empty())
    m_CurrentLadderCollider = hands.front();
  else if (!feet.empty())
    m_CurrentLadderCollider = feet.front();
  if (!hands.empty() && !feet.empty()) return LadderCastResult::Both;
  if (!hands.empty()) return LadderCastResult::Top;
  if (!feet.empty()) return LadderCastResult::Bottom;
  return LadderCastResult::Noone;
}

bool LadderAbility::TryEnterAbility() {
  if (!m_System) return false;
  // After an exit at 10.0 s entry is refused until 10.1 s. The second condition keeps an exit time
  // of zero from counting as a recent exit.
  if (engine::Time::fixedTime() < AbilityExitFixedTime + 0.1f && AbilityExitFixedTime > 0.0f) return false;
  const LadderCastResult found = FoundLadder();
  // Hands alone on a ladder refuse entry but keep the bar on the last ladder; the other incomplete
  // results below lift it.
  if (found == LadderCastResult::Top) return false;
  if (found != LadderCastResult::Both) {
    ResetLadder();
    return false;
  }
  // A climb jump must have most of its flight behind it first: with 0.5 s to the target, no ladder
  // is caught before 0.4 s.
  if (m_ClimbJump && m_ClimbJump->Active &&
      engine::Time::fixedTime() < m_ClimbJump->AbilityEnterFixedTime + m_ClimbJump->JumpTimeToTarget() * 0.8f)
    return false;
  return m_CurrentLadderCollider && m_CurrentLadderCollider.get() != m_LastLadderCollider.get();
}

bool LadderAbility::ForceEnterAbility() {
  if (m_UseInputStateToEnter == InputEnterType::Noone || !m_System) return false;
  // Standing on ground lifts the bar and leaves entry to the button.
  if (m_System->IsGrounded) {
    ResetLadder();
    return false;
  }
  return TryEnterAbility();
}

void LadderAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  if (m_System && m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetUseGravity(false);
    m_System->m_Rigidbody->SetVelocity(glm::vec3(0.0f));
  }
  EnterTargetPosition = TargetPosition();
  if (engine::Collider* ladder = m_CurrentLadderCollider.get()) {
    glm::vec3 lo, hi;
    ladder->GetBounds(lo, hi);
    // Keeps the root from being placed below the ladder's lower end when it is caught from
    // beneath.
    EnterTargetPosition.y = std::max(EnterTargetPosition.y, lo.y);
    EnterTargetRotation = GetRotationFromDirection(ladder->transform().forward());
  }
  // No glide time means arriving in the first step, not a division by zero.
  const float glide = transitionTimeToPosition > 0.0f ? transitionTimeToPosition : engine::Time::fixedDeltaTime();
  // A speed, not a distance: 0.2 m to cover in 0.05 s gives 4 m/s.
  deltaPos = glm::distance(transform().position(), EnterTargetPosition) / glide;
  time = 0.0f;
  updatingPosition = true;
  // No probing happens during the glide, so a result left from an earlier climb would otherwise
  // steer UpdateAbility until the first real probe.
  CurrentCastResult = LadderCastResult::Both;
  m_JumpDirection = ClimbJumpType::Noone;
}

void LadderAbility::FixedUpdateAbility() {
  engine::Transform& t = transform();
  const float dt = engine::Time::fixedDeltaTime();
  if (updatingPosition) {
    t.SetPosition(math::MoveTowards(t.position(), EnterTargetPosition, deltaPos * dt));
    // Turns a fifth of the remaining way each step, so the turn may be unfinished when the glide
    // ends; the hold below carries it on.
    t.SetRotation(math::Lerp(t.rotation(), EnterTargetRotation, 0.2f));
    time += dt;
    if (glm::distance(t.position(), EnterTargetPosition) < 1e-4f || time > transitionTimeToPosition)
      updatingPosition = false;
    return;
  }
  CurrentCastResult = FoundLadder();
  // The body is pinned only on the full span. At either end it is left free, so the climb-off
  // animation can carry it forward over the top.
  if (CurrentCastResult == LadderCastResult::Both && m_CurrentLadderCollider) {
    t.SetPosition(TargetPosition());
    t.SetRotation(
        math::Lerp(t.rotation(), GetRotationFromDirection(m_CurrentLadderCollider->transform().forward()), 0.2f));
  }
}

void LadderAbility::UpdateAbility() {
  if (!m_InputManager || !m_System) return;
  const glm::vec3 move = m_InputManager->Move();
  float v = move.y;
  // A hop goes by what the player means: the keys in full at once, and a press a moment before
  // the direction it goes with (or the stick let go just before it).
  const glm::vec2 meant = m_InputManager->IntendedMove();
  const bool jump = m_InputManager->JumpPressedRecently();
  const auto hop = [&](const std::string& state, ClimbJumpType type) {
    SetState(state);
    m_JumpDirection = type;
    // Uses up the press, so that it does not trigger a second hop.
    m_InputManager->TakeJumpPress();
  };
  // Only the hands still have ladder, so the lower end is reached and downward input is cut off.
  if (CurrentCastResult == LadderCastResult::Top) v = math::Clamp(v, 0.0f, 1.0f);
  if (CurrentCastResult == LadderCastResult::Bottom) {
    if (FreeAbove()) {
      SetState(m_ClimbUp);
      // Climbing off passes the body over the ladder's top, which the capsule would block;
      // OnExitAbility turns it on again.
      if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
    } else if (meant.y > 0.5f && jump && m_JumpDirection == ClimbJumpType::Noone) {
      hop(m_HopUpStart, ClimbJumpType::Up);
    }
    v = math::Clamp(v, -1.0f, 0.0f);
  }
  // The direction is tested again because the local jump flag stays true after a hop up was chosen
  // above.
  if (m_JumpDirection == ClimbJumpType::Noone && jump) {
    if (meant.x > 0.5f) {
      hop(m_HopRightStart, ClimbJumpType::Right);
      return;
    }
    if (meant.x < -0.5f) {
      hop(m_HopLeftStart, ClimbJumpType::Left);
      return;
    }
  }
  // A hop already under way takes precedence over letting go.
  if (m_JumpDirection == ClimbJumpType::Noone && m_InputManager->dropButton.WasPressed)
    m_JumpDirection = ClimbJumpType::Drop;
  if (m_AnimatorManager) m_AnimatorManager->SetForwardParameter(v, 0.05f);
}

bool LadderAbility::FreeAbove() const { return FreeOverTop(CapsuleHeight(), m_OffsetFromLadder + m_BoxCastSize.z); }

// A drop leaves at once, whereas the side and upward hops are not listed here: they end with their
// start animation. Losing the ladder counts only after the glide, and stepping off needs both
// ground and a clear downward pull.
bool LadderAbility::TryExitAbility() {
  if (m_JumpDirection == ClimbJumpType::Drop) return true;
  if (!updatingPosition && CurrentCastResult == LadderCastResult::Noone) return true;
  const float v = m_InputManager ? m_InputManager->Move().y : 0.0f;
  return m_System && m_System->IsGrounded && v < -0.5f;
}

void LadderAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  if (m_System) {
    if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(true);
    if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(true);
  }
  updatingPosition = false;
  m_LastLadderCollider = m_CurrentLadderCollider;
  const engine::Transform& t = transform();
  // The direction is copied and cleared before the jump starts, so the next climb cannot inherit
  // it. A drop matches no case below and simply falls under the restored gravity.
  const ClimbJumpType move = m_JumpDirection;
  m_JumpDirection = ClimbJumpType::Noone;
  if (!m_ClimbJump) return;
  switch (move) {
    case ClimbJumpType::Right:
      m_ClimbJump->StartClimbJump(ClimbJumpType::Right, t.right(), GrabPosition(), CapsuleHeight(), m_UseLaunchMath,
                                  nullptr);
      break;
    case ClimbJumpType::Left:
      m_ClimbJump->StartClimbJump(ClimbJumpType::Left, -t.right(), GrabPosition(), CapsuleHeight(), m_UseLaunchMath,
                                  nullptr);
      break;
    case ClimbJumpType::Up:
      // The second point is the hands moved forward by the holding distance, which brings it to
      // about the ladder's face.
      m_ClimbJump->StartHopUp(GrabPosition() - math::kUp * CapsuleRadius(),
                              GrabPosition() + t.forward() * m_OffsetFromLadder, m_UseLaunchMath);
      // An upward hop may land on the same ladder, so it is not barred.
      ResetLadder();
      break;
    default: break;
  }
}

void LadderAbility::RecordMove(MoveRecord& record) const {
  record.hold = m_CurrentLadderCollider.get();
  record.holdPoint = GrabPosition();
  // Three bits hold the direction, so its enum values must stay within 0 to 7. A value of 3
  // without a climb-off is stored as 6, and ResumeAfterRewind gets 3 back by shifting right once.
  record.phase = static_cast<uint8_t>((m_CurrentStatePlaying == m_ClimbUp ? 1 : 0) |
                                      ((static_cast<int>(m_JumpDirection) & 7) << 1));
}

// If an exit follows, it copies the cleared collider into m_LastLadderCollider, so no ladder is
// barred.
void LadderAbility::ForgetForRewind() {
  m_JumpDirection = ClimbJumpType::Noone;
  // Leaving it for the rewind is not letting go of it: it may be taken again.
  if (Active) m_CurrentLadderCollider = nullptr;
}

bool LadderAbility::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* ladder = move.record.hold;
  if (!m_System || !ThirdPersonAbstractClimbing::Holdable(ladder)) return false;
  const bool climbingOff = (move.record.phase & 1) != 0;
  // A body climbing off may already be clear of both boxes, so that case skips the probe and is
  // taken as the upper end.
  LadderCastResult found = LadderCastResult::Bottom;
  if (!climbingOff) {
    found = FoundLadder();
    if (found == LadderCastResult::Noone) return false;
  }
  ThirdPersonAbility::ResumeAfterRewind(move);
  // Set after the probe, because FoundLadder may have put another collider here.
  m_CurrentLadderCollider = ladder;
  CurrentCastResult = found;
  updatingPosition = false;
  m_JumpDirection = static_cast<ClimbJumpType>((move.record.phase >> 1) & 7);
  // Held by the ladder: no gravity, the climbing cycle's root motion moves the body.
  if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(false);
  return true;
}

// While the ability is active the barred ladder is left alone; otherwise it is replaced or
// cleared, so one from before the rewind does not linger.
void LadderAbility::AfterRewind(const RewoundMove& move) {
  // Just left (hopped off), the ladder is not taken again until the character lands, as then.
  if (!Active) m_LastLadderCollider = move.lastAbility == this && !move.grounded ? move.lastHold : nullptr;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
