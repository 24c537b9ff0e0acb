// The notice of a newly unlocked ability (time rewind after level 1, double jump after level 3),
// opened over the level-cleared screen; its one button goes on to the next level.
#pragma once

#include "engine/core/Component.h"

class UnlockAbilityDialog : public engine::Component {
 public:
  void OnContinueButton();

  void Describe(engine::Fields& f) override;
};
