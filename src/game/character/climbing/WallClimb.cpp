#include "game/character/climbing/WallClimb.h"

#include <cmath>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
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
#include "game/character/climbing/ClimbJumpType.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"
#include "game/character/input/InputManager.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::WallClimb);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

namespace {
constexpr float kGlideTime = 0.05f;  // seconds the entry glide is meant to take
}  // namespace

WallClimb::WallClimb() {
  m_EnterState = "Climb.Wall";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseRotationRootMotion = false;
  m_UseVerticalRootMotion = true;
}

void WallClimb::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_ClimbableMask", m_ClimbableMask);
  f("m_MaxDistanceToFindWall", m_MaxDistanceToFindWall);
  f("m_HorizontalOfssetFromWall", m_HorizontalOfssetFromWall);
  f("m_NormalizedTimeToStop", m_NormalizedTimeToStop);
  f("m_ClimbUpState", m_ClimbUpState);
  f("wallReference", wallReference);
  if (f.reading()) {
    f.Require(m_MaxDistanceToFindWall > 0, "m_MaxDistanceToFindWall", "must be above 0");
    f.Require(m_HorizontalOfssetFromWall >= 0, "m_HorizontalOfssetFromWall", "must not be negative");
  }
}

void WallClimb::OnCreate() {
  if (!wallReference) {
    wallReference = &scene().CreateObject("Wall Climb Reference Object").transform();
    m_CreatedReference = true;
  }
}

void WallClimb::OnDestroy() {
  Unsubscribe();
  if (engine::Transform* r = wallReference.get(); r && m_CreatedReference) scene().Destroy(r->object());
}

void WallClimb::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) {
  ThirdPersonAbility::Initialize(system, animatorManager, inputManager);
  m_ClimbJump = system ? system->FindAbility<ClimbJump>() : nullptr;
  if (enabled()) Subscribe();
}

void WallClimb::OnEnable() { Subscribe(); }
void WallClimb::OnDisable() { Unsubscribe(); }

void WallClimb::Subscribe() { m_ClimbJumpExit.Listen(m_ClimbJump, this, &WallClimb::ResetCollider); }

void WallClimb::Unsubscribe() { m_ClimbJumpExit.Stop(); }

// The wall climb measures the body as built, not as it is now: it is sought in the air, where the
// capsule can still be short (its restore after a crouch, crawl, roll or slide cut short by a low
// ceiling), and a wall must reach a standing body's hands (the upper ray) to count, and is held,
// and jumped from, at those hands.
glm::vec3 WallClimb::GrabPosition() const { return transform().position() + math::kUp * BuiltCapsuleHeight(); }

bool WallClimb::Gliding() const { return m_Gliding; }

bool WallClimb::FoundWall(RaycastHit& lower, RaycastHit& upper) {
  lowerFound = upperFound = false;
  const engine::Transform& t = transform();
  const glm::vec3 root = t.position();
  const glm::vec3 forward = t.forward();
  const float H = BuiltCapsuleHeight(), R = CapsuleRadius();
  const glm::vec3 upperOrigin = root + math::kUp * H - forward * R;
  const glm::vec3 lowerOrigin = root - forward * R;

  // Latching on (or pulling over), a wall close by but a little to the side turns the search.
  glm::vec3 d = forward;
  if (!Active || m_CurrentStatePlaying != m_EnterState) {
    const glm::vec3 p = root + math::kUp * (H - R);
    std::vector<engine::Collider*> near = Physics::OverlapSphere(p, 2.0f * R, m_ClimbableMask, QueryTriggers::Collide);
    if (!near.empty()) {
      glm::vec3 closest = near.front()->ClosestPoint(p);
      for (engine::Collider* c : near) {
        if (c->transform().position().y > p.y) continue;
        const glm::vec3 q = c->ClosestPoint(p);
        if (glm::distance(q, p) < glm::distance(closest, p)) closest = q;
      }
      glm::vec3 h = closest - p;
      h.y = 0.0f;
      // Inside the wall the closest point is the point itself: no direction to turn to.
      if (glm::length(h) > 1e-4f && std::fabs(math::SignedAngle(forward, h, math::kUp)) <= 100.0f)
        d = glm::normalize(h);
    }
  }

  lowerFound =
      Physics::Raycast(lowerOrigin, d, lower, m_MaxDistanceToFindWall, m_ClimbableMask, QueryTriggers::Collide);
  upperFound =
      Physics::Raycast(upperOrigin, d, upper, m_MaxDistanceToFindWall, m_ClimbableMask, QueryTriggers::Collide);
  if (lowerFound) {
    engine::Transform& ref = *wallReference;
    ref.SetPosition(lower.point);
    glm::vec3 n = lower.normal;
    n.y = 0.0f;
    if (glm::length(n) > 1e-4f) ref.SetRotation(math::LookRotation(glm::normalize(n)));
    const glm::vec3 side = ref.right() * 0.5f;
    RaycastHit a, b;
    const bool hitA =
        Physics::Raycast(lowerOrigin + side, d, a, Physics::kInfinity, m_ClimbableMask, QueryTriggers::Collide);
    const bool hitB =
        Physics::Raycast(lowerOrigin - side, d, b, Physics::kInfinity, m_ClimbableMask, QueryTriggers::Collide);
    if (!hitA || !hitB || glm::dot(a.normal, lower.normal) < 0.75f || glm::dot(b.normal, lower.normal) < 0.75f)
      return false;
  }
  return lowerFound && upperFound;
}

