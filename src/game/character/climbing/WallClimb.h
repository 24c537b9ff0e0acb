// Climbing a wall (colliders on the climbable layers, layer 26 by default). The airborne
// character latches on to a wall it finds ahead with two rays, at the feet and at the hands,
// checked for a flat enough face half a metre to either side; it glides onto the holding pose
// (m_HorizontalOfssetFromWall off the surface, facing it) and climbs up and down with the
// vertical stick: the climbing cycle's root motion at the speed multiplier this ability sets to
// -1, 0 or 1. Let go of the stick and the cycle plays on to its resting point before it stops.
// At the top it pulls itself over when there is room (else jump hops up); jump with the stick
// sideways hops off to that side; drop lets go. The hops are the climb jump's; the wall just left
// is not taken again until that jump ends or the character stands on ground.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/SequenceHold.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/climbing/ClimbJumpExitListener.h"
#include "game/events/Layers.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbJump;

class WallClimb : public ThirdPersonAbility {
 public:
  int32_t m_ClimbableMask = Layers::Mask(Layers::ClimbableWall);
  float m_MaxDistanceToFindWall = 1.5f;
  float m_HorizontalOfssetFromWall = 0.32f;
  float m_NormalizedTimeToStop = 0.4f;  // where in its loop the climbing cycle may stop
  std::string m_ClimbUpState = "Climb Up.Brace Climb Up";
  glm::vec3 targetPosition{0.0f};
  glm::quat targetRotation{1, 0, 0, 0};
  float step = 0.0f;  // m/s of the entry glide
  ClimbJump* m_ClimbJump = nullptr;
  engine::Ref<engine::Collider> CurrentCollider;
  engine::Ref<engine::Transform> wallReference;

  // A freshly added wall climb: "Climb.Wall" moved by root motion with height, no turning by it.
  WallClimb();

  // The hands' height above the root: the capsule's height as built.
  glm::vec3 GrabPosition() const;
  // The wall search: true on a climbable wall; `lowerFound`/`upperFound` say which ray hit.
  bool FoundWall(engine::RaycastHit& lower, engine::RaycastHit& upper);
  void SetCharacterPosition(const engine::RaycastHit& lower, bool setToTarget);
  bool FreeAbove() const;
  void ResetCollider() { CurrentCollider = nullptr; }

  bool lowerFound = false;
  bool upperFound = false;

  void OnCreate() override;
  void OnDestroy() override;
  void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) override;
  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  void UpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // The wall is the hold; the phase says whether it was pulling over the top (bit 0).
  void RecordMove(MoveRecord& record) const override;
  void ForgetForRewind() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void AfterRewind(const RewoundMove& move) override;
  void OnEnable() override;
  void OnDisable() override;

  void Describe(engine::Fields& f) override;

 private:
  bool Gliding() const;
  void Subscribe();
  void Unsubscribe();

  // The entry glide: its own flag besides the character system's, and its time so far.
  bool m_Gliding = false;
  SequenceHold m_GlideHold;
  float m_GlideTime = 0.0f;
  // Presses seen by a frame, kept for the next physics step.
  bool m_JumpPressed = false;
  bool m_DropPressed = false;
  bool m_CreatedReference = false;
  ClimbJumpExitListener m_ClimbJumpExit;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
