// The race on the screens around it: the level selection's best times and medals, and the ghost
// switch of the pause dialog, which takes the ghost away and brings it back at once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/race/GhostRun.h"
#include "game/race/GhostRunner.h"
#include "game/race/GhostSwitch.h"
#include "game/race/MedalLook.h"
#include "game/race/RaceRecords.h"
#include "support/LevelWorld.h"
#include "support/RaceRuns.h"
#include "support/TestWorld.h"

namespace race_screens_test {

std::shared_ptr<GhostRun> Clear(const std::string& level, double seconds) {
  return testing_support::MadeClear(level, seconds, 250);
}

TEST(RaceScreensTest, TheLevelSelectionShowsEachClearedLevelsBestTimeAndMedal) {
  testing_support::TestWorld world;
  // The preference and the clears are in place before the scene loads, so the selection finds them
  // when it starts.
  engine::Preferences::SetInt("LEVEL_1", 1);
  RaceRecords::Submit(Clear("level_1", 24.0));  // gold within 26 s
  RaceRecords::Submit(Clear("level_2", 40.0));  // bronze within 41 s
  RaceRecords::Submit(Clear("level_4", 20.0));  // a best kept while level 4 is locked again
  world.LoadScene("LevelSelection");
  world.Step(2);
  struct Row {
    int level;
    const char* time;  // "" when no best shows
    EMedal medal;
  };
  // Level 3 has no best time at all, while level 4 has one that must stay hidden.
  for (const Row& r : {Row{1, "00:24.00", EMedal::GOLD}, Row{2, "00:40.00", EMedal::BRONZE}, Row{3, "", EMedal::NONE},
                       Row{4, "", EMedal::NONE}}) {
    SCOPED_TRACE(r.level);
    const std::string n = std::to_string(r.level);
    // These names are a contract with the LevelSelection scene: Level1Button holds Best, which
    // holds BestTime and BestMedal, and BestMedal holds BestMedalLetter. Renaming one there breaks
    // the lookup here.
    engine::Transform* bestAt = world.scene().Find("Level" + n + "Button")->transform().Find("Best");
    ASSERT_NE(bestAt, nullptr);
    engine::SceneObject* best = &bestAt->object();
    // The Best object has to exist in all four rows; without a time to show it is inactive, not
    // absent.
    EXPECT_EQ(best->activeInHierarchy(), *r.time != '\0');
    if (!*r.time) continue;
    EXPECT_EQ(best->transform().Find("BestTime")->object().GetComponent<engine::Text>()->text, r.time);
    engine::SceneObject& medal = best->transform().Find("BestMedal")->object();
    // Compared with MedalLook and not with fixed values, so a medal's look can change freely and
    // only the choice of medal is tested.
    EXPECT_EQ(medal.GetComponent<engine::Image>()->color, MedalLook::Color(r.medal));
    EXPECT_EQ(medal.transform().Find("BestMedalLetter")->object().GetComponent<engine::Text>()->text,
              MedalLook::Letter(r.medal));
  }
}

TEST(RaceScreensTest, TheGhostSwitchTakesTheGhostAwayAndBringsItBackAtOnce) {
  testing_support::LevelWorld world;
  // Submitted before the level loads, so there is a run for the ghost to take up.
  RaceRecords::Submit(Clear("level_1", 24.0));
  world.Load("level_1");
  world.StepSeconds(0.5);
  GhostRunner* ghost = world.scene().FindObjectOfType<GhostRunner>();
  ASSERT_TRUE(ghost && ghost->run());
  EXPECT_TRUE(ghost->shown());
  EXPECT_GT(ghost->transform().position().z, 0.3f) << "running its run";

  GhostSwitch* pauseSwitch = nullptr;
  // The switch of the pause dialog is picked out by its object's name, in case the level holds
  // others.
  for (GhostSwitch* s : world.scene().FindObjectsOfType<GhostSwitch>(true))
    if (s->object().name() == "GhostToggle") pauseSwitch = s;
  ASSERT_TRUE(pauseSwitch && pauseSwitch->toggle);
  EXPECT_TRUE(pauseSwitch->toggle->isOn) << "on while nothing is stored";
  pauseSwitch->toggle->SetIsOn(false);
  // The default of -1 tells a stored 0 from nothing stored, so this shows the switch really wrote
  // its setting.
  EXPECT_EQ(engine::Preferences::GetInt(RaceRecords::GHOST_TOGGLE, -1), 0);
  // One frame is enough for the ghost to follow the switch, both here and when it is turned on
  // again, with no reload of the level.
  world.Step();
  EXPECT_FALSE(ghost->shown());
  pauseSwitch->toggle->SetIsOn(true);
  world.Step();
  EXPECT_TRUE(ghost->shown());
}

}  // namespace race_screens_test
