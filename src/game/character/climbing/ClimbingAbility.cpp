#include "game/character/climbing/ClimbingAbility.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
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
#include "game/character/abilities/FallAbility.h"
#include "game/character/climbing/ClimbIKHooks.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

namespace {
// Layer 21 continues a ledge for the side probe only.
constexpr int32_t kContinuationLayer = 1 << 21;
// The capsule keeps this far inside the hang offset, so that it does not rub the wall it hangs at.
constexpr float kCapsuleWallGap = 0.05f;
}  // namespace

ClimbingAbility::ClimbingAbility() {
  m_EnterState = "Climb.Brace From Down";
  m_ClimbableMask = (1 << 18) | (1 << 19);
  m_TransitionDuration = 0.2f;
  m_UseRootMotion = true;
  m_UseRotationRootMotion = true;
  m_UseVerticalRootMotion = true;
  m_UpdateCastByVerticalSpeed = true;
  m_CastCapsuleRadius = 0.1f;
  m_Iterations = 25;
  m_VerticalLinecastStartPoint = 1.8f;
  m_VerticalLinecastEndPoint = 1.1f;
  m_FinishOnAnimationEnd = false;
  m_MaxDistanceToFindLedge = 1.0f;
  m_CharacterOffsetFromLedge = {0.0f, 1.5f, 0.3f};
  m_PositioningSmoothnessTime = 0.1f;
  m_UseInputStateToEnter = InputEnterType::Noone;
}

void ClimbingAbility::Describe(engine::Fields& f) {
  ThirdPersonAbstractClimbing::Describe(f);
  f("m_BraceGrabTopState", m_BraceGrabTopState);
  f("m_HangGrabState", m_HangGrabState);
  f("m_BraceClimbUpState", m_BraceClimbUpState);
  f("m_HangClimbUpState", m_HangClimbUpState);
  f("m_HopUpStartState", m_HopUpStartState);
  f("m_HopUpEndState", m_HopUpEndState);
  f("m_BraceDropDownState", m_BraceDropDownState);
  f("m_HangDropDownState", m_HangDropDownState);
  f("m_LookBackState", m_LookBackState);
  f("m_JumpBackState", m_JumpBackState);
  f("m_BraceIdleState", m_BraceIdleState);
  f("m_HangIdleState", m_HangIdleState);
  f("m_HangToBraceIdleState", m_HangToBraceIdleState);
  f("m_BraceToHangIdleState", m_BraceToHangIdleState);
  f("m_RightSubState", m_RightSubState);
  f("m_LeftSubState", m_LeftSubState);
  f("m_BraceShimmyState", m_BraceShimmyState);
  f("m_BraceFastShimmyState", m_BraceFastShimmyState);
  f("m_FreehangShimmyState", m_FreehangShimmyState);
  f("m_BraceCornerOutState", m_BraceCornerOutState);
  f("m_BraceCornerInState", m_BraceCornerInState);
  f("m_HangCornerOutState", m_HangCornerOutState);
  f("m_HangCornerInState", m_HangCornerInState);
  f("m_LookSideState", m_LookSideState);
  f("m_HopSideStartState", m_HopSideStartState);
  f("m_HopSideEndState", m_HopSideEndState);
  f("m_CharacterOffsetOnHang", m_CharacterOffsetOnHang);
  f("m_MovementInput", m_MovementInput);
  f("m_SideCapsuleRadius", m_SideCapsuleRadius);
  f("m_SideCapsuleHeight", m_SideCapsuleHeight);
  f("m_SideMaxDistanceToCast", m_SideMaxDistanceToCast);
  f("m_CharacterOffsetOnSide", m_CharacterOffsetOnSide);
  if (f.reading()) {
    f.Require(m_SideCapsuleRadius > 0, "m_SideCapsuleRadius", "must be above 0");
    f.Require(m_SideMaxDistanceToCast > 0, "m_SideMaxDistanceToCast", "must be above 0");
    f.Require(m_CharacterOffsetOnSide >= 0, "m_CharacterOffsetOnSide", "must not be negative");
  }
}

