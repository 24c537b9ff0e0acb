// The dodge roll, on a press of the roll button while the character stands on ground and the
// stick is deflected: the character turns to the stick, drops to a capsule m_CapsuleHeight tall
// and rolls forward at speedOnRolling (unless a wall is in the way) until the "Roll" state has
// played to its end. Leaving the ground ends it at once, so the fall takes over at an edge.
// The capsule stands up again when the roll ends.
#pragma once

#include "game/character/ThirdPersonAbility.h"

namespace Varnhal::ThirdPersonSystem {

class RollAbility : public ThirdPersonAbility {
 public:
  float speedOnRolling = 8.0f;   // m/s forward while rolling without root motion
  float m_CapsuleHeight = 1.0f;  // metres, while rolling

  // A freshly added ability: enter state "Roll", 0.1 s cross-fade, ends with its animation, no
  // root motion, entered on a press of Roll.
  RollAbility();

  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
