// A clear of a level made in code for the race's tests: `seconds` of clear time, a short straight
// run on the level's present file.
#pragma once

#include <memory>
#include <string>

#include "game/race/GhostRun.h"
#include "game/race/RaceRecords.h"

namespace testing_support {

inline std::shared_ptr<GhostRun> MadeClear(const std::string& level, double seconds, int samples = 50) {
  auto run = std::make_shared<GhostRun>();
  run->level = level;
  run->levelHash = RaceRecords::LevelHash(level);
  run->clearTime = seconds;
  run->stateNames = {"Grounded"};
  for (int i = 0; i < samples; ++i) {
    GhostSample s;
    s.time = i * 0.04;
    s.position = {0.0f, 0.0f, i * 0.05f};
    s.state = 0;
    run->samples.push_back(s);
  }
  return run;
}

}  // namespace testing_support