void ClimbingAbility::OnCreated() {
  ThirdPersonAbstractClimbing::OnCreated();
  for (auto& c : object().components())
    if (auto* ik = dynamic_cast<ClimbIKHooks*>(c.get()); ik && !c->destroyed()) {
      m_ClimbIK = ik;
      break;
    }
}

void ClimbingAbility::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager,
                                 InputManager* inputManager) {
  ThirdPersonAbstractClimbing::Initialize(system, animatorManager, inputManager);
  m_ClimbJump = nullptr;
  for (ThirdPersonAbility* a : system ? system->CharacterAbilities() : std::vector<ThirdPersonAbility*>{})
    if (auto* j = dynamic_cast<ClimbJump*>(a)) {
      m_ClimbJump = j;
      break;
    }
  if (enabled()) Subscribe();
}

void ClimbingAbility::OnEnable() { Subscribe(); }
void ClimbingAbility::OnDisable() { Unsubscribe(); }

void ClimbingAbility::Subscribe() {
  if (m_SubscribedTo.get() == m_ClimbJump) return;
  Unsubscribe();
  if (!m_ClimbJump) return;
  engine::Ref<ClimbingAbility> self(this);
  m_ExitSubscription = m_ClimbJump->OnExitEvent.AddListener([self](const engine::MethodArg&) {
    if (ClimbingAbility* a = self.get()) a->ResetJumpLedge();
  });
  m_SubscribedTo = m_ClimbJump;
}

void ClimbingAbility::Unsubscribe() {
  if (ClimbJump* j = m_SubscribedTo.get()) j->OnExitEvent.RemoveListener(m_ExitSubscription);
  m_SubscribedTo = nullptr;
  m_ExitSubscription = -1;
}

glm::vec3 ClimbingAbility::InputMove() const {
  if (!m_InputManager || !m_System) return glm::vec3(0.0f);
  if (m_MovementInput == MovementInputType::Absolute) {
    const glm::vec3 m = m_InputManager->Move();
    return {m.x, m.y, 0.0f};
  }
  const glm::vec3 local = m_System->FreeMoveDirection();
  return {local.x, local.z, 0.0f};
}

std::string ClimbingAbility::GetSideState(const std::string& state) const {
  return GetSideState(InputMove().x > 0.0f ? m_RightSubState : m_LeftSubState, state);
}

std::string ClimbingAbility::GetSideState(const std::string& sideSubState, const std::string& state) const {
  return sideSubState + "." + state;
}

void ClimbingAbility::WallOnFeet() {
  const engine::Transform& t = transform();
  const glm::vec3 root = t.position();
  const glm::vec3 b = root - t.forward() * (2.0f * m_CastCapsuleRadius);
  glm::vec3 d = math::Normalized(frontHit.point - root);
  d.y = 0.0f;
  const float reach = 2.0f * m_CastCapsuleRadius + m_MaxDistanceToFindLedge + 0.5f;
  const float radius = 0.15f * m_CastCapsuleRadius;
  const int32_t mask = m_System ? m_System->GroundMask() : ThirdPersonSystem::kDefaultGroundMask;
  // The two probes sit either side of the feet, along the character's own right.
  const glm::vec3 side = t.right() * 0.25f;
  RaycastHit hit;
  const bool a = Physics::SphereCast(b + side, radius, d, hit, reach, mask, QueryTriggers::Ignore);
  const bool c = Physics::SphereCast(b - side, radius, d, hit, reach, mask, QueryTriggers::Ignore);
  if (a && c) bWallOnFoot = true;
  else if (!a && !c) bWallOnFoot = false;
  else if (engine::Time::fixedTime() - AbilityEnterFixedTime < 0.1f) bWallOnFoot = false;
}

