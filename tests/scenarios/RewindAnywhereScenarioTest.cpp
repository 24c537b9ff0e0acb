// Rewinding anywhere: each gym's scripted runs and every level's recorded clearing run, rewound at
// moments a seeded generator picks over the whole run, for several lengths, and let go. At every
// moment the character is in a state that can be (never inside a wall, never holding on to
// nothing, never climbing onto nothing), and replaying the original input from where the rewind
// reached follows the original path within 0.1 m for two seconds, every hazard going on as it did,
// at 95 % of the moments at least. Each scene prints its figure.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include "support/LevelRuns.h"
#include "support/RewindAnywhere.h"

namespace {

using testing_support::RewindAnywhereFigures;
using testing_support::RewindRun;

// Under the sanitizers play is some ten times slower: a moment of each run still takes the
// restore through every move, and a level plays only its first stretch.
#if defined(RETRO_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

testing_support::RewindAnywhereSettings Settings() {
  testing_support::RewindAnywhereSettings settings;
  if (kSanitized) {
    settings.passes = 1;
    settings.moments = 1;
  }
  return settings;
}

// Plays every run of a scene's table and holds the scene to the figures.
void ExpectRewindsPutTheSceneBack(const std::string& scene, const std::vector<RewindRun>& table,
                                  const std::vector<testing_support::Probe>& probes = {},
                                  const testing_support::RewindAnywhereSettings& settings = Settings()) {
  RewindAnywhereFigures all;
  for (const RewindRun& run : table) all.Add(testing_support::RewindAnywhere(run, settings, probes));
  std::cout << "[ rewind   ] " << all.Figure(scene) << std::endl;
  for (const std::string& s : all.offPath) std::cout << "             " << s << std::endl;
  EXPECT_GT(all.tried, 0);
  for (const std::string& s : all.unfair) ADD_FAILURE() << s;
  for (const std::string& s : all.broken) ADD_FAILURE() << s;
  EXPECT_GE(all.MatchedShare(), 0.95) << all.Figure(scene);
}

// Places the character at a station of a gym, facing `yaw` degrees about up (0: +z).
std::function<void(testing_support::LevelWorld&)> At(const glm::vec3& position, float yaw = 0.0f) {
  return [=](testing_support::LevelWorld& world) {
    if (engine::SceneObject* player = world.scene().FindWithTag("Player"))
      player->transform().SetPositionAndRotation(position, engine::math::AngleAxis(yaw, engine::math::kUp));
  };
}

TEST(RewindAnywhere, ClimbingGym) {
  const std::string gym = "climbing_gym";
  ExpectRewindsPutTheSceneBack(
      gym, {
               {"grab and climb", gym, "gym_grab_and_climb.json"},
               {"low ledge", gym, "gym_ledge_heights.json", 0, At({-8.5f, 0, 3.4f})},
               {"fast shimmy and drop", gym, "gym_fast_shimmy.json", 0, At({14.5f, 0, 0.5f})},
               {"hops along the ledges", gym, "gym_hop_ledges.json", 0, At({24.5f, 0, 0.5f})},
               {"hop up the stacked ledges", gym, "gym_stacked_hop_up.json", 0, At({-23.0f, 0, 0.5f})},
               {"free hang, drop and climb", gym, "gym_overhang.json", 0, At({-31.0f, 0, 0.5f})},
               {"look back and leap", gym, "gym_look_back.json", 0, At({0.0f, 0, 0.5f})},
               {"climb jump over the pit", gym, "gym_climb_jump_pit.json", 0, At({42.5f, 0, 0.0f}, 90.0f)},
           });
}

TEST(RewindAnywhere, ClimbMovesGym) {
  const std::string gym = "climb_moves_gym";
  ExpectRewindsPutTheSceneBack(
      gym, {
               {"vault", gym, "gym_vault.json", 0, At({0.0f, 0, 1.5f})},
               {"step up", gym, "gym_step_up.json", 0, At({10.0f, 0, 1.5f})},
               {"lower climb", gym, "gym_lower_climb.json", 0, At({20.0f, 0, 2.3f})},
               {"drop to the ledge below", gym, "gym_drop_to_ledge.json", 0, At({29.0f, 3.0f, 3.45f}, 200.0f)},
               {"ladder up and off", gym, "gym_ladder.json", 0, At({35.0f, 0, 2.0f})},
               {"ladder hop", gym, "gym_ladder_hop.json", 0, At({35.0f, 0, 2.0f})},
               {"wall climb and pull over", gym, "gym_wall_climb.json", 0, At({46.0f, 0, 1.5f})},
               {"wall climb hop and let go", gym, "gym_wall_climb_hop.json", 0, At({46.0f, 0, 1.5f})},
           });
}

TEST(RewindAnywhere, ClimbTurnsGym) {
  const std::string gym = "climb_turns_gym";
  ExpectRewindsPutTheSceneBack(gym, {
                                        {"outside corner", gym, "gym_corner_turns.json", 0, At({8.0f, 0, 1.0f})},
                                        {"inside corner", gym, "gym_corner_in.json", 0, At({-10.0f, 0, 1.0f})},
                                        {"posture switch", gym, "gym_posture_switch.json", 0, At({17.5f, 0, 1.0f})},
                                        {"wall run", gym, "gym_wall_run.json", 0, At({27.0f, 0, 4.35f})},
                                        {"hop into a wall run", gym, "gym_wall_run_hop.json", 0, At({41.5f, 0, 1.0f})},
                                    });
}

TEST(RewindAnywhere, MovesGym) {
  const std::string gym = "moves_gym";
  ExpectRewindsPutTheSceneBack(gym, {
                                        {"roll", gym, "gym_roll.json"},
                                        {"strafe", gym, "gym_strafe.json"},
                                        {"crouch", gym, "gym_crouch.json"},
                                        {"crawl", gym, "gym_crawl.json"},
                                        {"slide", gym, "gym_slide.json"},
                                        {"ladder", gym, "gym_ladder.json", 0, At({8.0f, 30.0f, 24.0f})},
                                    });
}

// The hazard lab's walk past every hazard (with a rewind of its own in the middle): the hazards'
// phases and places, the shots out, the broken copies and the clock go on as they did, and the
// character's path with them.
TEST(RewindAnywhere, HazardLab) {
  ExpectRewindsPutTheSceneBack("hazard_lab", {{"walk", "hazard_lab", "hazard_lab_walk.json", 0, {}, 36.0}});
}

class LevelRewindAnywhere : public ::testing::TestWithParam<testing_support::ClearingRun> {};

TEST_P(LevelRewindAnywhere, TheClearingRun) {
  const testing_support::ClearingRun& level = GetParam();
  // The whole figure: the character's path and every hazard of the level (thrashers, shooters,
  // shuttles, broken copies) as they were.
  ExpectRewindsPutTheSceneBack(
      level.level,
      {{"clearing run", level.level, level.level + "_clear.json", level.index, {}, kSanitized ? 15.0 : 0.0}});
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRewindAnywhere, ::testing::ValuesIn(testing_support::ClearingRuns()),
                         [](const auto& info) { return info.param.level; });

}  // namespace
