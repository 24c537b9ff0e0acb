// What each shipped level must prove beside its recorded clearing run, as files its designer
// adds under tests/scenarios/:
//   level_N_collect.json       a run that takes the level's three collectibles and clears it;
//   level_N_shortcut_*.json    tries of shortcuts (a double jump over what is meant to be
//                              climbed, a walk through a laser...) that must not clear it sooner
//                              than the clearing run, or at all;
//   level_N_route.json         {"moves": [...]}: the abilities the level asks for, each of which
//                              the clearing run uses (their geometry is on the way).
// The clearing run also has to forgive: replayed with every action moved by up to 0.1 s either
// way (ShiftedScript), it still clears.
//
// A level built before the level kit's standard waits in LevelsAwaitingRebuild(); its rebuild
// takes it off, and from then on it is held to all of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/InputScript.h"

namespace testing_support {

// Levels not yet rebuilt to the kit's standard (three collectibles, the forgiving clearing run,
// shortcut tries, the moves of the route): remove a level from here when it is rebuilt.
inline const std::set<std::string>& LevelsAwaitingRebuild() {
  static const std::set<std::string> levels = {"level_2", "level_3", "level_4", "level_5",
                                               "level_6", "level_7", "level_8"};
  return levels;
}
inline bool AwaitsRebuild(const std::string& level) { return LevelsAwaitingRebuild().count(level) > 0; }

inline std::string ScenarioFile(const std::string& name) {
  return std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + name;
}
inline std::string CollectingRunScript(const std::string& level) { return ScenarioFile(level + "_collect.json"); }
inline std::string RouteFile(const std::string& level) { return ScenarioFile(level + "_route.json"); }

// The shortcut tries of a level, by file name.
inline std::vector<std::string> ShortcutTries(const std::string& level) {
  std::vector<std::string> tries;
  const std::string prefix = level + "_shortcut_";
  for (const auto& e : std::filesystem::directory_iterator(ScenarioFile(""))) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".json" && name.rfind(prefix, 0) == 0) tries.push_back(name);
  }
  std::sort(tries.begin(), tries.end());
  return tries;
}

// The seeds a clearing run of `seconds` is replayed with: as many as fit in six minutes of game
// time, three at least and six at most, so a longer level costs no more than a short one.
inline int ForgivenessSeeds(double seconds) {
  return std::clamp(static_cast<int>(360.0 / std::max(seconds, 1.0)), 3, 6);
}

// The sanitizer build is there for memory faults, not timing: it leaves the replays of the
// forgiveness and shortcut tests (minutes of game time under the sanitizers) to the release
// build, and plays each level's runs once in the clearing and collecting tests.
#ifdef RETRO_SANITIZED
inline constexpr bool kTimingProofs = false;
#else
inline constexpr bool kTimingProofs = true;
#endif

// splitmix64: the same shifts on every machine and standard library.
inline uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The script with every action moved by a shift drawn in [-maxShift, maxShift] seconds, kept in
// the recorded order: never before the action before it, and a frame after it when it came
// later (a press and its release stay a frame apart at least). Stamped in seconds.
inline std::string ShiftedScript(const engine::InputScript& script, uint64_t seed, double frameDt,
                                 double maxShift = 0.1) {
  uint64_t state = seed;
  std::string text = "[";
  double previous = -1.0, previousRecorded = -1.0;
  for (engine::InputAction a : script.actions()) {
    const double recorded = a.atTime ? a.time : static_cast<double>(a.frame) * frameDt;
    const double unit = static_cast<double>(NextRandom(state) >> 11) / 9007199254740992.0;  // [0, 1)
    double t = std::max(frameDt, recorded + (2.0 * unit - 1.0) * maxShift);
    if (previous >= 0) t = std::max(t, recorded > previousRecorded ? previous + frameDt : previous);
    previous = t;
    previousRecorded = recorded;
    a.atTime = true;
    a.time = t;
    text += (text.size() > 1 ? ",\n" : "\n") + engine::InputScript::ToJson(a);
  }
  return text + "\n]";
}

}  // namespace testing_support
