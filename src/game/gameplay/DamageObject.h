// A trigger volume that deals a fixed amount of Health damage: whatever enters it (except what is
// tagged "Enemy") is announced as hit on the "Damage" event, and every Health keeps the hits
// addressed to its own objects.
#pragma once

#include "engine/core/Component.h"

namespace Varnhal::ThirdPersonSystem {

class DamageObject : public engine::Component {
 public:
  float m_DamageAmount = 10.0f;

  void Describe(engine::Fields& f) override;
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace Varnhal::ThirdPersonSystem
