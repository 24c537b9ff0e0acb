// The rewind lab's turntable: a kinematic platform turning about its up axis, slowed by slow
// motion like the game's moving hazards, and rewindable. A rewind hands rigid bodies back to
// physics when it ends; this one stays kinematic, since nothing but the spin moves it.
#pragma once

#include "engine/core/Object.h"
#include "game/timecontrol/TimeRewindable.h"

class LabSpinner : public TimeRewindable {
 public:
  float degreesPerSecond = 45.0f;

  void OnStateChanged(EControllerState newState) override;

  void Describe(engine::Fields& f) override;
  void OnPhysicsStep() override;
};