bool ClimbingAbility::TryEnterAbility() {
  if (!m_System) return false;
  if (m_System->IsGrounded) {
    m_HasJumpFromLedge = false;
    return false;
  }
  if (m_ClimbJump && m_ClimbJump->Active) {
    const ClimbJumpType type = m_ClimbJump->JumpType();
    const float k = type == ClimbJumpType::Right || type == ClimbJumpType::Left ? 0.7f : 0.9f;
    if (engine::Time::fixedTime() < m_ClimbJump->AbilityEnterFixedTime + m_ClimbJump->JumpTimeToTarget() * k)
      return false;
  }
  if (!HasFoundLedge(frontHit, false)) return false;
  if (m_HasJumpFromLedge && frontHit.transform.get() == m_CurrentLedgeTransform.get()) return false;
  WallOnFeet();
  return true;
}

std::string ClimbingAbility::GetEnterState() {
  WallOnFeet();
  const engine::Transform& t = transform();
  const float vy = m_System && m_System->m_Rigidbody ? m_System->m_Rigidbody->velocity().y : 0.0f;
  const bool fallingPast = topHit.point.y < t.position().y + characterOffset.y && vy < -2.0f;
  const ThirdPersonAbility* last = m_System ? m_System->LastAbility.get() : nullptr;
  const ClimbJump* jump = dynamic_cast<const ClimbJump*>(last);
  const auto jumped = [&](ClimbJumpType type) { return jump && jump->JumpType() == type; };
  const float dR = glm::dot(frontHit.normal, t.right());
  const float dL = glm::dot(frontHit.normal, -t.right());
  if (!bWallOnFoot) return m_HangGrabState;
  if (dR > 0.5f || jumped(ClimbJumpType::Right)) return GetSideState(m_RightSubState, m_HopSideEndState);
  if (dL > 0.5f || jumped(ClimbJumpType::Left)) return GetSideState(m_LeftSubState, m_HopSideEndState);
  if (jumped(ClimbJumpType::Up)) return m_HopUpEndState;
  // (A grab out of a wall run takes the hop end of the wall's side, once the character runs on walls.)
  if (fallingPast) return m_BraceGrabTopState;
  if (jumped(ClimbJumpType::Back)) return m_BraceGrabTopState;
  if (dynamic_cast<const FallAbility*>(last)) return m_BraceGrabTopState;
  return m_EnterState;
}

void ClimbingAbility::OnEnterAbility() {
  ThirdPersonAbstractClimbing::OnEnterAbility();
  if (m_System && m_System->m_Capsule) {
    const float room = std::min(m_CharacterOffsetFromLedge.z, m_CharacterOffsetOnHang.z) - kCapsuleWallGap;
    if (room > 0.05f && m_System->m_Capsule->radius() > room) m_System->ChangeCapsuleRadius(room);
  }
  m_FinishOnAnimationEnd = false;
  m_CurrentLedgeTransform = topHit.transform.get();  // held from the grab on
  startState = GetEnterState();
  SetState(startState);
  if (m_ClimbIK) m_ClimbIK->SetOnHang(!bWallOnFoot);
  // Grabbed near an end, the probes below may start the slide to the stopping point.
  m_FixingSidePosition = false;
  const bool right = CanClimbSide(1.0f, false);
  const bool left = CanClimbSide(-1.0f, false);
  if (hitReference && left != right) {
    // At a ledge's end: hold on a little way in from it.
    const glm::vec3 along = hitReference->right() * (m_CharacterOffsetOnSide * 0.5f);
    frontHit.point += left ? -along : along;
  }
  m_HasJumpFromLedge = false;
  m_MoveMultiplier = 1.0f;
  timeWithoutFoundLedge = 0.0f;
}

void ClimbingAbility::OnPhysicsStep() {
  if (Globals::s_Rewinding && Active) m_PlayedBack = true;
  ThirdPersonAbstractClimbing::OnPhysicsStep();
}

