// The crouched walk: toggled by its button, and taken by itself under a low ceiling (one the
// crouched capsule fits under) unless the character crawls. The capsule drops to
// m_CapsuleHeight; the "Crouch" blend moves the character by root motion and it turns toward the
// stick as when walking. It stands up again on the next press or when it leaves the ground, and a
// crouch it took by itself ends by itself once it is out from under the ceiling; but never into
// a ceiling: under one it stays crouched.
//
// Only what stays put is a ceiling to get down under: anything that moves by itself (a hammer or
// a crusher on its body, a mover, loose pieces; whatever the rewind records) passes by. Standing
// up, everything counts: the standing capsule must have room.
//
// The ceiling probe casts the capsule's sphere up from the ground point over the standing
// height against m_ObstacleMask. Finding a ceiling lower than the standing capsule, it notes
// whether the crouched capsule fits under it (IsHeightEnoughToCrouch); the note stays until a
// probe finds another ceiling.
#pragma once

#include <cstdint>

#include "game/character/ThirdPersonAbility.h"
#include "game/events/Layers.h"

namespace engine {
struct RaycastHit;
}

namespace Varnhal::ThirdPersonSystem {

class CrouchAbility : public ThirdPersonAbility {
 public:
  // Default, ground, every kind of ledge and walls.
  static constexpr int32_t kDefaultObstacleMask = Layers::CrouchCeilings;
  // How much narrower than the capsule the ceiling probes are (metres), as the ground check is.
  static constexpr float kWallSkin = 0.02f;

  int32_t m_ObstacleMask = kDefaultObstacleMask;  // what counts as a ceiling
  float m_CapsuleHeight = 1.0f;                   // metres, while crouched
  bool m_AutoCrouch = true;                       // crouch by itself under a low ceiling
  bool IsHeightEnoughToCrouch = true;

  // A freshly added ability: enter state "Crouch", 0.2 s cross-fade, root motion on, entered on
  // a press of its button.
  CrouchAbility();

  // Whether no ceiling is above the character within the standing height (updates
  // IsHeightEnoughToCrouch when there is one).
  bool IsFreeAbove();
  // Whether the standing capsule has room here: nothing of the ceilings' or the ground's layers,
  // moving things included.
  bool HasRoomToStand() const;

  // The nearest hit of a sphere cast straight up (triggers ignored). With `staysPut`, only
  // colliders that do not move by themselves count: none on a rigid body, none on a rewindable.
  static bool CastUp(const glm::vec3& origin, float radius, float reach, int32_t mask, bool staysPut,
                     engine::RaycastHit& hit);
  // Whether the standing capsule of `system` fits at its ground point: nothing of `mask` within
  // the standing height above it.
  static bool RoomToStand(const ThirdPersonSystem& system, int32_t mask);

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;

  void Describe(engine::Fields& f) override;

 private:
  bool m_TookItself = false;  // entered under a ceiling by itself, not on the button
};

}  // namespace Varnhal::ThirdPersonSystem
