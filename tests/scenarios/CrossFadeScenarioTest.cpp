// Cross-fades without pops: the gyms' scripted runs played headless, with every bone of the figure
// as the renderer draws it measured at each fade between the character's states. A bone's velocity
// changes by at most 5 cm a frame across a fade, except into the states listed below, which still
// pop (a clip that starts far faster than the pose it leaves, a foot or hand let go of at once) and
// are held where they are until they are mended.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"
#include "support/FigureMeter.h"
#include "support/LevelWorld.h"

namespace cross_fade_scenario {
namespace {

// Under the sanitizers play is some ten times slower: only the first runs of the table are played.
#if defined(RETRO_SANITIZED)
constexpr size_t kRuns = 4;
#else
constexpr size_t kRuns = 1000;
#endif

struct GymRun {
  const char* scene;
  const char* script;
  glm::vec3 start{0.0f};  // where the character starts, for a station the script does not walk to
  float yaw = 0;
  bool placed = false;
};

GymRun At(const char* scene, const char* script, const glm::vec3& start, float yaw = 0) {
  return {scene, script, start, yaw, true};
}

void Play(const GymRun& run, testing_support::FigureMeter& meter) {
  testing_support::LevelWorld world;
  engine::Preferences::SetInt("CAMERA_RECENTER", 0);
  const engine::InputScript script = engine::InputScript::Load(
      std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + run.script, engine::Input::map());
  world.input->Play(script);
  world.Load(run.scene);
  if (run.placed)
    if (engine::SceneObject* player = world.scene().FindWithTag("Player"))
      player->transform().SetPositionAndRotation(run.start, engine::math::AngleAxis(run.yaw, engine::math::kUp));
  meter.Attach(world.scene(), run.script);
  const double last = script.actions().empty() ? 0.0 : script.actions().back().time;
  for (int frame = 0, frames = static_cast<int>((last + 1.5) * 60); frame < frames; ++frame) {
    world.Step();
    meter.Sample();
  }
  engine::Preferences::DeleteKey("CAMERA_RECENTER");
}

TEST(CrossFadeScenario, NoBoneJumpsMoreThanFiveCentimetresAtAFadeIntoAStateThatNoLongerPops) {
  const GymRun runs[] = {
      {"moves_gym", "gym_roll.json"},
      {"moves_gym", "gym_strafe.json"},
      {"moves_gym", "gym_crouch.json"},
      {"moves_gym", "gym_crawl.json"},
      {"moves_gym", "gym_slide.json"},
      {"climbing_gym", "gym_grab_and_climb.json"},
      At("climbing_gym", "gym_ledge_heights.json", {-8.5f, 0, 3.4f}),
      At("climbing_gym", "gym_hop_ledges.json", {24.5f, 0, 0.5f}),
      At("climbing_gym", "gym_overhang.json", {-31.0f, 0, 0.5f}),
      At("climbing_gym", "gym_climb_jump_pit.json", {42.5f, 0, 0.0f}, 90.0f),
      At("climb_moves_gym", "gym_vault.json", {0.0f, 0, 1.5f}),
      At("climb_moves_gym", "gym_step_up.json", {10.0f, 0, 1.5f}),
      At("climb_moves_gym", "gym_lower_climb.json", {20.0f, 0, 2.3f}),
      At("climb_moves_gym", "gym_ladder.json", {35.0f, 0, 2.0f}),
      At("climb_moves_gym", "gym_wall_climb.json", {46.0f, 0, 1.5f}),
      At("climb_turns_gym", "gym_wall_run.json", {27.0f, 0, 4.35f}),
      At("climb_turns_gym", "gym_posture_switch.json", {17.5f, 0, 1.0f}),
  };
  // Metres, each state's worst now, rounded up.
  const std::map<std::string, float> stillPopping = {
      {"Crouch", 0.10f}, {"Falling", 0.50f},      {"Grounded", 0.11f},    {"Hop Air", 0.06f},       {"Hop End", 0.10f},
      {"Jump", 0.16f},   {"Jump To Hang", 0.27f}, {"JumpInPlace", 0.35f}, {"Lower Climb", 0.06f},   {"Roll", 0.26f},
      {"Slide", 0.07f},  {"Vault", 0.12f},        {"Wall", 0.13f},        {"Wall Run Left", 0.16f},
  };
  testing_support::FigureMeter meter;
  for (size_t i = 0; i < std::size(runs) && i < kRuns; ++i) Play(runs[i], meter);
  std::cout << meter.Report();
  EXPECT_GE(meter.Worst().fades, kRuns < std::size(runs) ? 10 : 60) << meter.Report();
  for (const auto& [state, figures] : meter.perFade()) {
    const auto known = stillPopping.find(state);
    EXPECT_LE(figures.jump, known == stillPopping.end() ? 0.05f : known->second) << figures.jumpAt;
  }
}

}  // namespace
}  // namespace cross_fade_scenario
