// The level's statistics in Globals (clear time, damages, rewinds used, time saved): zeroed when
// a level loads, so each level, and each revive, counts from its own start; the rewind
// controller's limit on rewinds therefore holds per level. The clear time runs in game time from
// the first RUNNING on (a pause adds nothing) until the result screen reads it.
#pragma once

#include "engine/core/Component.h"

class PlayerStats : public engine::Component {
 public:
  bool isGameRunning = false;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;
};
