// The grounded default: standing, walking and running toward the camera-relative stick. The
// movement amounts pick a blend of the "Grounded" animations whose root motion moves the body;
// the character turns toward the stick. While there is no stick input the capsule wears the idle
// (high-friction) material so that the character does not slide when standing on a slope; the
// ability's own material is the moving (frictionless) one.
//
// Enters whenever the character is grounded (and no other ability holds control, or the active
// one is in its IgnoreAbilities); exits when it is not.
#pragma once

#include "engine/physics/PhysicsMaterial.h"
#include "game/character/ThirdPersonAbility.h"

namespace Varnhal::ThirdPersonSystem {

class FreeLocomotion : public ThirdPersonAbility {
 public:
  // The standing height the capsule takes on entry.
  static constexpr float kStandingHeight = 1.8f;

  engine::PhysicsMaterial m_IdlePhysicMaterial;

  // A freshly added ability: enter state "Grounded", 0.2 s cross-fades, root motion on, zoom
  // allowed, no button needed.
  FreeLocomotion();

  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
