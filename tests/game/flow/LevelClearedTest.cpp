// The level-cleared screen: its read-outs, the row-by-row reveal in level_1, the progress it
// saves, and where its continue button leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelCleared.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

TEST(LevelClearedTest, ReadOutsShowTotalMinutesAndWholeSecondsSaved) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Time is rounded to whole milliseconds before it is split: 59.9996 s becomes 60000 ms and
  // carries into one full minute. Minutes are not turned into hours, so 3725.2 s gives 62 minutes
  // (3720 s) plus 5.2 s. Fields are padded to two digits, which leaves 50 ms as "50" and 457 ms as
  // three digits.
  for (Case c : {Case{83.4567f, "01 m : 23 s : 457 ms"}, Case{5.05f, "00 m : 05 s : 50 ms"},
                 Case{3725.2f, "62 m : 05 s : 200 ms"}, Case{0.0f, "00 m : 00 s : 00 ms"},
                 Case{59.9996f, "01 m : 00 s : 00 ms"}}) {
    EXPECT_EQ(LevelCleared::FormatClearTime(c.seconds), c.text) << c.seconds;
  }
  // Halves round to the even second: 10.5 gives 10 but 11.5 gives 12. Other values go to the
  // nearest.
  for (Case c : {Case{10.5f, "10 s"}, Case{11.5f, "12 s"}, Case{0.4f, "0 s"}, Case{29.6f, "30 s"}})
    EXPECT_EQ(LevelCleared::FormatTimeSaved(c.seconds), c.text) << c.seconds;
}

// Clears the level in the world and collects the reveal's states until the buttons show.
std::vector<std::string> Reveal(LevelWorld& world) {
  // Capturing must start before the event is published, or the first state lines could be missed.
  engine::LogCapture log;
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_LEVEL_CLEARED);
  // The limit of 600 frames turns a stalled reveal into a failed comparison instead of an endless
  // loop.
  for (int i = 0; i < 600 && !world.Shown("ButtonLayout"); ++i) world.Step();
  std::vector<std::string> states;
  const std::string prefix = "LevelCleared : currentState => ";
  // Searching backwards from position 0 can only match at the start of the line, so this keeps the
  // lines that begin with the prefix and cuts it off. The states are read from log text, so
  // rewording that message breaks the tests.
  for (auto& [level, line] : log.Lines())
    if (line.rfind(prefix, 0) == 0) states.push_back(line.substr(prefix.size()));
  return states;
}

TEST(LevelClearedTest, ClearingLevelOneRevealsEveryRowInOrderSavesTheUnlockAndLeadsToLevelTwo) {
  LevelWorld world;
  Globals::currentLevelIndex = 1;
  world.Load("level_1");
  world.StepSeconds(1.0);
  const std::vector<std::string> states = Reveal(world);
  const std::vector<std::string> expected{"ANIMATING_CLEAR_TIME",   "BREAK_1", "ANIMATING_TIME_SAVED", "BREAK_2",
                                          "ANIMATING_REWIND_USAGE", "BREAK_3", "ANIMATING_DAMAGE",     "BREAK_4",
                                          "ANIMATING_RATING_STAR",  "BREAK_5", "WAITING_FOR_ACTION"};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(world.Count(EventsRegister::ON_ANIMATION_END), 5) << "each row reported its end";
  EXPECT_EQ(world.state(), EGameState::LEVEL_CLEARED);
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_1"), 1);
  EXPECT_EQ(engine::Preferences::GetInt("TIME_REWIND_ENABLED"), 1);
  EXPECT_FALSE(engine::Preferences::HasKey("DOUBLE_JUMP_ENABLED"));
  EXPECT_NE(world.Find("clearTimeValue")->GetComponent<engine::Text>()->text, "");
  // Saved: a fresh read of the file has the unlock.
  engine::Preferences::Open(world.dataDir().path());
  EXPECT_EQ(engine::Preferences::GetInt("TIME_REWIND_ENABLED"), 1);

  world.Tap("ContinueButton");
  EXPECT_TRUE(world.Shown("RewindUnlockedDialog"));
  EXPECT_FALSE(world.Shown("LevelClearedDialog"));
  world.Tap("UnlockContinue");
  EXPECT_EQ(Globals::nextSceneName, "level_2");
  EXPECT_EQ(Globals::currentLevelIndex, 2);
  EXPECT_FALSE(Globals::s_LevelOverviewDone) << "the next level shows its tour";
  ASSERT_TRUE(world.StepUntilScene("level_2"));
  world.Step();
  EXPECT_EQ(world.state(), EGameState::LEVEL_OVERVIEW);
}

