// The level's collectibles and what the player has found of them. A clear saves the ones taken in
// the attempt with those found before, under "COLLECTIBLES_" + the level's number (an int, a bit
// for each: 1 the first, 2 the second, 4 the third). A collectible found and lost to a game over
// before the finish is not counted: only a clear counts. The attempt outlives a revive, which
// reloads the level (what was taken stays taken), and starts afresh with a restart, a retry or
// another level. One per level, in the level kit; a scene that is no level saves nothing.
#pragma once

#include <string>

#include "engine/core/Component.h"

class CollectibleTracker : public engine::Component {
 public:
  static constexpr int kPerLevel = 3;
  static constexpr int kAllBits = (1 << kPerLevel) - 1;

  // The preference key of a level's found collectibles.
  static std::string Key(int level);
  // The bits saved for a level; a stored value beyond the three bits counts only those (a damaged
  // file never shows more than three found).
  static int Saved(int level);
  static int Count(int bits);

  // For the level being played (the active scene):
  static bool FoundInAClear(int number);
  static bool TakenInThisAttempt(int number);
  static int TakenBits();
  static void Take(int number);
  static void Untake(int number);

  // What the last clear of this level counted: the collectibles the level holds (a bit for each
  // number there and their count), the bits found so far (saved, this clear's included) and the
  // bits this clear found for the first time.
  struct Tally {
    int present = 0;
    int total = 0;
    int found = 0;
    int fresh = 0;
  };
  const Tally& tally() const { return tally_; }
  // The tally of the clear once the level is cleared; before, what a clear now would count.
  Tally CurrentTally() const;

  void OnCreate() override;
  void OnStart() override;

 private:
  void OnLevelCleared();

  int present_ = 0;
  bool cleared_ = false;
  Tally tally_;
};
