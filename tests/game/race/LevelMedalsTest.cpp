/*
 * Checks how a clear time turns into a medal and how a level's marks are read and refused. The
 * first test works on three numbers alone. The second writes small level files under a temporary
 * asset root and reads the marks straight from them, then loads a level with a bad mark into a
 * world and expects an error that names file, component and field.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/scene/SceneFile.h"
#include "game/race/LevelMedals.h"
#include "support/Refused.h"
#include "support/TestWorld.h"

namespace level_medals_test {

TEST(LevelMedalsTest, AClearWinsTheBestMedalWhoseMarkItIsWithin) {
  const LevelMedals::Marks marks{20.0f, 25.0f, 40.0f};
  struct Case {
    double time;
    EMedal medal;
  };
  // A mark belongs to its own medal: 20.0 is still gold and 20.001 is silver. Past the bronze mark
  // of 40 there is none.
  const Case cases[] = {{12.0, EMedal::GOLD},   {20.0, EMedal::GOLD},   {20.001, EMedal::SILVER},
                        {25.0, EMedal::SILVER}, {39.9, EMedal::BRONZE}, {40.5, EMedal::NONE}};
  for (const Case& c : cases) EXPECT_EQ(marks.MedalFor(c.time), c.medal) << c.time;
  EXPECT_EQ(marks.MarkOf(EMedal::SILVER), 25.0f);
  // Next climbs from NONE through the medals, and NONE comes back after gold, when nothing is left
  // to win.
  EXPECT_EQ(LevelMedals::Next(EMedal::NONE), EMedal::BRONZE);
  EXPECT_EQ(LevelMedals::Next(EMedal::SILVER), EMedal::GOLD);
  EXPECT_EQ(LevelMedals::Next(EMedal::GOLD), EMedal::NONE);
}

// Marks read from a level file the level selection does not build, and the same marks in a level
// being loaded: refused alike, naming the file and the field.
TEST(LevelMedalsTest, MarksThatAreMissingOrOutOfOrderAreRefusedNamingTheFileAndTheField) {
  {
    testing_support::TempDir root;
    std::filesystem::create_directories(root.path() + "/scenes");
    // The asset root is shared by the whole process. This is declared after the temporary folder,
    // so it is destroyed first and puts the old root back before the folder object goes, even when
    // an ASSERT leaves the test early.
    struct RootBack {
      std::string old = engine::Assets::Root();
      ~RootBack() { engine::Assets::SetRoot(old); }
    } back;
    engine::Assets::SetRoot(root.path());
    auto level = [&](const std::string& name, const std::string& medals) {
      std::ofstream(root.path() + "/scenes/" + name + ".json")
          << R"({"objects": [{"name": "Ground"}, {"name": "Medals", "components": [)" + medals + "]}]}";
    };
    level("level_1", R"({"type": "LevelMedals", "gold": 30, "silver": 40, "bronze": 60})");
    level("level_2", R"({"type": "LevelMedals", "gold": 30, "silver": 20, "bronze": 60})");
    level("level_3", R"({"type": "LevelMedals", "gold": 30, "silver": 40, "bronze": 60, "platinum": 10})");
    level("level_4", "");
    std::string error;
    auto marks = LevelMedals::ReadFromLevelFile("level_1", &error);
    ASSERT_TRUE(marks) << error;
    EXPECT_EQ(marks->bronze, 60.0f);
    struct Case {
      const char* level;
      const char* named;
    };
    // Silver below gold, a field that is not known, a level without the component, and a file that
    // was not written at all.
    for (const Case& c :
         {Case{"level_2", "field \"silver\": must be at least the gold mark"}, Case{"level_3", "field \"platinum\""},
          Case{"level_4", "no LevelMedals component"}, Case{"level_9", "level_9.json"}}) {
      SCOPED_TRACE(c.level);
      EXPECT_FALSE(LevelMedals::ReadFromLevelFile(c.level, &error));
      EXPECT_NE(error.find(c.named), std::string::npos) << error;
      EXPECT_NE(error.find(c.level), std::string::npos) << error;
    }
  }

  testing_support::TestWorld world;
  // Silver and bronze are in order here, so gold at 0 is the only mark to complain about.
  EXPECT_TRUE(testing_support::Refused<engine::SceneError>(
      [&] {
        world.LoadText(R"({"objects": [{"name": "Medals", "components": [
          {"type": "LevelMedals", "gold": 0, "silver": 10, "bronze": 20}]}]})",
                       "bad_level");
      },
      {"bad_level.json", "LevelMedals", "gold"}));
}

}  // namespace level_medals_test
