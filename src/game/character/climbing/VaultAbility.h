// Over a thin obstacle at chest height: a ledge whose far side lies within m_MaxVaultThickness
// behind its face is vaulted by one root-motion animation that carries the body over it (the
// capsule is off meanwhile) and ends the ability. On the ground it takes its button; in the air
// it starts by itself when it meets such an obstacle.
#pragma once

#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class VaultAbility : public ThirdPersonAbstractClimbing {
 public:
  float m_MaxVaultThickness = 0.3f;  // metres behind the face

  // A freshly added vault: "Climb.Vault", no vertical root motion and half the rise of the clip,
  // a search band 0.35 to 1.3 m up and 2 m ahead, no launch prediction.
  VaultAbility();

  // Whether the obstacle of frontHit ends within the vault thickness behind its face.
  bool IsVault() const;

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
