// The shipped levels and their recorded clearing runs (tests/scenarios/level_N_clear.json), and a
// run played from the first frame to the result screen with what the levels before it unlock.
#pragma once

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"
#include "game/flow/EGameState.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelWorld.h"

namespace testing_support {

// The levels the game ships, level_1 to level_8 under assets/scenes. The list is fixed rather than
// read from the folder: a level file that has gone missing must fail the tests that play it, not
// drop out of them.
inline constexpr int kShippedLevels = 8;
inline std::vector<std::string> LevelScenes() {
  std::vector<std::string> names;
  for (int i = 1; i <= kShippedLevels; ++i) names.push_back("level_" + std::to_string(i));
  return names;
}

inline std::string ClearingRunScript(const std::string& level) {
  return std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + level + "_clear.json";
}

struct ClearingRun {
  std::string level;
  int index;
};
inline void PrintTo(const ClearingRun& run, std::ostream* os) { *os << run.level; }

// The levels with a recorded clearing run.
// Every shipped level has its recorded run; a missing script fails that level's run.
inline std::vector<ClearingRun> ClearingRuns() {
  std::vector<ClearingRun> runs;
  for (int i = 1; i <= kShippedLevels; ++i) runs.push_back({"level_" + std::to_string(i), i});
  return runs;
}

// The preferences a player has on reaching level `index`: the rewind after level 1, the double
// jump after level 3, and the camera left where the player turns it.
inline void PrepareForLevel(int index) {
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  if (index >= 2) engine::Preferences::SetInt("TIME_REWIND_ENABLED", 1);
  if (index >= 4) engine::Preferences::SetInt("DOUBLE_JUMP_ENABLED", 1);
  Globals::currentLevelIndex = index;
}

struct RunOutcome {
  bool cleared = false;
  bool died = false;
  float timeLeft = 0;
  std::string where;  // where the player stood at the end
};

// Steps the loaded level until it is cleared or three minutes have passed.
inline RunOutcome PlayToTheEnd(LevelWorld& world) {
  RunOutcome out;
  CountdownTimer* clock = world.scene().FindObjectOfType<CountdownTimer>();
  for (int i = 0; i < 60 * 180 && !out.cleared; ++i) {
    world.Step();
    out.died |= world.state() == EGameState::DEAD || world.state() == EGameState::GAME_OVER;
    out.cleared = world.state() == EGameState::LEVEL_CLEARED;
    if (clock) out.timeLeft = clock->m_RemainingTime;
  }
  if (engine::SceneObject* player = world.scene().FindWithTag("Player")) {
    const glm::vec3 p = player->transform().position();
    out.where = std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
  }
  return out;
}

}  // namespace testing_support
