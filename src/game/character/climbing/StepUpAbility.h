// Onto a low ledge while walking: grounded, a ledge in the low band ahead with room to stand on
// it, and the stick not pulled back. One root-motion animation lifts the body onto the top (the
// capsule is off meanwhile) and ends the ability.
#pragma once

#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class StepUpAbility : public ThirdPersonAbstractClimbing {
 public:
  // A freshly added step up: "Climb.Step Up", root motion with height, a narrow search band 0.15
  // to 0.6 m up and half a metre ahead, no launch prediction.
  StepUpAbility();

  bool TryEnterAbility() override;
  void OnEnterAbility() override;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