void WallClimb::SetCharacterPosition(const RaycastHit& lower, bool setToTarget) {
  engine::Transform& t = transform();
  // For a face at x = 2 with normal (-1, 0, 0) and the default offset the target is x = 1.68. The
  // height is then replaced by the body's own, so a leaning normal cannot lift or lower it.
  targetPosition = lower.point + lower.normal * m_HorizontalOfssetFromWall;
  targetPosition.y = t.position().y;
  targetRotation = GetRotationFromDirection(-lower.normal);
  if (setToTarget) t.SetPosition(targetPosition);
}

bool WallClimb::FreeAbove() const { return FreeOverTop(BuiltCapsuleHeight(), m_MaxDistanceToFindWall); }

bool WallClimb::TryEnterAbility() {
  if (!m_System || !wallReference) return false;
  if (m_System->IsGrounded) {
    ResetCollider();
    return false;
  }
  // A jump started at the wall takes hold once it has left the floor: held with the feet still
  // within the ground check's reach, the climb would end as soon as it began, standing.
  if (m_System->FeetAtFloor()) return false;
  RaycastHit lower, upper;
  if (!FoundWall(lower, upper)) return false;
  SetCharacterPosition(lower, false);
  return lower.collider.get() != CurrentCollider.get();
}

void WallClimb::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  m_Gliding = true;
  m_GlideTime = 0.0f;
  m_JumpPressed = false;
  m_DropPressed = false;
  if (!m_System) return;
  m_GlideHold.Hold(m_System);
  step = glm::distance(transform().position(), targetPosition) / kGlideTime;
  if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(false);
  if (m_AnimatorManager) m_AnimatorManager->SetAnimationMultiplierParameter(0.0f);
}

void WallClimb::UpdateAbility() {
  // A press lasts one frame, and a frame may pass without a physics step.
  if (m_InputManager && m_InputManager->jumpButton.WasPressed) m_JumpPressed = true;
  if (m_InputManager && m_InputManager->dropButton.WasPressed) m_DropPressed = true;
}

