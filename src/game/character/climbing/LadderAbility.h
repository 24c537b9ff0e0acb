// Holding on to a ladder (colliders on the ladder layers). Two boxes probe for the ladder, one at
// the hands and one below the feet; which of them finds it tells the span from either end. The
// character glides onto the ladder in transitionTimeToPosition, is held m_OffsetFromLadder in
// front of its face, centred and facing it, and moves up and down under the vertical stick by the
// ladder animation's root motion. At the top it climbs off when there is room (else hops up on
// jump + up); jump with the stick sideways hops off to that side; drop lets go; pulling down on
// the ground steps off. The hops are handed to the climb jump as this ability exits, and the
// ladder just left is not taken again until that jump ends, the character stands on ground, or
// a probe finds no whole ladder.
//
// On the ground it takes its button; in the air it catches a ladder by itself (unless its input
// type is Noone, when it is asked every step anyway).
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/climbing/ClimbJumpExitListener.h"
#include "game/character/climbing/ClimbJumpType.h"
#include "game/events/Layers.h"

namespace engine {
class Collider;
}

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbJump;

class LadderAbility : public ThirdPersonAbility {
 public:
  // Which probe found the ladder: Both = on its span; Top = only the hands (its lower end);
  // Bottom = only below the feet (its upper end); Noone = none.
  enum class LadderCastResult { Bottom = 0, Both = 1, Top = 2, Noone = 3 };

  std::string m_ClimbUp = "Climb Up.Brace Climb Up";
  std::string m_HopUpStart = "Climb Up.Hop Up Start";
  std::string m_HopRightStart = "Climb Right.Hop Start";
  std::string m_HopLeftStart = "Climb Left.Hop Start";
  bool m_UseLaunchMath = true;
  int32_t m_LadderMask = Layers::Mask(Layers::Ladder);
  float m_OffsetFromLadder = 0.35f;            // metres in front of the face
  glm::vec3 m_BoxCastSize{1.2f, 0.75f, 1.2f};  // full size of each probe box
  float transitionTimeToPosition = 0.05f;      // seconds of the entry glide
  bool updatingPosition = false;
  glm::vec3 EnterTargetPosition{0.0f};
  float deltaPos = 0.0f;  // m/s
  float time = 0.0f;      // seconds
  glm::quat EnterTargetRotation{1, 0, 0, 0};
  engine::Ref<engine::Collider> m_CurrentLadderCollider;
  engine::Ref<engine::Collider> m_LastLadderCollider;
  LadderCastResult CurrentCastResult = LadderCastResult::Noone;
  ClimbJumpType m_JumpDirection = ClimbJumpType::Noone;
  ClimbJump* m_ClimbJump = nullptr;

  // A freshly added ladder ability: "Climb.Ladder" with root motion in every axis, ending with the
  // played climb-off or hop.
  LadderAbility();

  // Properties.
  bool CalculateLaunchParameters() const { return m_UseLaunchMath; }
  int32_t LadderMask() const { return m_LadderMask; }
  // The hands' height above the root: the capsule's height.
  glm::vec3 GrabPosition() const;
  // Centred in front of the current ladder's face at the character's height.
  glm::vec3 TargetPosition() const;

  LadderCastResult FoundLadder();
  // Room to climb off over the top.
  bool FreeAbove() const;
  void ResetLadder() { m_LastLadderCollider = nullptr; }

  void OnCreate() override;
  void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) override;
  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  void UpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // The ladder is the hold; the phase says whether it was climbing off the top (bit 0) and which
  // hop or drop was about to start (bits 1 to 3).
  void RecordMove(MoveRecord& record) const override;
  void ForgetForRewind() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void AfterRewind(const RewoundMove& move) override;
  void OnEnable() override;
  void OnDisable() override;

  void Describe(engine::Fields& f) override;

 private:
  void Subscribe();
  void Unsubscribe();

  ClimbJumpExitListener m_ClimbJumpExit;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::ClimbingSystem::LadderAbility::LadderCastResult, {0, "Bottom"},
                  {1, "Both"}, {2, "Top"}, {3, "Noone"});
