// The broken copy of a ledge: its pieces (rewindable bodies below it) fall, and destructionTime
// seconds later it asks the rewind controller to destroy it, pieces and all, once no rewind can
// reach back to it. A rewind back to before its creation destroys it at once (it is a RUN_TIME
// object), and the ledge comes back from its own samples.
//
// Its detail is the time it has waited and how long ago it asked to go: a rewind that ends while
// the pieces lie about leaves them for as long as they were left then, whether it had asked or not.
#pragma once

#include "game/timecontrol/TimeRewindable.h"

class Breakable : public TimeRewindable {
 public:
  float destructionTime = 3.0f;  // seconds
  float counter = 0.0f;

  int GetState() override { return 0; }
  void RestoreState(int state) override;
  void PreDestructionProc() override;
  bool RecordsDetail() const override { return true; }
  void GetDetail(RewindDetail& detail) override;
  void ResumeFrom(const RewindMoment& moment) override;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void AskToGo();
};
