/*
 * Keeps a character holding on to a ledge, from the grab to the move that leaves it.
 * TryEnterAbility finds the ledge in the air, OnEnterAbility picks the grab animation, and each
 * physics step searches again, snaps the body to the edge and matches the posture to the wall
 * under the feet. Input is read in UpdateAbility, which records a leaving move; the launch itself
 * waits for OnExitAbility. Corner turns and posture switches run as sequences across frames, and
 * flags they hold keep input and snapping out meanwhile. The last part packs this state into a few
 * bits for a rewind and rebuilds it.
 */
#include "game/character/climbing/ClimbingAbility.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
#include "game/character/climbing/WallRun.h"
#include "game/character/input/InputButton.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"
#include "game/events/Layers.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

namespace {
// The continuation layer carries a ledge on for the side probe only.
constexpr int32_t kContinuationLayer = Layers::Mask(Layers::Continuation);
// The capsule keeps this far inside the hang offset, so that it does not rub the wall it hangs at.
constexpr float kCapsuleWallGap = 0.05f;
}  // namespace

// Defaults of a freshly added ability. The two linecast heights are measured up from the root, so
// the side probe in CheckToTurn spans 1.1 to 1.8 above the feet. Entry depends on no button:
// TryEnterAbility tests the surroundings and what the character did last.
ClimbingAbility::ClimbingAbility() {
  m_EnterState = "Climb.Brace From Down";
  m_ClimbableMask = Layers::Ledges;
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
    // Zero is allowed and lets the character go right up to the ledge's end. A negative offset
    // would put the stopping point worked out in CanClimbSide beyond that end.
    f.Require(m_CharacterOffsetOnSide >= 0, "m_CharacterOffsetOnSide", "must not be negative");
  }
}

// Takes the first live component that offers the climb hooks. Without one the pointer stays as it
// was, which is why each later use tests it first.
void ClimbingAbility::OnCreated() {
  ThirdPersonAbstractClimbing::OnCreated();
  for (auto& c : object().components())
    if (auto* ik = dynamic_cast<ClimbIKHooks*>(c.get()); ik && !c->destroyed()) {
      m_ClimbIK = ik;
      break;
    }
}

// The climb jump is looked up here, so an ability enabled before this call had no jump to listen
// to yet; subscribing again makes up for that. When OnEnable comes later instead, the second
// Listen finds the same jump and changes nothing.
void ClimbingAbility::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager,
                                 InputManager* inputManager) {
  ThirdPersonAbstractClimbing::Initialize(system, animatorManager, inputManager);
  m_ClimbJump = system ? system->FindAbility<ClimbJump>() : nullptr;
  m_WallRun = system ? system->FindAbility<WallRun>() : nullptr;
  if (enabled()) Subscribe();
}

void ClimbingAbility::OnEnable() { Subscribe(); }
void ClimbingAbility::OnDisable() { Unsubscribe(); }

void ClimbingAbility::Subscribe() { m_ClimbJumpExit.Listen(m_ClimbJump, this, &ClimbingAbility::ResetJumpLedge); }

void ClimbingAbility::Unsubscribe() { m_ClimbJumpExit.Stop(); }

// Returns the stick in the plane of the wall: x along the ledge, y up. In the relative mode the
// character's forward axis becomes up, so pushing toward the wall reads as climbing. Without an
// input manager or system the answer is no input.
glm::vec3 ClimbingAbility::InputMove() const {
  if (!m_InputManager || !m_System) return glm::vec3(0.0f);
  if (m_MovementInput == MovementInputType::Absolute) {
    const glm::vec3 m = m_InputManager->Move();
    return {m.x, m.y, 0.0f};
  }
  const glm::vec3 local = m_System->FreeMoveDirection();
  return {local.x, local.z, 0.0f};
}

// The same mapping as InputMove, taken from the intended stick. InputControl uses it to judge a
// jump press by where the stick is heading. The vector is limited to length 1 before its local
// height is dropped, so a full push keeps the scale that the thresholds expect.
glm::vec3 ClimbingAbility::IntendedInputMove() const {
  if (!m_InputManager || !m_System) return glm::vec3(0.0f);
  if (m_MovementInput == MovementInputType::Absolute) {
    const glm::vec2 m = m_InputManager->IntendedMove();
    return {m.x, m.y, 0.0f};
  }
  glm::vec3 local = transform().InverseTransformDirection(m_InputManager->IntendedRelativeInput());
  if (glm::length(local) > 1.0f) local = glm::normalize(local);
  return {local.x, local.z, 0.0f};
}

// An x of exactly 0 falls to the left side. The callers in this file rule that out first:
// CheckToTurn returns on zero, the shimmy needs at least 0.2, and CanClimbSide answers true for
// zero, so the side look is not reached with it.
std::string ClimbingAbility::GetSideState(const std::string& state) const {
  return GetSideState(InputMove().x > 0.0f ? m_RightSubState : m_LeftSubState, state);
}

std::string ClimbingAbility::GetSideState(const std::string& sideSubState, const std::string& state) const {
  return sideSubState + "." + state;
}

