// The aiming stance: while a zoom is requested (ThirdPersonSystem::TryZoom) and the character
// stands on ground, it keeps facing the camera's heading and moves sideways and backwards through
// the "Strafe" blend (root motion over Horizontal and Vertical), its head turned toward the point
// the camera looks at. The head's look-at weight eases in and out over several IK passes, and
// keeps easing out after the stance ends. While there is no stick input the capsule wears the
// idle material.
#pragma once

#include "engine/core/Object.h"
#include "engine/physics/PhysicsMaterial.h"
#include "game/character/ThirdPersonAbility.h"

namespace engine {
class Transform;
}

namespace Varnhal::ThirdPersonSystem {

class Strafe : public ThirdPersonAbility {
 public:
  engine::PhysicsMaterial m_IdlePhysicMaterial;
  engine::Ref<engine::Transform> m_Camera;  // the main camera's, taken by Initialize
  float weight = 0.0f;                      // the head's look-at weight now
  bool LookForward = true;                  // the head looks along the camera while strafing

  // A freshly added ability: enter state "Strafe", 0.2 s cross-fade, root motion on, zoom
  // allowed, no button needed.
  Strafe();

  void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) override;
  bool TryEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;
  void OnAnimatorIK(int layer) override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
