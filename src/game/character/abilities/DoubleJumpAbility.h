// The second jump in mid-air: a press of the jump button during a jump that has lasted more than
// waitTimeToEnter seconds, once per jump, and only once the player has unlocked it (the
// preference "DOUBLE_JUMP_ENABLED" is 1). It gives the character verticalJumpForce upward and
// horizontalJumpForce along the stick, keeps it moving forward (scaled by the stick) unless a
// wall is in the way, and starts its two effects: the first placed ahead of the character.
// The character system lets it in only while the jump is in its IgnoreAbilities.
//
// The second jump is armed after more than waitTimeToEnter seconds of an uninterrupted jump (or
// wall run), and disarmed as soon as anything else takes over, the double jump included.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/character/ThirdPersonAbility.h"

namespace engine {
class ParticleSystem;
}

namespace Varnhal::ThirdPersonSystem {

class DoubleJumpAbility : public ThirdPersonAbility {
 public:
  float verticalJumpForce = 0.0f;    // m/s upward
  float horizontalJumpForce = 0.0f;  // m/s along the stick
  float waitTimeToEnter = 1.0f;      // seconds of jumping before a second jump is allowed
  float elapsedTime = 0.0f;
  bool canDoubleJump = false;
  // Two effects: the first is moved ahead of the character; both start with the jump.
  std::vector<engine::Ref<engine::ParticleSystem>> effects;

  // A freshly added ability: enter state "Air.DoubleJump", 0.1 s cross-fade, ends with its
  // animation, no root motion, entered on a press of Jump.
  DoubleJumpAbility();

  void OnFrame() override;
  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // Armed again as it was at the moment the rewind reached: as long into the jump (or wall run).
  void AfterRewind(const RewoundMove& move) override;

  // Stops both effects emitting (for designer wiring).
  void StopEmissions();

  void Describe(engine::Fields& f) override;

 private:
  void StartEffects();
  // The length of the stick input, at most 1 (a diagonal of two keys is not faster).
  float MoveAmount() const;
};

}  // namespace Varnhal::ThirdPersonSystem
