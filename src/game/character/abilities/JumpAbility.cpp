#include "game/character/abilities/JumpAbility.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/SlideAbility.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::JumpAbility);

namespace math = engine::math;

JumpAbility::JumpAbility() {
  m_EnterState = "Air.Jump";
  m_TransitionDuration = 0.1f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = false;
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
  InputButton = InputReference::Jump;
}

void JumpAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_MaxJumpHeight", m_MaxJumpHeight);
  f("m_MaxHorSpeed", m_MaxHorSpeed);
  f("m_StationaryJumpState", m_StationaryJumpState);
  f("m_CoyoteTime", m_CoyoteTime);
  f("m_JumpBuffer", m_JumpBuffer);
  if (f.reading()) {
    f.Require(m_MaxJumpHeight >= 0, "m_MaxJumpHeight", "must not be negative");
    f.Require(m_MaxHorSpeed >= 0, "m_MaxHorSpeed", "must not be negative");
    f.Require(m_CoyoteTime >= 0 && m_JumpBuffer >= 0, "m_CoyoteTime", "must not be negative");
  }
}

float JumpAbility::VerticalSpeed() const {
  // Upward gravity would make the root negative: such a world gives no launch.
  return std::sqrt(std::fmax(0.0f, -2.0f * engine::Physics::gravity().y * m_MaxJumpHeight));
}

bool JumpAbility::CanLeaveGround() const {
  const ThirdPersonAbility* active = m_System->ActiveAbility();
  const bool falling = dynamic_cast<const FallAbility*>(active) != nullptr;
  // A hard landing plays out before the next jump.
  if (m_System->IsGrounded) return !falling;
  // Run or walked off an edge a moment ago, and not launched since.
  const float vy = m_System->m_Rigidbody ? m_System->m_Rigidbody->velocity().y : 0.0f;
  return (!active || falling) && m_System->GroundCheckDistance > 0.05f && vy < 2.0f &&
         m_System->TimeSinceGrounded() <= m_CoyoteTime;
}

bool JumpAbility::TryEnterAbility() { return CanLeaveGround(); }

bool JumpAbility::ForceEnterAbility() {
  // A press a moment ago that no move has been made on yet (in the air, or during a roll).
  return m_InputManager && m_InputManager->JumpPressedWithin(m_JumpBuffer) && CanLeaveGround();
}

bool JumpAbility::IsStandingJump() const {
  const glm::vec3 move = m_InputManager ? m_InputManager->IntendedRelativeInput() : glm::vec3(0.0f);
  const ThirdPersonAbility* last = m_System->LastAbility.get();
  const bool afterSlide = dynamic_cast<const SlideAbility*>(last) != nullptr;
  return math::Approximately(glm::length(move), 0.0f) && !afterSlide;
}

std::string JumpAbility::GetEnterState() {
  if (IsStandingJump()) return m_StationaryJumpState;
  engine::Animator* animator = m_System->m_Animator;
  m_MirrorJump = animator && animator->GetFloat("LeftFoot") > 0.6f;
  if (animator) animator->SetBool("Mirror", m_MirrorJump);
  return m_EnterState;
}

void JumpAbility::OnEnterAbility() {
  if (m_InputManager) m_InputManager->TakeJumpPress();
  ThirdPersonAbility::OnEnterAbility();
  m_UseRootMotion = false;
  m_UseVerticalRootMotion = false;
  if (IsStandingJump()) {
    m_UseRootMotion = true;
    m_UseVerticalRootMotion = true;
  } else {
    DoJump(VerticalSpeed());
  }
}

void JumpAbility::DoJump(float verticalSpeed) {
  glm::vec3 d = math::Normalized(m_InputManager ? m_InputManager->IntendedRelativeInput() : glm::vec3(0.0f));
  // Launched without stick input (out of a slide) the jump goes the way the character faces: a
  // direction of nothing would turn it to face world forward.
  if (d == glm::vec3(0.0f)) d = math::Normalized(glm::vec3(transform().forward().x, 0.0f, transform().forward().z));
  m_System->Launch(d * m_MaxHorSpeed + math::kUp * verticalSpeed);
  m_LaunchVerticalSpeed = verticalSpeed;
  transform().SetRotation(GetRotationFromDirection(d));
}

void JumpAbility::FixedUpdateAbility() { AddVelocityToJump(); }

void JumpAbility::AddVelocityToJump() {
  engine::Rigidbody* body = m_System->m_Rigidbody;
  // A standing jump is the animation's: its root motion sets the velocity. Pushing here would
  // shove the character forward in the step the jump ends, when root motion no longer applies.
  if (!body || m_UseRootMotion) return;
  // The rise is the launch's under gravity and no more: a push into a slope or against an edge
  // that the contact turns upward must not carry the character higher than the jump does.
  m_LaunchVerticalSpeed += engine::Physics::gravity().y * engine::Time::fixedDeltaTime();
  glm::vec3 current = body->velocity();
  current.y = std::min(current.y, std::max(m_LaunchVerticalSpeed, 0.0f));
  glm::vec3 v =
      m_System->WithoutPushIntoSteepSurfaces(transform().forward() * m_MaxHorSpeed + m_System->m_InheritedVelocity);
  v.y = current.y;
  // Against a wall the character drops along it instead of pressing into it.
  body->SetVelocity(FreeOnMove(v) ? v : m_System->WithoutPushIntoSteepSurfaces(current));
}

bool JumpAbility::TryExitAbility() { return m_System->IsGrounded && !m_UseRootMotion; }

void JumpAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  m_UseRootMotion = false;
  m_UseVerticalRootMotion = false;
}

void JumpAbility::RecordMove(MoveRecord& record) const {
  record.phase = static_cast<uint8_t>((m_UseRootMotion ? 1 : 0) | (m_MirrorJump ? 2 : 0));
  record.memo[0] = static_cast<int16_t>(std::lround(std::clamp(m_LaunchVerticalSpeed * 100.0f, -32767.0f, 32767.0f)));
}

bool JumpAbility::ResumeAfterRewind(const RewoundMove& move) {
  ThirdPersonAbility::ResumeAfterRewind(move);
  m_UseRootMotion = m_UseVerticalRootMotion = (move.record.phase & 1) != 0;
  m_MirrorJump = (move.record.phase & 2) != 0;
  m_LaunchVerticalSpeed = move.record.memo[0] / 100.0f;
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem
