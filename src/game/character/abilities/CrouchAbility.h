// The crouched walk: toggled by its button, and taken by itself under a low ceiling (one the
// crouched capsule fits under) unless the character crawls. The capsule drops to
// m_CapsuleHeight; the "Crouch" blend moves the character by root motion and it turns toward the
// stick as when walking. It stands up again on the next press or when it leaves the ground, but
// never into a ceiling: under one it stays crouched.
//
// The ceiling probe casts the capsule's sphere up from the ground point over the standing
// height against m_ObstacleMask. Finding a ceiling lower than the standing capsule, it notes
// whether the crouched capsule fits under it (IsHeightEnoughToCrouch); the note stays until a
// probe finds another ceiling.
#pragma once

#include <cstdint>

#include "game/character/ThirdPersonAbility.h"

namespace Varnhal::ThirdPersonSystem {

class CrouchAbility : public ThirdPersonAbility {
 public:
  // Layers 0, 14, 17, 18, 19 and 25: default, ground, every kind of ledge and walls.
  static constexpr int32_t kDefaultObstacleMask = 34488321;
  // How much narrower than the capsule the ceiling probes are (metres), as the ground check is.
  static constexpr float kWallSkin = 0.02f;

  int32_t m_ObstacleMask = kDefaultObstacleMask;  // what counts as a ceiling
  float m_CapsuleHeight = 1.0f;                   // metres, while crouched
  bool m_AutoCrouch = true;                       // crouch by itself under a low ceiling
  bool IsHeightEnoughToCrouch = true;

  // A freshly added ability: enter state "Crouch", 0.2 s cross-fade, root motion on, entered on
  // a press of its button.
  CrouchAbility();

  // Whether nothing is above the character within the standing height (updates
  // IsHeightEnoughToCrouch when something is).
  bool IsFreeAbove();

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem
