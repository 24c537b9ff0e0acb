// The clock of play in a level: it stands still while the game is paused, it is carried over a
// revive's reload (the ghost goes on where it was), and a revived clear is not timed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Preferences.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/race/RaceController.h"
#include "game/race/RaceRecords.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/LevelWorld.h"

namespace race_controller_test {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

TEST(RaceControllerTest, TheClockOfPlayStandsInAPauseGoesOnOverAReviveAndARevivedClearIsNotTimed) {
  LevelWorld world;
  world.Load("level_1");
  world.StepSeconds(1.0);
  RaceController* race = world.scene().FindObjectOfType<RaceController>();
  ASSERT_TRUE(race && race->racing());
  EXPECT_NEAR(race->playTime(), 1.0, 0.05);
  EXPECT_GT(race->recording()->samples.size(), 25u) << "kept at least 25 times a second";

  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
  world.Step();
  const double paused = race->playTime();
  world.StepSeconds(1.0);
  EXPECT_EQ(race->playTime(), paused);
  GlobalEvents::ExecuteEvent(EventsRegister::CLOSE_DIALOG);
  world.StepSeconds(2.5);
  EXPECT_GT(race->playTime(), paused + 1.0) << "the game runs again, easing back up to speed";
  const double beforeRevive = race->playTime();

  GlobalEvents::ExecuteEvent(EventsRegister::DO_SETUP_FOR_REVIVE);
  ASSERT_TRUE(world.StepUntilScene("level_1"));
  world.RecordEvents();
  world.Step(2);
  race = world.scene().FindObjectOfType<RaceController>();
  ASSERT_NE(race, nullptr);
  EXPECT_NEAR(race->playTime(), beforeRevive, 0.1) << "the ghost goes on where it was";

  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_LEVEL_CLEARED);
  world.StepSeconds(1.5);
  ASSERT_TRUE(race->result());
  EXPECT_FALSE(race->result()->clean);
  EXPECT_EQ(race->result()->medal, EMedal::NONE);
  EXPECT_FALSE(RaceRecords::Best("level_1")) << "a clear timed from a revive is no best";
}

// A character standing still gives its path no bend to keep a moment for, so the gaps between the
// kept moments show the rate alone: a level whose rewind records 50 times a second gets a run kept
// as often.
TEST(RaceControllerTest, TheRunIsKeptAtLeastAsOftenAsTheLevelsRewindTimelineRecords) {
  LevelWorld world;
  world.Load("level_1");
  auto* rewind = world.scene().FindObjectOfType<TimeRewindController>();
  RaceController* race = world.scene().FindObjectOfType<RaceController>();
  ASSERT_TRUE(rewind && race);
  rewind->recordInterval = 0.02f;
  world.StepSeconds(1.0);
  const auto& samples = race->recording()->samples;
  ASSERT_GT(samples.size(), 10u);
  double widest = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) widest = std::max(widest, samples[i].time - samples[i - 1].time);
  EXPECT_LE(widest, 0.02 + 1.0 / 60.0 + 1e-6) << "no gap wider than the timeline's interval and a frame";
}

}  // namespace race_controller_test
