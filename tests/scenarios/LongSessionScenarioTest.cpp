// A level played late in a long session plays as it does at the start: the clocks grow for the
// whole process, and a scene started after 10^6 s (about 11.5 days) of game time must see the same
// steps, durations and time stamps as one started at 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"

namespace {

struct Played {
  std::vector<glm::vec3> path;  // the character, once a frame
  std::vector<std::string> events;
  float clockLeft = 0;
};

// The first 10 s of level 1's clearing run (the tour skipped, the jumps over the jetty's gaps,
// the climb up the harbour wall) in a session that has already run for `sessionSeconds`.
Played PlayLevelOne(double sessionSeconds) {
  testing_support::LevelWorld world;
  engine::Time::State& t = engine::Time::state();
  t.time = t.fixedTime = t.unscaledTime = t.realtime = sessionSeconds;
  testing_support::PrepareForLevel(1);
  // Counted in frames, which the session's length does not change, so that both runs get the
  // same input on the same frames.
  world.input->Play(engine::InputScript::Load(testing_support::ClearingRunScript("level_1"), engine::Input::map()),
                    world.frameDt);
  world.Load("level_1", false);
  Played out;
  engine::Transform& player = world.scene().FindWithTag("Player")->transform();
  for (int frame = 0; frame < 10 * 60; ++frame) {
    world.Step();
    out.path.push_back(player.position());
  }
  out.events = world.events;
  out.clockLeft = world.scene().FindObjectOfType<CountdownTimer>()->m_RemainingTime;
  return out;
}

TEST(LongSessionScenarioTest, ALevelStartedAfterAMillionSecondsOfPlayPlaysAsAtTheStart) {
  const Played fresh = PlayLevelOne(0.0);
  const Played late = PlayLevelOne(1e6);
  ASSERT_EQ(late.path.size(), fresh.path.size());
  EXPECT_GT(fresh.path.back().z - fresh.path.front().z, 10.0f) << "the run went somewhere";
  float worst = 0;
  size_t worstFrame = 0;
  for (size_t i = 0; i < fresh.path.size(); ++i) {
    const float d = glm::length(late.path[i] - fresh.path[i]);
    if (d > worst) worst = d, worstFrame = i;
  }
  EXPECT_LT(worst, 1e-3f) << "the paths part by " << worst << " m at frame " << worstFrame;
  EXPECT_EQ(late.events, fresh.events);
  EXPECT_NEAR(late.clockLeft, fresh.clockLeft, 1e-3f);
}

}  // namespace