// Decides between bracing and hanging free with two thin sphere casts at foot height toward the
// wall. Both hitting means braced, neither means hanging. When they disagree the last answer
// stands, which stops the posture flickering at the edge of a wall, except in the first 0.1 s
// after entry, when it counts as hanging.
void ClimbingAbility::WallOnFeet() {
  const engine::Transform& t = transform();
  const glm::vec3 root = t.position();
  const glm::vec3 b = root - t.forward() * (2.0f * m_CastCapsuleRadius);
  glm::vec3 d = math::Normalized(frontHit.point - root);
  d.y = 0.0f;
  // The cast starts behind the root, so that distance is added to the reach. With the
  // constructor's values this is 0.2 + 1.0 + 0.5 = 1.7.
  const float reach = 2.0f * m_CastCapsuleRadius + m_MaxDistanceToFindLedge + 0.5f;
  const float radius = 0.15f * m_CastCapsuleRadius;
  const int32_t mask = m_System ? m_System->GroundMask() : ThirdPersonSystem::kDefaultGroundMask;
  // The two probes sit either side of the feet, along the character's own right.
  const glm::vec3 side = t.right() * 0.25f;
  RaycastHit hit;
  const bool a = Physics::SphereCast(b + side, radius, d, hit, reach, mask, QueryTriggers::Ignore);
  const bool c = Physics::SphereCast(b - side, radius, d, hit, reach, mask, QueryTriggers::Ignore);
  if (a && c)
    bWallOnFoot = true;
  else if (!a && !c)
    bWallOnFoot = false;
  else if (engine::Time::fixedTime() - AbilityEnterFixedTime < 0.1f)
    bWallOnFoot = false;
}

// Standing on the ground lifts the bar on the ledge last left and refuses entry. In the air the
// search has to come before the ledge comparisons, since it fills the frontHit they read. The
// posture is probed last, once the grab is certain.
bool ClimbingAbility::TryEnterAbility() {
  if (!m_System) return false;
  if (m_System->IsGrounded) {
    m_HasJumpFromLedge = false;
    return false;
  }
  if (m_ClimbJump && m_ClimbJump->Active) {
    const ClimbJumpType type = m_ClimbJump->JumpType();
    // A climb jump must fly most of its way before it may catch, or it would grab again right at
    // launch. For a flight of 1.0 s entered at 10.0, a side hop may catch from 10.7 and the other
    // jumps from 10.9.
    const float k = type == ClimbJumpType::Right || type == ClimbJumpType::Left ? 0.7f : 0.9f;
    if (engine::Time::fixedTime() < m_ClimbJump->AbilityEnterFixedTime + m_ClimbJump->JumpTimeToTarget() * k)
      return false;
  }
  if (!HasFoundLedge(frontHit, false)) return false;
  // A run along a wall entered from a hop does not hand the character back to the ledge it hopped off.
  if (m_WallRun && m_WallRun->Active && m_ClimbJump && m_System->LastAbility.get() == m_ClimbJump &&
      frontHit.transform.get() == m_CurrentLedgeTransform.get())
    return false;
  // The ledge just jumped or dropped from stays barred while the flag is set; a different ledge
  // can be taken at once.
  if (m_HasJumpFromLedge && frontHit.transform.get() == m_CurrentLedgeTransform.get()) return false;
  WallOnFeet();
  return true;
}

// Chooses the grab animation, and the order of the tests is the priority. Hanging free wins over
// everything, then come the side grabs, the hop up, the wall run, and last the grabs from above.
// FixedUpdateAbility compares against the chosen state to know when the grab is over, so
// OnEnterAbility keeps it in startState.
std::string ClimbingAbility::GetEnterState() {
  WallOnFeet();
  const engine::Transform& t = transform();
  const float vy = m_System && m_System->m_Rigidbody ? m_System->m_Rigidbody->velocity().y : 0.0f;
  // True when the edge is already below hand height and the body drops faster than 2 units a
  // second. With the root at 10.0 and an offset of 1.5, an edge at 11.4 lies under 11.5 and counts
  // as passed at a vertical speed of -3.
  const bool fallingPast = topHit.point.y < t.position().y + characterOffset.y && vy < -2.0f;
  const ThirdPersonAbility* last = m_System ? m_System->LastAbility.get() : nullptr;
  const ClimbJump* jump = dynamic_cast<const ClimbJump*>(last);
  const auto jumped = [&](ClimbJumpType type) { return jump && jump->JumpType() == type; };
  // Facing the wall squarely makes both products 0. A value above 0.5 means the wall's normal is
  // within 60 degrees of the character's side, so the body arrives sideways and takes a side grab.
  const float dR = glm::dot(frontHit.normal, t.right());
  const float dL = glm::dot(frontHit.normal, -t.right());
  if (!bWallOnFoot) return m_HangGrabState;
  if (dR > 0.5f || jumped(ClimbJumpType::Right)) return GetSideState(m_RightSubState, m_HopSideEndState);
  if (dL > 0.5f || jumped(ClimbJumpType::Left)) return GetSideState(m_LeftSubState, m_HopSideEndState);
  if (jumped(ClimbJumpType::Up)) return m_HopUpEndState;
  // The first test matters when there is neither a wall run nor a last ability: two nulls would
  // compare equal and the next line would use the null pointer.
  if (m_WallRun && last == m_WallRun)
    return GetSideState(m_WallRun->CharWallDirection() == WallDirection::Right ? m_RightSubState : m_LeftSubState,
                        m_HopSideEndState);
  if (fallingPast) return m_BraceGrabTopState;
  if (jumped(ClimbJumpType::Back)) return m_BraceGrabTopState;
  if (dynamic_cast<const FallAbility*>(last)) return m_BraceGrabTopState;
  return m_EnterState;
}

