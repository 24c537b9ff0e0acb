/*
 * Carries the life common to all abilities. The frame hook latches the button, and the physics
 * step uses that latch to ask for entry, or asks for exit, through the character system rather
 * than switching the ability itself. Entry, exit and resuming after a rewind set Active, the entry
 * or exit time and the name of the state being played. Initialize has to come first: without a
 * system the physics step does nothing, and without a button record the latch stays down.
 */
#include "game/character/ThirdPersonAbility.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "game/character/AnimatorManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

void ThirdPersonAbility::Describe(engine::Fields& f) {
  f("Blocked", Blocked);
  f("m_EnterState", m_EnterState);
  f("m_TransitionDuration", m_TransitionDuration);
  f("m_RootMotionMultiplier", m_RootMotionMultiplier);
  f("m_FinishOnAnimationEnd", m_FinishOnAnimationEnd);
  f("IgnoreAbilities", IgnoreAbilities);
  f("m_UseRootMotion", m_UseRootMotion);
  f("m_UseRotationRootMotion", m_UseRotationRootMotion);
  f("m_UseVerticalRootMotion", m_UseVerticalRootMotion);
  f("m_AllowCameraZoom", m_AllowCameraZoom);
  f("m_AbilityPhysicMaterial", m_AbilityPhysicMaterial);
  f("OnEnterAbilityEvent", OnEnterAbilityEvent);
  f("OnExitAbilityEvent", OnExitAbilityEvent);
  f("m_UseInputStateToEnter", m_UseInputStateToEnter);
  f("InputButton", InputButton);
  if (f.reading()) f.Require(m_TransitionDuration >= 0, "m_TransitionDuration", "must not be negative");
  f.Method("BlockAbility", [this](const engine::MethodArg&) { BlockAbility(); });
  f.Method("UnblockAbility", [this](const engine::MethodArg&) { UnblockAbility(); });
}

void ThirdPersonAbility::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager,
                                    InputManager* inputManager) {
  m_System = system;
  m_AnimatorManager = animatorManager;
  m_InputManager = inputManager;
  // The record is looked up once here, so a change of InputButton takes effect only at the next
  // Initialize.
  m_InputToEnter = inputManager ? inputManager->GetInputReference(InputButton) : nullptr;
}

void ThirdPersonAbility::OnFrame() {
  // Near-stopped time counts as a pause: presses made then do not arm the latch.
  if (Globals::s_Rewinding || engine::Time::timeScale() <= 0.05f || Blocked) return;
  // Without a button record the latch is never armed: only ForceEnterAbility can start it.
  if (!m_InputToEnter) return;
  switch (m_UseInputStateToEnter) {
    case InputEnterType::ButtonDown:
      // Only set here, never cleared: several frames can pass between two physics steps, and a
      // press in the first must survive the others.
      if (m_InputToEnter->WasPressed) m_InputStateSet = true;
      break;
    // This follows the button both ways, so letting go before the physics step disarms the entry.
    case InputEnterType::ButtonPressing: m_InputStateSet = m_InputToEnter->IsPressed; break;
    case InputEnterType::ButtonReleased:
      if (m_InputToEnter->WasReleased) m_InputStateSet = true;
      break;
    case InputEnterType::Noone: m_InputStateSet = true; break;
  }
}

void ThirdPersonAbility::OnPhysicsStep() {
  if (Globals::s_Rewinding || !m_System) return;
  // Tested before everything else, so a block also ends an ability already running, at its next
  // step.
  if (Blocked) {
    if (Active) m_System->ExitAbility(this);
    return;
  }
  if (Active) {
    const bool finished =
        m_FinishOnAnimationEnd && m_AnimatorManager && m_AnimatorManager->HasFinishedAnimation(m_CurrentStatePlaying);
    // These two cases end the ability without asking TryExitAbility.
    if (!m_System->enabled() || finished) {
      m_System->ExitAbility(this);
      return;
    }
    if (TryExitAbility()) m_System->ExitAbility(this);
  }
  // A disabled system (a dead character) has its abilities exited and takes on none.
  if (!Active && m_System->enabled()) {
    // A forced entry needs no latch and is asked for first; TryEnterAbility is called only when
    // the latch is set.
    const bool forced = ForceEnterAbility();
    if (forced || (m_InputStateSet && TryEnterAbility())) {
      // Whether the entry took place is read from Active afterwards, and the jump press is spent
      // only if it did.
      m_System->OnTryEnterAbility(this);
      // The jump press that started this move is spent: it makes no other move a moment later.
      if (!forced && Active && m_InputManager && m_InputToEnter == &m_InputManager->jumpButton)
        m_InputManager->TakeJumpPress();
    }
  }
  // A press that started nothing in this step is dropped, so it cannot start the move later.
  m_InputStateSet = false;
}

