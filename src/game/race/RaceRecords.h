// The player's best times and the ghosts of their best runs, kept in the data folder beside the
// preferences and under the same rules (PreferencesFiles): saved crash-safe, read keeping what is
// sound, never written by a second copy of the game on the same folder.
//
//   records.json         {"version": 1, "best": {"level_1": 23.416, "level_2": 41.2}}
//                        each level's best clean clear time, in seconds
//   ghosts/level_1.ghost the run of that best (GhostRun.h), checked against the level file
//
// Best times: a damaged entry (a name that is no level, a time that is not a number above 0) is
// dropped and logged with its key, the others kept, the file as it was kept as
// records.json.damaged; a file that is not best times at all is set aside under that name and the
// backup (records.json.bak) or nothing is used; a file that cannot be read is left alone and not
// saved over in that run.
//
// Ghosts: a file that is damaged or not a ghost of that level is not shown, said in one line, and
// the next clean clear of the level replaces it; a ghost of a run made on another version of the
// level file (its hash differs) is not shown either. The ghost shown is the best run of the
// level's present version: a clear faster than it, or any clear when there is none to show,
// becomes the ghost.
//
// Saving never holds up a frame: the files are written off the frame (SaveQueue) and what happened
// is taken and logged at a later frame (Poll). In memory the new best and ghost count at once.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

class GhostRun;

class RaceRecords {
 public:
  // The settings switch of the ghost: int 1 on, 0 off; on when absent.
  static inline const std::string GHOST_TOGGLE = "GHOST_TOGGLE";
  static bool GhostEnabled();

  // The best clean clear time of a level ("level_1"), if it has one.
  static std::optional<double> Best(const std::string& level);

  // The ghost to show in `level` when its file hashes to `levelHash`; null when there is none
  // worth showing (said once per file and run of the game).
  static std::shared_ptr<const GhostRun> Ghost(const std::string& level, uint64_t levelHash);

  struct Outcome {
    bool newBest = false;
    std::optional<double> previousBest;
    bool ghostReplaced = false;
  };
  // A clean clear of run->level in run->clearTime seconds: the time becomes the best if it beats
  // it, the run the ghost if it beats the ghost or there is none to show; both are saved.
  static Outcome Submit(std::shared_ptr<const GhostRun> run);

  // Takes what the saves under way have done and logs their failures; `wait` waits for all.
  static void Poll(bool wait);
  static bool Saving();  // a save is under way

  // The content hash of a level's file (GhostRun::Hash); 0 when it cannot be read.
  static uint64_t LevelHash(const std::string& level);
  static std::string RecordsPath();
  static std::string GhostPath(const std::string& level);

  // "MM:SS.cc", the minutes in total.
  static std::string FormatTime(double seconds);

  // Waits for the saves under way and forgets everything (a new data folder is read afresh).
  static void Reset();
  // For tests: saves wait for `gate` before they write (a slow disk).
  static void HoldSavesUntil(std::shared_future<void> gate);
};