void ClimbingAbility::OnEnterAbility() {
  ThirdPersonAbstractClimbing::OnEnterAbility();
  if (m_System && m_System->m_Capsule) {
    // Takes the smaller of the two wall distances because the posture can change during the hold
    // without a new entry. With 0.3 as the smaller one the room is 0.25, and a capsule of 0.4 is
    // narrowed to that. A room of 0.05 or less leaves the capsule alone.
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
  // Both probes pass false, so they measure along the wall's own direction and start no corner
  // turn: the body is not aligned with the ledge yet. With room on both sides or on neither, the
  // grab point stays where it was found.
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

// One physics step of the hold. The posture's offset is refreshed before the ledge search and the
// snap, so both work with the current distance from the wall. Following a moving ledge comes
// before the early return, so the character still travels with it during a leaving animation.
void ClimbingAbility::FixedUpdateAbility() {
  UpdateCharPosition();
  if (m_ClimbIK) m_ClimbIK->SetOnHang(!bWallOnFoot);
  characterOffset = bWallOnFoot ? m_CharacterOffsetFromLedge : m_CharacterOffsetOnHang;
  if (m_System) m_System->UpdatePositionOnMovableObject(m_CurrentLedgeTransform.get());
  // Once a leaving or climbing animation plays, the search and the snap stop, or they would pull
  // the body back to the edge. The time without a ledge stops growing too, so TryExitAbility does
  // not cut the animation short.
  if (m_FinishOnAnimationEnd) return;

  engine::Animator* animator = m_System ? m_System->m_Animator : nullptr;
  if (m_ClimbIK) {
    if (m_CurrentStatePlaying == m_LookBackState)
      m_ClimbIK->SetApplyRightHandIK(false);
    else if (animator && !animator->IsInTransition(AnimatorManager::BaseLayerIndex))
      m_ClimbIK->SetApplyRightHandIK(true);
  }
  // The grab gives way to the idle state when its animation ends, or after 1 second if no end is
  // reported. Without that limit the input would stay locked, as InputControl waits for the grab
  // to be over.
  if (m_CurrentStatePlaying == startState && m_AnimatorManager &&
      (m_AnimatorManager->HasFinishedAnimation(startState, AnimatorManager::BaseLayerIndex, false) ||
       engine::Time::fixedTime() - AbilityEnterFixedTime > 1.0f))
    SetState(IdleState());
  CheckToTurn();

  if (HasFoundLedge(frontHit, true)) {
    WallOnFeet();
    timeWithoutFoundLedge = 0.0f;
    if (animator) {
      // A switch is asked for while the tag of the playing animation disagrees with the feet. The
      // request repeats each step until the tag changes; ChangeClimbType drops it while another
      // sequence runs.
      const engine::AnimatorStateInfo playing = animator->GetCurrentAnimatorStateInfo(AnimatorManager::BaseLayerIndex);
      if (bWallOnFoot && playing.IsTag("Hang"))
        ChangeClimbType(ClimbType::Braced);
      else if (!bWallOnFoot && playing.IsTag("Brace"))
        ChangeClimbType(ClimbType::Hang);
    }
    m_CurrentLedgeTransform = topHit.transform.get();
    // A running sequence moves the body itself, so the snap waits for it to finish.
    if (m_System && !m_System->IsSequencePlaying) {
      SetCharacterPositionOnLedge(true, true);
      if (m_ClimbIK && !m_SideAdjustment) m_ClimbIK->RunIK(topHit, m_ClimbableMask, m_CurrentLedgeTransform.get());
    }
  } else {
    timeWithoutFoundLedge += engine::Time::fixedDeltaTime();
  }
  SetAnimationsStates();
}

// Allows short gaps in the search before letting go. A found ledge sets the time back to zero, so
// the misses must follow each other: with a physics step of 0.02 s that is about five in a row.
bool ClimbingAbility::TryExitAbility() {
  if (timeWithoutFoundLedge >= 0.1f) {
    timeWithoutFoundLedge = 0.0f;
    return true;
  }
  return false;
}

void ClimbingAbility::UpdateAbility() { InputControl(); }

// Records the move without starting it. The ability ends with the animation, and OnExitAbility
// then launches the recorded jump. The flag set last also stops TryEnterAbility from taking the
// same ledge again, and this holds for a drop as well.
void ClimbingAbility::ChooseLeavingMove(const glm::vec3& direction, ClimbJumpType type) {
  m_JumpDirection = direction;
  m_ClimbJumpType = type;
  m_FinishOnAnimationEnd = true;
  m_HasJumpFromLedge = true;
}

void ClimbingAbility::PerformClimbJump(const glm::vec3& targetDirection, ClimbJumpType targetClimbJump) {
  ChooseLeavingMove(targetDirection, targetClimbJump);
}

// Turns input into a leaving move, in order of priority: drop, then up, then a jump to the side or
// backward. If none applies, it falls through to the ordinary movement along the ledge. It does
// nothing during the grab, a corner, a sequence or a leaving move, so one move cannot replace
// another halfway.
void ClimbingAbility::InputControl() {
  if (!m_InputManager || !m_System) return;
  if (m_SideAdjustment || m_CurrentStatePlaying == startState || m_FinishOnAnimationEnd || m_System->IsSequencePlaying)
    return;
  const engine::Transform& t = transform();
  const auto& jumpButton = m_InputManager->jumpButton;
  const bool jump = m_InputManager->JumpPressedRecently();
  const double now = engine::Time::fixedTime();
  // A press or a held button gives the fast shimmy for another half second: pressed at 20.0 it
  // lasts until 20.5. It is set before the movement below is chosen, so it takes effect in the
  // same update.
  if (jumpButton.WasPressed || jumpButton.IsPressed) {
    m_MoveMultiplier = 2.0f;
    m_MultiplierLastTime = now + 0.5f;
  }
  if (m_MultiplierLastTime <= now) m_MoveMultiplier = 1.0f;
  const auto leave = [&](const std::string& state, const glm::vec3& direction, ClimbJumpType type) {
    SetState(state);
    ChooseLeavingMove(direction, type);
    // Uses up the press, so that it cannot trigger a second action after this one. A press that
    // fits no move here is not taken and can still match in a later update while it counts as
    // recent.
    m_InputManager->TakeJumpPress();
  };

  // Tested before the stick, so a drop wins over climbing or jumping. Its type makes OnExitAbility
  // skip the launch, and the character simply falls.
  if (m_InputManager->dropButton.WasPressed) {
    SetState(bWallOnFoot ? m_BraceDropDownState : m_HangDropDownState);
    ChooseLeavingMove(glm::vec3(0.0f), ClimbJumpType::Drop);
    return;
  }
  const glm::vec3 move = InputMove();
  const glm::vec3 meant = IntendedInputMove();
  // Up means mostly vertical: a stick at (0.1, 0.8) counts, one at (0.4, 0.8) does not.
  const bool up = move.y > 0.5f && std::fabs(move.x) < 0.3f;
  const bool meantUp = meant.y > 0.5f && std::fabs(meant.x) < 0.3f;
  if (up || (jump && meantUp)) {
    if (FreeAboveLedge()) {
      // With room on top the way up is a climb, never a hop, once the stick gets there.
      if (up) {
        // Root motion carries the body onto the top; the ability ends with the animation.
        m_FinishOnAnimationEnd = true;
        // The body has to pass through the space of the ledge on its way up, so its capsule must
        // not collide while the animation carries it.
        if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
        SetState(bWallOnFoot ? m_BraceClimbUpState : m_HangClimbUpState);
        return;
      }
    } else if (jump && meantUp && bWallOnFoot) {
      leave(m_HopUpStartState, t.forward(), ClimbJumpType::Up);
      return;
    }
  }
  // These jumps need the matching look to be playing already: SetAnimationsStates shows the side
  // look where the ledge ends and the backward look on a strong downward pull. Looking first and
  // then pressing jump is therefore what selects the direction.
  if (jump) {
    // At a ledge's end, toward the side the character looks to (the stick not pulled the other way).
    for (const float side : {1.0f, -1.0f}) {
      const std::string& sub = side > 0.0f ? m_RightSubState : m_LeftSubState;
      if (m_CurrentStatePlaying != GetSideState(sub, m_LookSideState) || meant.x * side < -0.2f) continue;
      leave(GetSideState(sub, m_HopSideStartState), t.right() * side,
            side > 0.0f ? ClimbJumpType::Right : ClimbJumpType::Left);
      return;
    }
    if (m_CurrentStatePlaying == m_LookBackState) {
      leave(m_JumpBackState, -t.forward(), ClimbJumpType::Back);
      return;
    }
  }
  SetAnimationsStates();
}

// Chooses the looping state from the stick. When braced, (0, -0.9) looks back; a small x gives
// idle and (0.8, 0.1) a shimmy. A diagonal such as (0.6, 0.7) matches nothing and leaves the
// current state playing. It runs from both the physics step and the input update, so it must stay
// harmless to repeat.
void ClimbingAbility::SetAnimationsStates() {
  if (!m_System || m_CurrentStatePlaying == startState || m_FinishOnAnimationEnd || m_System->IsSequencePlaying) return;
  const glm::vec3 move = InputMove();
  const float x = move.x, y = move.y;
  if (CanClimbSide(x, true)) {
    // The probe above may have just started an outside corner turn and still answered true.
    // Setting a state now would replace the turn's animation.
    if (m_SideAdjustment) return;
    if (y < -0.85f && std::fabs(x) < 0.3f && bWallOnFoot)
      SetState(m_LookBackState);
    else if (std::fabs(x) < 0.2f)
      SetState(IdleState());
    else if (std::fabs(y) < 0.5f)
      SetState(GetSideState(bWallOnFoot ? (m_MoveMultiplier > 1.5f ? m_BraceFastShimmyState : m_BraceShimmyState)
                                        : m_FreehangShimmyState));
    return;
  }
  if (!bWallOnFoot)
    SetState(m_HangIdleState);
  else
    SetState(GetSideState(m_LookSideState));
}

// Tells whether the ledge goes on toward the sign of hordirection. It is more than a query: with
// canTurn it can start the turn round an outside corner, and on a false answer it can start the
// slide back to the stopping point. A direction of zero needs no room and is true at once.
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
    // On entry the character may still face askew, so the sideways axis comes from the wall:
    // looking into it, the right hand points along the ledge. The probe then starts half its cast
    // distance in front of the face.
    glm::vec3 into = -frontHit.normal;
    into.y = 0.0f;
    const glm::vec3 along = math::LookRotation(math::Normalized(into)) * math::kRight;
    P = topHit.point + along * (s * (o + 0.2f)) + frontHit.normal * (D / 2.0f);
  }
  glm::vec3 a(P.x, h - H / 2.0f, P.z), b = a + math::kUp * H;
  RaycastHit hit;
  // The hit must belong to the ledge being held; another ledge next to it does not count as its
  // continuation.
  if (Physics::CapsuleCast(a, b, r, -frontHit.normal, hit, D, m_ClimbableMask | kContinuationLayer,
                           QueryTriggers::Collide) &&
      hit.transform.get() == topHit.transform.get())
    return true;

  // Where does it end? Cast back from beside the wall toward the character.
  a += t.forward() * characterOffset.z;
  b += t.forward() * characterOffset.z;
  std::vector<RaycastHit> hits;
  Physics::CapsuleCastAll(hits, a, b, r, -t.right() * s, D, m_ClimbableMask, QueryTriggers::Collide);
  bool stop = false;
  glm::vec3 target(0.0f);
  for (const RaycastHit& end : hits) {
    if (end.transform.get() != topHit.transform.get()) continue;
    if (end.point == glm::vec3(0.0f)) return false;  // started inside the ledge
    const float x = t.InverseTransformPoint(end.point).x;
    // The stopping point lies the side offset short of the end, on the character's own x axis.
    // With the end at local x 0.5 on the right and an offset of 0.4, the target is 0.1; on the
    // left, -0.5 gives -0.1.
    target = t.TransformPoint(glm::vec3(x - s * o, 0.0f, 0.0f));
    stop = true;
    break;
  }
  if (canTurn) {
    // Round the corner: beside the ledge's end, behind the face, free space and the ledge's side.
    // The standing radius: the narrower capsule of the hold would take a thin lip's end for a corner.
    const float R = BuiltCapsuleRadius();
    // Moves the probe deeper, past the face, where the body would stand after the turn. A turn
    // needs that space clear of obstacles and the same ledge to show its side there; if so, it
    // takes precedence over the slide.
    a += t.forward() * (r + R);
    b += t.forward() * (r + R);
    RaycastHit side;
    if (!Physics::CheckCapsule(a, b, r, m_ObstacleMask, QueryTriggers::Ignore) &&
        Physics::CapsuleCast(a, b, r, -t.right() * s, side, D, m_ClimbableMask, QueryTriggers::Collide) &&
        side.transform.get() == topHit.transform.get()) {
      TurnCharacterOnLedge(s);
      return true;
    }
  }
  if (stop) FixCharacterPositionOnSide(target);
  return false;
}