void ClimbingAbility::OnFrame() {
  if (Globals::s_Rewinding && Active) m_PlayedBack = true;
  ThirdPersonAbstractClimbing::OnFrame();
}

void ClimbingAbility::TakeHoldAfterRewind() {
  m_PlayedBack = false;
  // The rewind hands the body back falling under gravity; holding on it stays off.
  if (m_System && m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetUseGravity(false);
    m_System->m_Rigidbody->SetVelocity(glm::vec3(0.0f));
  }
  if (m_System && m_System->m_Capsule) m_System->m_Capsule->SetEnabled(true);
  m_FinishOnAnimationEnd = false;
  m_HasJumpFromLedge = false;
  m_ClimbJumpType = ClimbJumpType::Back;
  m_FixingSidePosition = false;
  startState.clear();
  timeWithoutFoundLedge = 0.0f;
  if (HasFoundLedge(frontHit, true)) {
    m_UpdatePosition = true;
    m_IsPositionating = false;
  }
  WallOnFeet();
  // At once: a cross-fade would still carry the motion of the move the rewind cut short.
  SetState(IdleState(), 0.0f);
}

void ClimbingAbility::FixedUpdateAbility() {
  if (m_PlayedBack) TakeHoldAfterRewind();
  UpdateCharPosition();
  if (m_ClimbIK) m_ClimbIK->SetOnHang(!bWallOnFoot);
  characterOffset = bWallOnFoot ? m_CharacterOffsetFromLedge : m_CharacterOffsetOnHang;
  if (m_System) m_System->UpdatePositionOnMovableObject(m_CurrentLedgeTransform.get());
  if (m_FinishOnAnimationEnd) return;

  engine::Animator* animator = m_System ? m_System->m_Animator : nullptr;
  if (m_ClimbIK) {
    if (m_CurrentStatePlaying == m_LookBackState) m_ClimbIK->SetApplyRightHandIK(false);
    else if (animator && !animator->IsInTransition(AnimatorManager::BaseLayerIndex)) m_ClimbIK->SetApplyRightHandIK(true);
  }
  if (m_CurrentStatePlaying == startState && m_AnimatorManager &&
      (m_AnimatorManager->HasFinishedAnimation(startState, AnimatorManager::BaseLayerIndex, false) ||
       engine::Time::fixedTime() - AbilityEnterFixedTime > 1.0f))
    SetState(IdleState());

  if (HasFoundLedge(frontHit, true)) {
    WallOnFeet();
    timeWithoutFoundLedge = 0.0f;
    m_CurrentLedgeTransform = topHit.transform.get();
    if (m_System && !m_System->IsSequencePlaying) {
      SetCharacterPositionOnLedge(true, true);
      if (m_ClimbIK && !m_SideAdjustment) m_ClimbIK->RunIK(topHit, m_ClimbableMask, m_CurrentLedgeTransform.get());
    }
  } else {
    timeWithoutFoundLedge += engine::Time::fixedDeltaTime();
  }
  SetAnimationsStates();
}

bool ClimbingAbility::TryExitAbility() {
  if (timeWithoutFoundLedge >= 0.1f) {
    timeWithoutFoundLedge = 0.0f;
    return true;
  }
  return false;
}

void ClimbingAbility::UpdateAbility() { InputControl(); }

void ClimbingAbility::ChooseLeavingMove(const glm::vec3& direction, ClimbJumpType type) {
  m_JumpDirection = direction;
  m_ClimbJumpType = type;
  m_FinishOnAnimationEnd = true;
  m_HasJumpFromLedge = true;
}

void ClimbingAbility::PerformClimbJump(const glm::vec3& targetDirection, ClimbJumpType targetClimbJump) {
  ChooseLeavingMove(targetDirection, targetClimbJump);
}

