// A trigger volume that springs a trap placed elsewhere: the character ("Player") entering it
// calls Activate on the ITriggerBasedTrap of m_Trap. The character passing back over it while a
// rewind plays springs nothing (the trap's own samples say what it did); an entry under way at the
// moment a rewind ends on springs it as it did then (CharacterStays).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/timecontrol/CharacterStays.h"

class ActivateTrap : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> m_Trap;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDisable() override { stays_.Clear(); }

 private:
  void Spring();

  CharacterStays stays_;
};