void ThirdPersonAbility::OnEnterAbility() {
  // Listeners run before Active is set and before the enter state plays.
  OnEnterAbilityEvent.Invoke();
  Active = true;
  SetState(GetEnterState(), m_TransitionDuration);
  // A material marked none leaves the capsule's present one in place.
  if (!m_AbilityPhysicMaterial.none && m_System && m_System->m_Capsule)
    m_System->m_Capsule->SetMaterial(m_AbilityPhysicMaterial);
  AbilityEnterFixedTime = engine::Time::fixedTime();
}

void ThirdPersonAbility::OnExitAbility() {
  OnExitAbilityEvent.Invoke();
  Active = false;
  // The next entry plays its state again, even the same one.
  m_CurrentStatePlaying.clear();
  if (m_System) {
    // The original capsule size is put back here for every ability, so one that shrinks the
    // capsule need not undo it on exit.
    m_System->ChangeCapsuleSize(m_System->CapsuleOriginalHeight());
    if (m_System->m_Capsule && m_System->CapsuleOriginalRadius() > 0)
      m_System->m_Capsule->SetRadius(m_System->CapsuleOriginalRadius());
  }
  AbilityExitFixedTime = engine::Time::fixedTime();
}

// Unlike OnEnterAbility this fires no event and asks for no animation; it only notes the state's
// name, so a later SetState of the same name does not restart it. With the clock at 12 and 0.4 s
// spent in the move, the entry time becomes 11.6.
bool ThirdPersonAbility::ResumeAfterRewind(const RewoundMove& move) {
  Active = true;
  m_CurrentStatePlaying = move.abilityState;
  if (!m_AbilityPhysicMaterial.none && m_System && m_System->m_Capsule)
    m_System->m_Capsule->SetMaterial(m_AbilityPhysicMaterial);
  // Its timers run from its entry, as long ago as it was then.
  AbilityEnterFixedTime = engine::Time::fixedTime() - move.timeInMove;
  // A press latched earlier must not count as a new entry.
  m_InputStateSet = false;
  return true;
}

// Asking for the state already playing does nothing, so an ability may call this at every step
// without restarting the fade.
void ThirdPersonAbility::SetState(const std::string& newState, float transitionDuration) {
  if (newState == m_CurrentStatePlaying) return;
  if (m_AnimatorManager)
    m_AnimatorManager->SetAnimatorState(newState, transitionDuration, AnimatorManager::BaseLayerIndex);
  m_CurrentStatePlaying = newState;
}

namespace {
// A grown-up's capsule, for an ability without a character body to measure.
constexpr float kFallbackCapsuleHeight = 1.8f;
constexpr float kFallbackCapsuleRadius = 0.3f;
}  // namespace

float ThirdPersonAbility::CapsuleHeight() const {
  return m_System && m_System->m_Capsule ? m_System->m_Capsule->height() : kFallbackCapsuleHeight;
}

float ThirdPersonAbility::CapsuleRadius() const {
  return m_System && m_System->m_Capsule ? m_System->m_Capsule->radius() : kFallbackCapsuleRadius;
}

// The size the character was built with, whatever an ability has made of the capsule since; the
// present size serves when no original is known.
float ThirdPersonAbility::BuiltCapsuleHeight() const {
  return m_System && m_System->CapsuleOriginalHeight() > 0 ? m_System->CapsuleOriginalHeight() : CapsuleHeight();
}

float ThirdPersonAbility::BuiltCapsuleRadius() const {
  return m_System && m_System->CapsuleOriginalRadius() > 0 ? m_System->CapsuleOriginalRadius() : CapsuleRadius();
}

// The sphere's centre starts 0.5 above `height` with a radius of 0.25, so for a height of 1 it
// sweeps the band from 1.25 to 1.75 above the object's position. Triggers do not block it.
bool ThirdPersonAbility::FreeOverTop(float height, float reach) const {
  const engine::Transform& t = transform();
  engine::RaycastHit hit;
  return !engine::Physics::SphereCast(t.position() + engine::math::kUp * (height + 0.5f), 0.25f, t.forward(), hit,
                                      reach, engine::Physics::kAllLayers, engine::QueryTriggers::Ignore);
}

// Yaw is measured from +z towards +x, in degrees: (1, 0, 0) gives 90 plus the offset. The y part
// is ignored, and a zero direction leaves just the offset.
glm::quat ThirdPersonAbility::GetRotationFromDirection(const glm::vec3& direction, float yawOffset) {
  const float yaw = std::atan2(direction.x, direction.z) * 57.29578f + yawOffset;
  return engine::math::AngleAxis(yaw, engine::math::kUp);
}

// Without a character system there is nothing to test against, so the way counts as free.
bool ThirdPersonAbility::FreeOnMove(const glm::vec3& direction) const {
  return !m_System || m_System->NarrowFreeOnMove(direction);
}

}  // namespace Varnhal::ThirdPersonSystem
