// A trigger volume that springs a trap placed elsewhere: the character ("Player") entering it
// calls Activate on the ITriggerBasedTrap of m_Trap.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class ActivateTrap : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> m_Trap;

  void Describe(engine::Fields& f) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
