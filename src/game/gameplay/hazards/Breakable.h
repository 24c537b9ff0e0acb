// The broken copy of a ledge: its pieces (rewindable bodies below it) fall, and destructionTime
// seconds later it asks the rewind controller to destroy it, pieces and all, once no rewind can
// reach back to it. Every rewind restarts that wait; a rewind back to its creation destroys it
// at once (it is a RUN_TIME object), and the ledge comes back from its own samples.
#pragma once

#include "game/timecontrol/TimeRewindable.h"

class Breakable : public TimeRewindable {
 public:
  float destructionTime = 3.0f;  // seconds
  float counter = 0.0f;

  int GetState() override { return 0; }
  void RestoreState(int state) override;
  void PreDestructionProc() override;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