void ClimbingAbility::InputControl() {
  if (!m_InputManager || !m_System) return;
  if (m_SideAdjustment || m_CurrentStatePlaying == startState || m_FinishOnAnimationEnd || m_System->IsSequencePlaying)
    return;
  const engine::Transform& t = transform();
  const bool jump = m_InputManager->jumpButton.WasPressed;
  const float now = engine::Time::fixedTime();
  if (jump) {
    m_MoveMultiplier = 2.0f;
    m_MultiplierLastTime = now + 0.5f;
  }
  if (m_MultiplierLastTime <= now) m_MoveMultiplier = 1.0f;

  if (m_InputManager->dropButton.WasPressed) {
    SetState(bWallOnFoot ? m_BraceDropDownState : m_HangDropDownState);
    ChooseLeavingMove(glm::vec3(0.0f), ClimbJumpType::Drop);
    return;
  }
  const glm::vec3 move = InputMove();
  if (move.y > 0.5f && std::fabs(move.x) < 0.3f) {
    if (FreeAboveLedge()) {
      // Root motion carries the body onto the top; the ability ends with the animation.
      m_FinishOnAnimationEnd = true;
      if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
      SetState(bWallOnFoot ? m_BraceClimbUpState : m_HangClimbUpState);
      return;
    }
    if (jump && bWallOnFoot) {
      SetState(m_HopUpStartState);
      ChooseLeavingMove(t.forward(), ClimbJumpType::Up);
      return;
    }
  }
  if (jump && m_AnimatorManager &&
      m_AnimatorManager->IsPlayingState(GetSideState(m_LookSideState), AnimatorManager::BaseLayerIndex)) {
    SetState(GetSideState(m_HopSideStartState));
    if (move.x > 0.0f) ChooseLeavingMove(t.right(), ClimbJumpType::Right);
    else ChooseLeavingMove(-t.right(), ClimbJumpType::Left);
    return;
  }
  if (jump && m_AnimatorManager && m_AnimatorManager->IsPlayingState(m_LookBackState, AnimatorManager::BaseLayerIndex)) {
    SetState(m_JumpBackState);
    ChooseLeavingMove(-t.forward(), ClimbJumpType::Back);
    return;
  }
  SetAnimationsStates();
}

void ClimbingAbility::SetAnimationsStates() {
  if (!m_System || m_CurrentStatePlaying == startState || m_FinishOnAnimationEnd || m_System->IsSequencePlaying) return;
  const glm::vec3 move = InputMove();
  const float x = move.x, y = move.y;
  if (CanClimbSide(x, true)) {
    if (m_SideAdjustment) return;
    if (y < -0.85f && std::fabs(x) < 0.3f && bWallOnFoot) SetState(m_LookBackState);
    else if (std::fabs(x) < 0.2f) SetState(IdleState());
    else if (std::fabs(y) < 0.5f)
      SetState(GetSideState(bWallOnFoot ? (m_MoveMultiplier > 1.5f ? m_BraceFastShimmyState : m_BraceShimmyState)
                                        : m_FreehangShimmyState));
    return;
  }
  if (!bWallOnFoot) SetState(m_HangIdleState);
  else SetState(GetSideState(m_LookSideState));
}