// Sets a speed that covers the whole distance in 0.1 s: 0.2 units give 2 units a second. A slide
// under way is not restarted, since the probe asks again at each call and would keep resetting its
// time.
void ClimbingAbility::FixCharacterPositionOnSide(const glm::vec3& target) {
  if (m_FinishOnAnimationEnd || m_FixingSidePosition) return;
  m_FixingSidePosition = true;
  m_FixingTime = 0.0f;
  m_SideTargetFixPos = target;
  m_FixingStep = glm::distance(target, transform().position()) / 0.1f;
}

void ClimbingAbility::SetCharacterPositionOnLedge(bool setPosition, bool setRotation) {
  // The ordinary snap must run first, as the slide then shifts its result sideways. In the other
  // order the snap would undo the shift.
  ThirdPersonAbstractClimbing::SetCharacterPositionOnLedge(setPosition, setRotation);
  if (!m_FixingSidePosition) return;
  const float dt = engine::Time::fixedDeltaTime();
  if (m_FixingTime < 0.1f) {
    // Carries the target along with a moving ledge, or the slide would head for where the ledge
    // used to be.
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

// Launches the recorded jump while its type, direction and grab point are still valid; they are
// reset just after. The flag for having jumped is left set, because TryEnterAbility needs it
// during the flight. The base class exits last.
void ClimbingAbility::OnExitAbility() {
  if (m_ClimbIK) m_ClimbIK->SetOnHang(false);
  if (m_HasJumpFromLedge && m_ClimbJumpType != ClimbJumpType::Drop && m_ClimbJump) {
    const engine::Transform& t = transform();
    if (m_ClimbJumpType == ClimbJumpType::Up) {
      // The second argument stands in for a hit on the wall above: forward by the wall distance
      // and up by the linecast height. With a root height of 10.0, a distance of 0.3 and a height
      // of 1.8, that is 0.3 ahead at height 11.8.
      m_ClimbJump->StartHopUp(GrabPosition(),
                              t.position() + t.forward() * characterOffset.z + math::kUp * m_VerticalLinecastStartPoint,
                              m_UseLaunchMath);
    } else {
      engine::Collider* ledge =
          m_CurrentLedgeTransform ? m_CurrentLedgeTransform->object().GetComponent<engine::Collider>() : nullptr;
      // The ledge's collider is passed as the one to ignore, so that the prediction does not aim
      // at the ledge being left.
      m_ClimbJump->StartClimbJump(m_ClimbJumpType, m_JumpDirection, GrabPosition(), m_VerticalLinecastStartPoint,
                                  m_UseLaunchMath, ledge);
    }
  }
  StopTurnSequences();
  m_FinishOnAnimationEnd = false;
  m_SideAdjustment = false;
  m_FixingSidePosition = false;
  m_JumpDirection = glm::vec3(0.0f);
  m_ClimbJumpType = ClimbJumpType::Back;
  if (m_System) m_System->UpdatePositionOnMovableObject(nullptr);
  ThirdPersonAbstractClimbing::OnExitAbility();
}

// ---- corners and the posture switch ----

namespace {
// However the animation set is built, a turn or a switch never holds the character for longer.
constexpr double kStateWaitLimit = 1.0;  // seconds for the state asked for to start playing
constexpr double kSequenceLimit = 4.0;   // seconds for the whole sequence

// Yaw in degrees from -180 to 180, measured from +z toward +x: facing +x gives 90. Pitch does not
// matter unless the rotation looks straight up or down.
float YawOf(const glm::quat& rotation) {
  const glm::vec3 f = rotation * math::kForward;
  return std::atan2(f.x, f.z) * math::kRad2Deg;
}
}  // namespace

void ClimbingAbility::TurnCharacterOnLedge(float direction) {
  if (m_SideAdjustment) return;
  // Raised before the sequence starts, since CanClimbSide runs at each update and would otherwise
  // begin the same turn again.
  m_SideAdjustment = true;
  m_CornerOutSequence = StartSequence(CornerOutSequence(direction));
}

// Plays the corner animation and waits for its end; the ability's root motion stays on, unlike in
// InternalTurn. The time limit also ends the wait when there is no animator manager to report an
// end.
engine::Sequence ClimbingAbility::CornerOutSequence(float direction) {
  const std::string state = (direction > 0.0f ? m_RightSubState : m_LeftSubState) + "." +
                            (bWallOnFoot ? m_BraceCornerOutState : m_HangCornerOutState);
  SetState(state);
  const double start = engine::Time::time();
  while (
      !(m_AnimatorManager && m_AnimatorManager->HasFinishedAnimation(state, AnimatorManager::BaseLayerIndex, false)) &&
      engine::Time::time() - start < kSequenceLimit)
    co_await engine::NextFrame();
  SetState(IdleState());
  m_SideAdjustment = false;
}

// Looks for a wall closing in from the side the stick points to, then for a ledge on it. Rays go
// down at growing distances toward that wall, and the first one to land starts the turn. With 25
// iterations the rays are 0.024 apart and the last is 0.576 out. The first second after a grab is
// left alone.
void ClimbingAbility::CheckToTurn() {
  if (!m_System || engine::Time::fixedTime() - AbilityEnterFixedTime < 1.0f) return;
  const float x = InputMove().x;
  if (math::Approximately(x, 0.0f)) return;  // no side to look at
  const engine::Transform& t = transform();
  const glm::vec3 root = t.position();
  const float r = m_CastCapsuleRadius;
  const glm::vec3 side = t.right() * (x > 0.0f ? 1.0f : -1.0f);
  RaycastHit wall;
  if (!Physics::CapsuleCast(root + math::kUp * (m_VerticalLinecastStartPoint - r),
                            root + math::kUp * (m_VerticalLinecastEndPoint + r), r, side, wall, 0.6f, m_ClimbableMask,
                            QueryTriggers::Collide))
    return;
  glm::vec3 h = wall.point - root;
  h.y = 0.0f;
  h = math::Normalized(h);
  if (m_Iterations <= 0) return;
  const float step = 0.6f / static_cast<float>(m_Iterations);
  RaycastHit down;
  for (int i = 0; i < m_Iterations; ++i) {
    const float bottom = BandBottom();
    const glm::vec3 from = root + math::kUp * m_VerticalLinecastStartPoint + h * (step * static_cast<float>(i));
    if (!Physics::Raycast(from, -math::kUp, down, m_VerticalLinecastStartPoint - bottom, m_ClimbableMask,
                          QueryTriggers::Collide))
      continue;
    engine::Transform& reference = LedgeReference();
    glm::vec3 facing = wall.normal;
    facing.y = 0.0f;
    if (glm::dot(facing, facing) > 1e-8f) reference.SetRotation(math::LookRotation(glm::normalize(facing)));
    // The reference looks along the wall's normal, opposite to the new facing, and the order of
    // the arguments allows for that. At a square corner with yaw 0 and the wall on the right, the
    // normal has yaw -90 and the result is +90, a turn to the right.
    const float angleDelta = math::DeltaAngle(YawOf(reference.rotation()), YawOf(t.rotation()));
    const std::string state = GetSideState(bWallOnFoot ? m_BraceCornerInState : m_HangCornerInState);
    const glm::vec3 target = CalculatePositionOnLedge(wall) - t.forward() * 0.6f + wall.normal * 0.05f;
    if (!m_System->IsSequencePlaying) m_TurnSequence = StartSequence(InternalTurn(angleDelta, state, target));
    return;
  }
}

// Turns the body into an inside corner by code, with root motion switched off so that the
// animation does not move it as well. The state name and target are taken by value because the
// sequence outlives the call that started it. Each way out past the first check must go through
// ReleaseTurnHold or StopTurnSequences.
engine::Sequence ClimbingAbility::InternalTurn(float angleDelta, std::string state, glm::vec3 targetPosition) {
  if (!m_System || m_System->IsSequencePlaying) co_return;
  m_SavedRootMotion = m_UseRootMotion;
  m_RootMotionSaved = true;
  m_UseRootMotion = false;
  m_HoldsSequenceFlag.Hold(m_System);
  SetState(state);
  engine::Animator* animator = m_System->m_Animator;
  const auto current = [&] {
    return animator ? animator->GetCurrentAnimatorStateInfo(AnimatorManager::BaseLayerIndex)
                    : engine::AnimatorStateInfo{};
  };
  const double start = engine::Time::time();
  // A state asked for may take some frames to become current. The clip length is read after this
  // wait, as before it the length would belong to the previous state.
  while (!current().IsName(state)) {
    if (engine::Time::time() - start >= kStateWaitLimit) {
      // The turn never started: give the character back where it is.
      ReleaseTurnHold();
      SetState(IdleState());
      co_return;
    }
    co_await engine::NextFrame();
  }
  engine::Transform& t = transform();
  const float clipDuration = current().length;
  const glm::quat desiredRot = math::AngleAxis(YawOf(t.rotation()) + angleDelta, math::kUp);
  // Where the turn goes, for a rewind into it.
  m_TurnYaw = YawOf(desiredRot);
  m_TurnTarget = targetPosition;
  bool updatePos = bWallOnFoot;  // hanging free, the snap after the turn places the body
  // A state of no length turns at once.
  const float turnRate = clipDuration > 1e-4f ? std::min(1.0f, 0.08f / clipDuration) : 1.0f;
  while (current().IsName(state) && current().normalizedTime < 0.9f && engine::Time::time() - start < kSequenceLimit) {
    // Each frame closes a share of what is left: 0.08 for a clip of 1 second, 0.16 for half a
    // second, and the whole angle for clips of 0.08 s or less. The position moves the same way and
    // stops once it is within 0.05.
    t.SetRotation(math::Lerp(t.rotation(), desiredRot, turnRate));
    if (updatePos) {
      t.SetPosition(math::Lerp(t.position(), targetPosition, 0.08f));
      if (glm::distance(t.position(), targetPosition) < 0.05f) updatePos = false;
    }
    co_await engine::NextFrame();
  }
  SetState(IdleState());
  ReleaseTurnHold();
}

void ClimbingAbility::ChangeClimbType(ClimbType m_ClimbType) {
  if (!m_System || m_System->IsSequencePlaying || m_SideAdjustment) return;
  m_TurnSequence = StartSequence(ChangeClimbTypeSequence(m_ClimbType));
}

// Switches between bracing and hanging behind the same flag as an inside turn, but leaves root
// motion untouched. RecordMove relies on that difference to tell the two apart.
engine::Sequence ClimbingAbility::ChangeClimbTypeSequence(ClimbType target) {
  m_HoldsSequenceFlag.Hold(m_System);
  const bool toHang = target == ClimbType::Hang;
  const std::string state = toHang ? m_BraceToHangIdleState : m_HangToBraceIdleState;
  if (!toHang && m_ClimbIK) m_ClimbIK->SetOnHang(false);
  SetState(state);
  const double start = engine::Time::time();
  while (m_CurrentStatePlaying != state) {
    if (engine::Time::time() - start >= kStateWaitLimit) {
      ReleaseTurnHold();
      co_return;
    }
    co_await engine::NextFrame();
  }
  while (
      !(m_AnimatorManager && m_AnimatorManager->HasFinishedAnimation(state, AnimatorManager::BaseLayerIndex, false)) &&
      engine::Time::time() - start < kSequenceLimit)
    co_await engine::NextFrame();
  if (toHang && m_ClimbIK) m_ClimbIK->SetOnHang(true);
  co_await engine::WaitSeconds(engine::Time::fixedDeltaTime());
  SetState(toHang ? m_HangIdleState : m_BraceIdleState, 0.05f);
  ReleaseTurnHold();
}

// A stopped sequence does not reach its own release at the end, so the hold is given back here.
// The ids are cleared first, which makes a second call find nothing to stop.
void ClimbingAbility::StopTurnSequences() {
  const engine::SequenceId corner = std::exchange(m_CornerOutSequence, 0);
  const engine::SequenceId turn = std::exchange(m_TurnSequence, 0);
  if (corner && IsSequenceRunning(corner)) StopSequence(corner);
  if (turn && IsSequenceRunning(turn)) StopSequence(turn);
  ReleaseTurnHold();
}

void ClimbingAbility::ReleaseTurnHold() {
  m_HoldsSequenceFlag.Release();
  // Restores the setting only if a turn saved it. After a posture switch, or on a repeated call,
  // the current value stays.
  if (m_RootMotionSaved) m_UseRootMotion = m_SavedRootMotion;
  m_RootMotionSaved = false;
}

// ---- the rewind ----

namespace {
// One byte holds the whole phase: bits 0 to 2 and 6 to 7 are flags, and bits 3 to 5 hold the jump
// type, whose values 0 to 7 just fit. Braced and leaving to the right gives 1 + 4 + (1 << 3) = 13.
constexpr uint8_t kBraced = 1, kClimbingUp = 2, kLeaving = 4, kTurning = 64, kPlacing = 128;
constexpr int16_t kNoTurn = 0, kCornerOutRight = 1, kCornerOutLeft = 2, kSwitchToHang = 3, kSwitchToBrace = 4,
                  kInsideTurn = 5;
constexpr int kLeavingShift = 3;
}  // namespace

// Leaving is tested before climbing up, because both set the flag that ends the ability with the
// animation. The meaning of memo 1 and of the hold point depends on the turn in memo 0, so
// ResumeAfterRewind has to read memo 0 first.
void ClimbingAbility::RecordMove(MoveRecord& record) const {
  engine::Transform* ledge = m_CurrentLedgeTransform.get();
  record.hold = ledge ? ledge->object().GetComponent<engine::Collider>() : nullptr;
  record.holdPoint = topHit.collider ? topHit.point : frontHit.point;
  uint8_t phase = bWallOnFoot ? kBraced : 0;
  if (m_HasJumpFromLedge)
    phase |= static_cast<uint8_t>(kLeaving | ((static_cast<int>(m_ClimbJumpType) & 7) << kLeavingShift));
  else if (m_FinishOnAnimationEnd)
    phase |= kClimbingUp;
  if (m_SideAdjustment || m_HoldsSequenceFlag) phase |= kTurning;
  if (m_UpdatePosition) phase |= kPlacing;
  record.phase = phase;
  // Which turn: round an outside corner (and to which side), the switch between bracing and
  // hanging, or into an inside corner, with the yaw it turns to (memo 1, tenths of a degree) and,
  // as the point, where it carries the body.
  int16_t turn = kNoTurn;
  if (m_SideAdjustment) {
    // Side states begin with the name of their sub-state, so finding it at position 0 tells a
    // right corner from a left one.
    turn = m_CurrentStatePlaying.rfind(m_RightSubState, 0) == 0 ? kCornerOutRight : kCornerOutLeft;
  } else if (m_HoldsSequenceFlag && !m_RootMotionSaved) {
    turn = m_CurrentStatePlaying == m_BraceToHangIdleState ? kSwitchToHang : kSwitchToBrace;
  } else if (m_HoldsSequenceFlag) {
    turn = kInsideTurn;
    // The yaw lies within 180 degrees either way, so tenths stay within 1800 and fit in 16 bits.
    // The limit of 300 seconds on the shimmy time below does the same, at 30000.
    record.memo[1] = static_cast<int16_t>(std::lround(m_TurnYaw * 10.0f));
    record.holdPoint = m_TurnTarget;
  }
  record.memo[0] = turn;
  // Otherwise memo 1 holds what is left of the fast shimmy a jump press gives (centiseconds).
  const float fast = m_MoveMultiplier > 1.5f ? m_MultiplierLastTime - engine::Time::fixedTime() : 0.0f;
  if (turn != kInsideTurn) record.memo[1] = static_cast<int16_t>(std::lround(std::clamp(fast, 0.0f, 300.0f) * 100.0f));
}

void ClimbingAbility::ForgetForRewind() {
  // Leaving the ledge for the rewind starts no climb jump.
  m_HasJumpFromLedge = false;
  m_FinishOnAnimationEnd = false;
}

// Lists the states GetEnterState can return. A new grab state belongs in both places, or a rewind
// into it would let input through before the grab is over.
bool ClimbingAbility::IsGrabState(const std::string& state) const {
  return state == m_EnterState || state == m_BraceGrabTopState || state == m_HangGrabState ||
         state == m_HopUpEndState || state == GetSideState(m_RightSubState, m_HopSideEndState) ||
         state == GetSideState(m_LeftSubState, m_HopSideEndState);
}

// Rebuilds the hold from the record, or returns false if the ledge can no longer be held or found.
// Posture and offset come first, then the ledge, and only then does the base class resume, so a
// failed search does not start the ability. Turns are restarted last, because they depend on the
// flags reset before them.
bool ClimbingAbility::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* ledge = move.record.hold;
  if (!m_System || !Holdable(ledge)) return false;
  const uint8_t phase = move.record.phase;
  const bool climbingUp = (phase & kClimbingUp) != 0;
  const bool leaving = (phase & kLeaving) != 0;
  bWallOnFoot = (phase & kBraced) != 0;
  characterOffset = bWallOnFoot ? m_CharacterOffsetFromLedge : m_CharacterOffsetOnHang;
  if (climbingUp) {
    // On the way up the hands are over the top: the ledge is where it was held.
    topHit = RaycastHit{};
    topHit.collider = ledge;
    topHit.transform = &ledge->transform();
    topHit.point = move.record.holdPoint;
  } else {
    // Hanging, the ledge is found again from the restored pose, and it must be the one held then
    // (turning into an inside corner, the other wall may be the nearer by now).
    const bool turningIn = (phase & kTurning) != 0 && move.record.memo[0] == kInsideTurn;
    if (!HasFoundLedge(frontHit, true) || (topHit.collider.get() != ledge && !turningIn)) return false;
  }
  ThirdPersonAbility::ResumeAfterRewind(move);
  m_CurrentLedgeTransform = &ledge->transform();
  // Placed already; held without gravity, moved by the hang's root motion.
  m_UpdatePosition = false;
  m_IsPositionating = false;
  if (m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetKinematic(false);
    m_System->m_Rigidbody->SetUseGravity(false);
  }
  m_FinishOnAnimationEnd = climbingUp || leaving;
  m_HasJumpFromLedge = leaving;
  // Reverses the packing: 13 >> 3 is 1, a jump to the right. The mask removes the turning and
  // placing bits above the type.
  m_ClimbJumpType = leaving ? static_cast<ClimbJumpType>((phase >> kLeavingShift) & 7) : ClimbJumpType::Back;
  const engine::Transform& t = transform();
  // The direction is not recorded. It is derived from the type and the restored facing, in the
  // same way InputControl chose it.
  switch (m_ClimbJumpType) {
    case ClimbJumpType::Up: m_JumpDirection = t.forward(); break;
    case ClimbJumpType::Right: m_JumpDirection = t.right(); break;
    case ClimbJumpType::Left: m_JumpDirection = -t.right(); break;
    case ClimbJumpType::Back: m_JumpDirection = leaving ? -t.forward() : glm::vec3(0.0f); break;
    default: m_JumpDirection = glm::vec3(0.0f); break;
  }
  m_SideAdjustment = false;
  m_FixingSidePosition = false;
  timeWithoutFoundLedge = 0.0f;
  const bool insideTurn = (phase & kTurning) != 0 && move.record.memo[0] == kInsideTurn;
  // During an inside turn memo 1 holds a yaw, so no shimmy time is read from it. Otherwise a value
  // of 50 means half a second of fast shimmy left.
  const float fast = insideTurn ? 0.0f : move.record.memo[1] / 100.0f;
  m_MoveMultiplier = fast > 0.0f ? 2.0f : 1.0f;
  m_MultiplierLastTime = engine::Time::fixedTime() + fast;
  // Still in the grab it started with: input waits for it as it did.
  startState = move.timeInMove < 1.0f && IsGrabState(move.abilityState) ? move.abilityState : std::string();
  if ((phase & kTurning) != 0 && !climbingUp && !leaving) {
    // The turn goes on from the animation's restored time; an inside turn ends in the plain hang.
    switch (move.record.memo[0]) {
      case kCornerOutRight:
      case kCornerOutLeft: TurnCharacterOnLedge(move.record.memo[0] == kCornerOutRight ? 1.0f : -1.0f); break;
      case kSwitchToHang:
      case kSwitchToBrace:
        m_TurnSequence = StartSequence(
            ChangeClimbTypeSequence(move.record.memo[0] == kSwitchToHang ? ClimbType::Hang : ClimbType::Braced));
        break;
      case kInsideTurn:
        // InternalTurn adds an angle to the current yaw, so it gets what remains of the turn:
        // restored at 60 with 900 recorded, it turns another 30 and ends at 90.
        m_TurnSequence =
            StartSequence(InternalTurn(math::DeltaAngle(YawOf(transform().rotation()), move.record.memo[1] / 10.0f),
                                       m_CurrentStatePlaying, move.record.holdPoint));
        break;
      default: SetState(IdleState(), 0.0f); break;
    }
  }
  // Caught the ledge a moment ago: the placement onto it goes on.
  if ((phase & kPlacing) != 0 && !climbingUp) ResumePlacement(move.timeInMove);
  if (m_ClimbIK) m_ClimbIK->SetOnHang(!bWallOnFoot);
  return true;
}

// For a rewind that ends in some other ability. The bar on the ledge is set when the resumed move
// is the climb jump and this ability came just before it, and is cleared in the other cases. The
// ledge is restored with it, since TryEnterAbility compares against that transform.
void ClimbingAbility::AfterRewind(const RewoundMove& move) {
  if (Active) return;
  // In a climb jump off a ledge, the ledge just left is not taken again, as it was not then.
  m_HasJumpFromLedge = m_ClimbJump && move.ability == m_ClimbJump && move.lastAbility == this;
  if (m_HasJumpFromLedge && move.lastHold) m_CurrentLedgeTransform = &move.lastHold->transform();
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