TEST(LevelClearedTest, ClearingTheLastLevelSavesOnlyItsProgressAndContinueGoesToTheFinalScreen) {
  LevelWorld world;
  // The last level the game ships: no level after it exists.
  Globals::currentLevelIndex = 8;
  world.Load("level_8");
  world.Step();
  Reveal(world);
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_8"), 1);
  EXPECT_FALSE(engine::Preferences::HasKey("TIME_REWIND_ENABLED"));
  EXPECT_FALSE(engine::Preferences::HasKey("DOUBLE_JUMP_ENABLED"));
  world.Find("ContinueButton")->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(world.Count(EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL), 1);
  EXPECT_EQ(world.Count(EventsRegister::UNLOCK_TIME_REWIND), 0);
  // No level_9: the final screen follows instead of a scene that does not exist.
  EXPECT_EQ(Globals::nextSceneName, "FinalScene");
  EXPECT_EQ(Globals::currentLevelIndex, 8);
}

// A scene on the level kit that is no level (a lab opened by name, with the level index left at
// its start value of 1) stores no progress and unlocks nothing; continue leads back to the choice.
TEST(LevelClearedTest, ClearingASceneThatIsNoLevelStoresNothingAndContinueGoesToTheLevelSelection) {
  LevelWorld world;
  Globals::currentLevelIndex = 1;
  world.Load("hazard_lab");
  world.Step();
  Reveal(world);
  ASSERT_TRUE(world.Shown("ButtonLayout"));
  for (const char* key : {"LEVEL_1", "LEVEL_-1", "LEVEL_0", "TIME_REWIND_ENABLED", "DOUBLE_JUMP_ENABLED"})
    EXPECT_FALSE(engine::Preferences::HasKey(key)) << key;
  world.Find("ContinueButton")->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(world.Count(EventsRegister::UNLOCK_TIME_REWIND), 0) << "no rewind notice";
  EXPECT_EQ(Globals::nextSceneName, "LevelSelection");
}

// A bare screen: rows whose clips report no end, or do.
const char* kBareScreen = R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"id": "row", "name": "Row", "components": [{"type": "Animation", "clip": "pop", "playAutomatically": false,
     "clips": [{"name": "pop", "length": 0.2, "properties": [{"property": "localScale.x", "curve": {"keys": [[0, 0], [0.2, 1]]}}]}]}]},
  {"id": "buttons", "name": "Buttons"},
  {"name": "Screen", "components": [{"type": "LevelCleared", "clearTimeAnim": "row", "timeSavedAnim": "row",
     "rewindUsageAnim": "row", "damageCountAnim": "row", "ratingStarAnim": "row", "buttonlayout": "buttons",
     "mBreakTime": 0.1, "m_RowTimeout": 0.5}]}]})";

TEST(LevelClearedTest, ARowThatNeverReportsItsEndDoesNotStallTheReveal) {
  LevelWorld world;
  world.LoadText(kBareScreen);
  world.Step();
  auto* screen = world.scene().FindObjectOfType<LevelCleared>();
  // The opening break lasts 0.1 s, so after 0.15 s the first row is animating.
  world.StepSeconds(0.15);
  ASSERT_EQ(screen->currentState, LevelCleared::EState::ANIMATING_CLEAR_TIME);
  // The row may take its 0.2 s clip plus the 0.5 s timeout, 0.7 s in all. About 0.55 s have passed
  // since it began, so it must still be waiting.
  world.StepSeconds(0.5);
  EXPECT_EQ(screen->currentState, LevelCleared::EState::ANIMATING_CLEAR_TIME) << "the clip and the grace first";
  // A row needs at most 0.7 s and its break 0.1 s; allowing 0.9 s for each of the five leaves room
  // for frame rounding.
  world.StepSeconds(5 * 0.9);
  EXPECT_EQ(screen->currentState, LevelCleared::EState::WAITING_FOR_ACTION);
  EXPECT_TRUE(world.Shown("Buttons"));
}

TEST(LevelClearedTest, AStrayAnimationEndDuringAPauseDoesNotSkipAhead) {
  LevelWorld world;
  world.LoadText(kBareScreen);
  world.Step();
  auto* screen = world.scene().FindObjectOfType<LevelCleared>();
  EXPECT_EQ(screen->currentState, LevelCleared::EState::LOADING);
  // An animation end counts only while a row is animating. Here it arrives during the opening
  // break and must not cut it short.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_ANIMATION_END);
  EXPECT_EQ(screen->currentState, LevelCleared::EState::LOADING);
  world.StepSeconds(0.15);
  ASSERT_EQ(screen->currentState, LevelCleared::EState::ANIMATING_CLEAR_TIME);
  // Now a row is running, so the same event ends it at once, without a frame in between.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_ANIMATION_END);
  EXPECT_EQ(screen->currentState, LevelCleared::EState::BREAK_1);
  // The repeat arrives during the break and is ignored; otherwise one row reporting twice would
  // skip the pause before the next.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_ANIMATION_END);
  EXPECT_EQ(screen->currentState, LevelCleared::EState::BREAK_1);
}

}  // namespace
