// The broken copy of a ledge: its pieces (rewindable bodies below it) fall and lie about; after
// destructionTime it is due to go, and it goes (takes itself and its pieces out of play) once a
// rewind could no longer reach back to it lying there, a rewind window later, as the player sees
// it go. The rewind controller destroys it once no rewind can reach back to before it went. A
// rewind back to before its creation destroys it at once (it is a RUN_TIME object), and the ledge
// comes back from its own samples.
//
// Its rewind state is whether it has gone (kGone) or lies about (0): a rewind to a moment it lay
// about brings it back, even once it had gone. Its detail is the time it has lain and how long ago
// it went: a rewind that ends while the pieces lie about leaves them for as long as they were left
// then, and one that ends after they went has them go for good when they would have.
#pragma once

#include "game/timecontrol/TimeRewindable.h"

class Breakable : public TimeRewindable {
 public:
  float destructionTime = 3.0f;  // seconds
  float counter = 0.0f;

  // The rewind state of a copy that has gone.
  static constexpr int kGone = 1;

  int GetState() override { return isMarkedToDestroy ? kGone : 0; }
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
  // Seconds it lies about before it goes.
  float LyingTime() const;
  // Shows or hides the copy and its pieces, wherever a rewind has put them.
  void Show(bool on);
};
