// The race against the player's past self in a level: the level's own clock of play, the run it
// records, what becomes of that run at the finish, and the ghost of the best run it moves.
//
// The clock of play counts the seconds a level has been played: from the first RUNNING on, while
// the game runs (not in the camera tour, a dialog or a pause), on the physics clock whose moments
// the poses belong to. A rewind turns it back with the world: while the rewind plays, the clock
// reads the moment the rewind's cursor shows, and when the rewind ends play goes on from there, so
// the recorded run forgets what the rewind undid and the ghost goes back with everything else.
//
// The run: the character's place, turn and animation, measured at every moment of play and kept
// at least every m_SampleInterval and never less often than the level's rewind timeline records,
// and wherever a line between kept moments would stray more than a centimetre from the path (a
// landing, a jump).
// A clean clear (the level played from its start, without a revive) is handed to RaceRecords with
// the clear time the level-cleared screen shows (LevelCleared::shownClearTime), which keeps it if
// it is a new best; the medal and the outcome are kept for the race card (result()). A revived
// attempt carries the clock over the reload, so the ghost goes on where it was, but its clear is
// not timed.
//
// Only a level (level_N) races; in any other scene the controller does nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/flow/EGameState.h"
#include "game/race/GhostRun.h"
#include "game/race/LevelMedals.h"

namespace Varnhal::ThirdPersonSystem {
class ThirdPersonSystem;
}
class GhostRunner;
class TimeRewindController;

class RaceController : public engine::Component {
 public:
  engine::Ref<Varnhal::ThirdPersonSystem::ThirdPersonSystem> m_Character;
  engine::Ref<TimeRewindController> m_RewindController;
  engine::Ref<GhostRunner> m_Ghost;
  float m_SampleInterval = 0.04f;  // seconds of play between samples of the run

  // What the finish made of the run, for the level-cleared screen.
  struct Result {
    double time = 0.0;   // the clear time
    bool clean = false;  // timed: from the level's start, without a revive
    bool newBest = false;
    std::optional<double> previousBest;
    std::optional<double> best;  // after this clear
    std::optional<LevelMedals::Marks> marks;
    EMedal medal = EMedal::NONE;  // won by this clear
  };
  const std::optional<Result>& result() const { return result_; }

  // Seconds of play now.
  double playTime() const { return playTime_; }
  bool racing() const { return !level_.empty(); }
  const GhostRun* recording() const { return run_.get(); }
  // The run the ghost shows (null: none).
  const std::shared_ptr<const GhostRun>& ghostRun() const { return ghostRun_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  // A stretch of play: from physics time `fixed` on, the clock reads `play` plus the time since.
  struct Stretch {
    double fixed;
    double play;
  };
  void OnState(EGameState state);
  void OnRewindEnded();
  double PlayTimeAt(double fixedTime) const;
  // Measures the character now and keeps what the run needs of it (Keep).
  void Sample();
  void Keep(const GhostSample& next);
  void Flush();
  void Finish();
  void Report(double clearTime);

  std::string level_;  // "level_N" while racing
  uint64_t levelHash_ = 0;
  std::shared_ptr<GhostRun> run_;
  std::shared_ptr<const GhostRun> ghostRun_;
  std::vector<int> parameterIndices_;  // the animator parameters a sample keeps, by graph index
  std::vector<Stretch> stretches_;
  std::optional<GhostSample> pending_;  // the moment measured last, kept or not when the next comes
  std::vector<GhostSample> between_;    // moments left out since the last kept one
  double lastMeasured_ = -1.0;
  double playTime_ = 0.0;
  bool running_ = false;
  bool started_ = false;
  bool clean_ = true;
  bool finished_ = false;
  std::optional<Result> result_;
};