void WallClimb::FixedUpdateAbility() {
  if (!m_System) return;
  engine::Transform& t = transform();
  const float dt = engine::Time::fixedDeltaTime();
  // A press a moment before the direction it goes with still counts (InputManager).
  const bool jump = m_JumpPressed || (m_InputManager && m_InputManager->JumpPressedRecently());
  m_JumpPressed = false;
  if (m_Gliding) {
    t.SetPosition(math::MoveTowards(t.position(), targetPosition, step * dt));
    t.SetRotation(math::Lerp(t.rotation(), targetRotation, 0.2f));
    m_GlideTime += dt;
    // Bounded in time as well: a target the body cannot reach must not hold the character.
    if (glm::distance(t.position(), targetPosition) < 0.05f || m_GlideTime > kGlideTime) {
      m_Gliding = false;
      m_GlideHold.Release();
    }
    return;
  }
  if (m_CurrentStatePlaying == m_ClimbUpState) return;  // pulling over: the animation ends the ability

  const glm::vec3 move = m_InputManager ? m_InputManager->Move() : glm::vec3(0.0f);
  float b = move.y < -0.2f ? -1.0f : move.y > 0.2f ? 1.0f : 0.0f;
  if (b == 0.0f && m_AnimatorManager) {
    const float nt = m_AnimatorManager->GetNormalizedTime(AnimatorManager::BaseLayerIndex, true);
    if (std::fabs(nt - m_NormalizedTimeToStop) > 0.1f && nt > 0.05f)
      b = m_AnimatorManager->GetAnimationMultiplierParameter();
  }

  RaycastHit lower, upper;
  if (FoundWall(lower, upper)) {
    SetCharacterPosition(lower, true);
    t.SetRotation(math::Lerp(t.rotation(), targetRotation, 0.2f));
    CurrentCollider = lower.collider.get();
  } else {
    if (b > 0.0f && !upperFound) {
      if (FreeAbove()) {
        SetState(m_ClimbUpState);
        if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
        if (m_AnimatorManager) m_AnimatorManager->SetAnimationMultiplierParameter(1.0f);
        return;
      }
      if (jump && m_ClimbJump) {
        if (m_InputManager) m_InputManager->TakeJumpPress();
        m_ClimbJump->StartHopUp(GrabPosition(), GrabPosition(), true);
        m_System->ExitAbility(this);  // the hop takes over in its next step
        return;
      }
      b = 0.0f;
    }
    if (!lowerFound && b < 0.0f) b = 0.0f;
  }
  if (m_AnimatorManager) m_AnimatorManager->SetAnimationMultiplierParameter(b);

  // Sideways the keys count in full at once (the stick's axis ramps up).
  const float side = m_InputManager ? m_InputManager->IntendedMove().x : 0.0f;
  if (b == 0.0f && jump && m_ClimbJump && std::fabs(side) > 0.2f) {
    const bool right = side > 0.2f;
    if (m_InputManager) m_InputManager->TakeJumpPress();
    m_ClimbJump->StartClimbJump(right ? ClimbJumpType::Right : ClimbJumpType::Left, right ? t.right() : -t.right(),
                                GrabPosition(), BuiltCapsuleHeight(), true, nullptr);
    m_System->ExitAbility(this);
  }
}

bool WallClimb::TryExitAbility() {
  if (!m_System) return false;
  if (m_System->IsGrounded && m_CurrentStatePlaying != m_ClimbUpState) return true;
  const bool drop = m_DropPressed;
  m_DropPressed = false;
  // A drop pressed during the glide is cleared without effect.
  return drop && !m_Gliding;
}

void WallClimb::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  if (m_System) {
    if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(true);
    if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(true);
  }
  // Left mid-glide: the character system is not held any longer.
  m_GlideHold.Release();
  m_Gliding = false;
  if (m_AnimatorManager) m_AnimatorManager->SetAnimationMultiplierParameter(1.0f);
}

void WallClimb::RecordMove(MoveRecord& record) const {
  record.hold = CurrentCollider.get();
  record.holdPoint = GrabPosition();
  record.phase = m_CurrentStatePlaying == m_ClimbUpState ? 1 : 0;
}

void WallClimb::ForgetForRewind() {
  m_JumpPressed = false;
  m_DropPressed = false;
}

bool WallClimb::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* wall = move.record.hold;
  if (!m_System || !wallReference || !ThirdPersonAbstractClimbing::Holdable(wall)) return false;
  const bool pullingOver = (move.record.phase & 1) != 0;
  ThirdPersonAbility::ResumeAfterRewind(move);
  if (!pullingOver) {
    RaycastHit lower, upper;
    FoundWall(lower, upper);
    if (!lowerFound && !upperFound) {
      Active = false;
      return false;
    }
    if (lowerFound) SetCharacterPosition(lower, false);
  }
  CurrentCollider = wall;
  m_Gliding = false;
  m_GlideTime = kGlideTime;
  // Held by the wall: no gravity, the climbing cycle's root motion moves the body.
  if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(false);
  return true;
}

void WallClimb::AfterRewind(const RewoundMove& move) {
  // Just left (hopped off), the wall is not taken again until the character lands, as then.
  if (!Active) CurrentCollider = move.lastAbility == this && !move.grounded ? move.lastHold : nullptr;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
