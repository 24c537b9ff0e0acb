// Up onto a waist-high ledge with room to stand on it: one root-motion animation carries the body
// onto the top (the capsule is off meanwhile) and ends the ability. On the ground it takes its
// button; in the air (a climb jump aimed at it, FromGroundToLower) it starts by itself.
#pragma once

#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class LowerClimbAbility : public ThirdPersonAbstractClimbing {
 public:
  // A freshly added lower climb: "Climb.Lower Climb", root motion with height, a search band 0.4
  // to 1.1 m up, taking part in predicted jumps.
  LowerClimbAbility();

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