bool ClimbingAbility::CanClimbSide(float hordirection, bool canTurn) {
  if (math::Approximately(hordirection, 0.0f)) return true;
  const engine::Transform& t = transform();
  const float s = hordirection > 0.0f ? 1.0f : -1.0f;
  const float r = m_SideCapsuleRadius, H = m_SideCapsuleHeight, D = m_SideMaxDistanceToCast;
  const float o = m_CharacterOffsetOnSide;
  const float h = t.position().y + 1.5f;
  glm::vec3 P;
  if (canTurn) {
    P = t.position() + t.right() * (s * (o + 0.2f));
  } else {
    glm::vec3 into = -frontHit.normal;
    into.y = 0.0f;
    const glm::vec3 along = math::LookRotation(math::Normalized(into)) * math::kRight;
    P = topHit.point + along * (s * (o + 0.2f)) + frontHit.normal * (D / 2.0f);
  }
  glm::vec3 a(P.x, h - H / 2.0f, P.z), b = a + math::kUp * H;
  RaycastHit hit;
  if (Physics::CapsuleCast(a, b, r, -frontHit.normal, hit, D, m_ClimbableMask | kContinuationLayer,
                           QueryTriggers::Collide) &&
      hit.transform.get() == topHit.transform.get())
    return true;

  // Where does it end? Cast back from beside the wall toward the character.
  a += t.forward() * characterOffset.z;
  b += t.forward() * characterOffset.z;
  std::vector<RaycastHit> hits;
  Physics::CapsuleCastAll(hits, a, b, r, -t.right() * s, D, m_ClimbableMask, QueryTriggers::Collide);
  for (const RaycastHit& end : hits) {
    if (end.transform.get() != topHit.transform.get()) continue;
    if (end.point == glm::vec3(0.0f)) return false;  // started inside the ledge
    const float x = t.InverseTransformPoint(end.point).x;
    // (Outside corners are not taken yet: the ledge's end is where the character stops.)
    FixCharacterPositionOnSide(t.TransformPoint(glm::vec3(x - s * o, 0.0f, 0.0f)));
    return false;
  }
  return false;
}

void ClimbingAbility::FixCharacterPositionOnSide(const glm::vec3& target) {
  if (m_FinishOnAnimationEnd || m_FixingSidePosition) return;
  m_FixingSidePosition = true;
  m_FixingTime = 0.0f;
  m_SideTargetFixPos = target;
  m_FixingStep = glm::distance(target, transform().position()) / 0.1f;
}

void ClimbingAbility::SetCharacterPositionOnLedge(bool setPosition, bool setRotation) {
  ThirdPersonAbstractClimbing::SetCharacterPositionOnLedge(setPosition, setRotation);
  if (!m_FixingSidePosition) return;
  const float dt = engine::Time::fixedDeltaTime();
  if (m_FixingTime < 0.1f) {
    if (m_System) m_SideTargetFixPos += m_System->DeltaPos;
    engine::Transform& t = transform();
    // Along the ledge only: the snap above keeps the height and the distance from the wall.
    glm::vec3 goal = m_SideTargetFixPos;
    const glm::vec3 local = t.InverseTransformPoint(goal);
    goal = t.TransformPoint(glm::vec3(local.x, 0.0f, 0.0f));
    t.SetPosition(math::MoveTowards(t.position(), goal, m_FixingStep * dt));
    m_FixingTime += dt;
  }
  if (m_FixingTime >= 0.1f) m_FixingSidePosition = false;
}

void ClimbingAbility::OnExitAbility() {
  if (m_ClimbIK) m_ClimbIK->SetOnHang(false);
  if (m_HasJumpFromLedge && m_ClimbJumpType != ClimbJumpType::Drop && m_ClimbJump) {
    const engine::Transform& t = transform();
    if (m_ClimbJumpType == ClimbJumpType::Up) {
      m_ClimbJump->StartHopUp(GrabPosition(),
                              t.position() + t.forward() * characterOffset.z + math::kUp * m_VerticalLinecastStartPoint,
                              m_UseLaunchMath);
    } else {
      engine::Collider* ledge =
          m_CurrentLedgeTransform ? m_CurrentLedgeTransform->object().GetComponent<engine::Collider>() : nullptr;
      m_ClimbJump->StartClimbJump(m_ClimbJumpType, m_JumpDirection, GrabPosition(), m_VerticalLinecastStartPoint,
                                  m_UseLaunchMath, ledge);
    }
  }
  m_FinishOnAnimationEnd = false;
  m_SideAdjustment = false;
  m_FixingSidePosition = false;
  m_JumpDirection = glm::vec3(0.0f);
  m_ClimbJumpType = ClimbJumpType::Back;
  if (m_System) m_System->UpdatePositionOnMovableObject(nullptr);
  ThirdPersonAbstractClimbing::OnExitAbility();
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
