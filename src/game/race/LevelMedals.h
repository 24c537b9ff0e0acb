// The medals of a level: three time marks its designer chose, in the level file, as a LevelMedals
// component on a top-level object of it:
//
//   {"name": "Medals", "components": [{"type": "LevelMedals", "gold": 24, "silver": 30, "bronze": 45}]}
//
// A clean clear (a run from the level's start without a revive) within `bronze` seconds wins
// bronze, within `silver` silver and within `gold` gold; the marks are seconds of clear time with
// gold <= silver <= bronze, all above 0. The bronze mark is the designer's "cleared it": set
// generously, it is what any clear that did not dawdle earns. Every level has its marks (the
// levels' structure check asks for them).
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"

enum class EMedal : int { NONE = 0, BRONZE = 1, SILVER = 2, GOLD = 3 };

class LevelMedals : public engine::Component {
 public:
  float gold = 0.0f;
  float silver = 0.0f;
  float bronze = 0.0f;

  struct Marks {
    float gold = 0.0f, silver = 0.0f, bronze = 0.0f;
    // The medal a clear time wins.
    EMedal MedalFor(double seconds) const;
    // The mark of a medal (0 for none).
    float MarkOf(EMedal medal) const;
  };
  Marks marks() const { return {gold, silver, bronze}; }

  // "GOLD", "SILVER", "BRONZE", "" for none.
  static const char* Name(EMedal medal);
  // The medal above `medal` (none above gold).
  static EMedal Next(EMedal medal);

  // The marks in a level's file, read without building the level (for the level selection);
  // nothing, with one line naming the file and the field in `error`, when it has none or they are
  // not sound.
  static std::optional<Marks> ReadFromLevelFile(const std::string& sceneName, std::string* error);

  void Describe(engine::Fields& f) override;
};
