// The base of everything the character can do (walk, fall, jump, climb ...). At most one ability
// is active at a time. Each ability decides in its own physics-step hook whether it wants to
// start or stop; the character system (ThirdPersonSystem) decides whether a start wins and
// performs every switch.
//
// The input latch: the per-frame hook arms m_InputStateSet from the ability's button (as
// m_UseInputStateToEnter says), and the next physics step consumes it. A press lasts one frame
// but the latch lasts until the next physics step, so a press is never lost when several frames
// pass between physics steps. TryEnterAbility is asked only while the latch is set;
// ForceEnterAbility is asked regardless.
//
// Per physics step (nothing while a rewind plays): a blocked ability is exited if active and does
// nothing else; an active one exits when the character system is disabled (a dead character) or
// when its state has played to its end with m_FinishOnAnimationEnd, otherwise when
// TryExitAbility says so; an inactive one asks for control when ForceEnterAbility holds or the
// latch is set and TryEnterAbility holds. Then the latch is cleared.
//
// Overrides of OnEnterAbility and OnExitAbility call the base, which plays the enter state, sets
// the ability's capsule material and Active, and on exit restores the standing capsule.
//
// A rewind that ends puts the character back in the move it was in (ThirdPersonSystem): each
// ability records what it needs of its move and takes it up again (RecordMove, ResumeAfterRewind).
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsMaterial.h"
#include "game/character/InputEnterType.h"
#include "game/character/RewindMove.h"
#include "game/character/input/InputReference.h"

namespace Varnhal::ThirdPersonSystem {

class AnimatorManager;
class InputButton;
class InputManager;
class ThirdPersonSystem;

class ThirdPersonAbility : public engine::Component {
 public:
  bool Active = false;
  bool Blocked = false;
  std::string m_EnterState;
  float m_TransitionDuration = 0.1f;                   // seconds of every cross-fade this ability asks for
  glm::vec3 m_RootMotionMultiplier{1.0f, 1.0f, 1.0f};  // per local axis
  bool m_FinishOnAnimationEnd = false;
  // The abilities this one may interrupt.
  std::vector<engine::Ref<ThirdPersonAbility>> IgnoreAbilities;
  bool m_UseRootMotion = true;
  bool m_UseRotationRootMotion = false;
  bool m_UseVerticalRootMotion = false;
  bool m_AllowCameraZoom = false;
  // Put on the capsule while active; none keeps the capsule's material.
  engine::PhysicsMaterial m_AbilityPhysicMaterial;
  double AbilityEnterFixedTime = 0.0;  // physics clock, seconds (double: it grows for the whole session)
  double AbilityExitFixedTime = 0.0;
  ThirdPersonSystem* m_System = nullptr;
  AnimatorManager* m_AnimatorManager = nullptr;
  InputManager* m_InputManager = nullptr;
  engine::EventList OnEnterAbilityEvent;
  engine::EventList OnExitAbilityEvent;
  std::string m_CurrentStatePlaying;
  // The record of the button named by InputButton; none for a reference without a record.
  Varnhal::ThirdPersonSystem::InputButton* m_InputToEnter = nullptr;
  InputEnterType m_UseInputStateToEnter = InputEnterType::Noone;
  InputReference InputButton = InputReference::Jump;
  bool m_InputStateSet = false;

  // Properties.
  float TransitionDuration() const { return m_TransitionDuration; }
  const glm::vec3& RootMotionMultiplier() const { return m_RootMotionMultiplier; }
  bool UseRootMotion() const { return m_UseRootMotion; }
  bool UseRotationRootMotion() const { return m_UseRotationRootMotion; }
  bool UseVerticalRootMotion() const { return m_UseVerticalRootMotion; }
  bool AllowCameraZoom() const { return m_AllowCameraZoom; }
  const engine::PhysicsMaterial& AbilityPhysicMaterial() const { return m_AbilityPhysicMaterial; }
  void SetAbilityPhysicMaterial(const engine::PhysicsMaterial& m) { m_AbilityPhysicMaterial = m; }
  const std::string& CurrentStatePlaying() const { return m_CurrentStatePlaying; }

  // The operations an ability may replace, in slot order.
  virtual void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager);
  void OnPhysicsStep() override;
  void OnFrame() override;
  virtual bool TryEnterAbility() { return false; }
  virtual bool ForceEnterAbility() { return false; }
  virtual void OnEnterAbility();
  virtual void FixedUpdateAbility() {}
  virtual void UpdateAbility() {}
  virtual bool TryExitAbility() { return false; }
  virtual void OnExitAbility();
  virtual std::string GetEnterState() { return m_EnterState; }
  virtual void SetState(const std::string& newState, float transitionDuration);

  // The rewind: while this ability is active the character records its move with every sample
  // of the timeline (RewindMove.h). What the ability keeps of it besides the common part.
  virtual void RecordMove(MoveRecord&) const {}
  // When a rewind ends, every ability first forgets what belonged to the moment the rewind left
  // (a hop about to start, a press seen): leaving the present move must start nothing.
  virtual void ForgetForRewind() {}
  // Then the ability that was active at the moment the rewind reached takes its move up again from
  // the restored pose, velocity and animation: its hold found again, gravity and the capsule as
  // the move needs them, without starting it anew (no entry state, no entry sounds). False when
  // the move cannot go on from here (its hold is gone): the ability is left inactive and the
  // character takes the move that fits the pose. The base takes the state, the time in the move
  // and the ability's capsule material, and always succeeds.
  virtual bool ResumeAfterRewind(const RewoundMove& move);
  // Last, every ability sees the move the character is back in (to re-arm what depends on it).
  virtual void AfterRewind(const RewoundMove&) {}

  void SetState(const std::string& newState) { SetState(newState, m_TransitionDuration); }
  // The rotation about world up facing `direction` (yaw atan2(x, z)), turned by `yawOffset` degrees.
  static glm::quat GetRotationFromDirection(const glm::vec3& direction, float yawOffset = 0.0f);
  // The character system's free-path test with a capsule of half the radius: jumps and rolls
  // use it to stop pushing the character into walls.
  bool FreeOnMove(const glm::vec3& direction) const;
  // The character's capsule as it is now (a crouch, a roll or a hang's narrowing makes it
  // smaller); an ability on no character, or on one without a capsule, measures a grown-up's.
  float CapsuleHeight() const;
  float CapsuleRadius() const;
  // The capsule as built, whatever a stance or a ceiling cut it down to since (the current one
  // while it was never measured).
  float BuiltCapsuleHeight() const;
  float BuiltCapsuleRadius() const;
  // Room to climb off over the top of a ladder or a wall: nothing solid in a quarter-metre sphere
  // swept `reach` forward from half a metre above `height` over the feet.
  bool FreeOverTop(float height, float reach) const;
  void BlockAbility() { Blocked = true; }
  void UnblockAbility() { Blocked = false; }

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
