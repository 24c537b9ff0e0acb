// Rewinding anywhere: each gym's scripted runs and every level's recorded clearing run, rewound at
// moments a seeded generator picks over the whole run, for several lengths, and let go. At every
// moment the character is in a state that can be (never inside a wall, never holding on to
// nothing, never climbing onto nothing), and replaying the original input from where the rewind
// reached follows the original path within 0.1 m for two seconds at 95 % of the moments at least.
// Each scene prints its figure.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "support/LevelRuns.h"
#include "support/RewindAnywhere.h"

namespace {

using testing_support::RewindAnywhereFigures;
using testing_support::RewindRun;

// Plays every run of a scene's table and holds the scene to the figures.
void ExpectRewindsPutTheSceneBack(const std::string& scene, const std::vector<RewindRun>& table,
                                  const testing_support::RewindAnywhereSettings& settings = {}) {
  RewindAnywhereFigures all;
  for (const RewindRun& run : table) all.Add(testing_support::RewindAnywhere(run, settings));
  std::cout << "[ rewind   ] " << all.Figure(scene) << std::endl;
  for (const std::string& s : all.offPath) std::cout << "             " << s << std::endl;
  EXPECT_GT(all.tried, 0);
  for (const std::string& s : all.unfair) ADD_FAILURE() << s;
  for (const std::string& s : all.broken) ADD_FAILURE() << s;
  EXPECT_GE(all.MatchedShare(), 0.95) << all.Figure(scene);
}

TEST(RewindAnywhere, ClimbingGym) {
  ExpectRewindsPutTheSceneBack("climbing_gym", {
                                                   {"grab and climb", "climbing_gym", "gym_grab_and_climb.json"},
                                               });
}

class LevelRewindAnywhere : public ::testing::TestWithParam<testing_support::ClearingRun> {};

TEST_P(LevelRewindAnywhere, TheClearingRun) {
  const testing_support::ClearingRun& level = GetParam();
  ExpectRewindsPutTheSceneBack(level.level, {{"clearing run", level.level, level.level + "_clear.json", level.index}});
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRewindAnywhere, ::testing::ValuesIn(testing_support::ClearingRuns()),
                         [](const auto& info) { return info.param.level; });

}  // namespace
