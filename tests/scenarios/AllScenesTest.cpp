// Every scene the game ships loads and runs a few seconds headless without an error logged.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/events/Globals.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(engine::Assets::Path("scenes")))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AllScenesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AllScenesTest, LoadsAndRunsWithoutErrors) {
  testing_support::TestWorld world;
  engine::LogCapture log;
  Globals::nextSceneName = "level_1";  // where the loading scene goes on to
  world.LoadScene(GetParam());
  world.StepSeconds(3.0);
  for (auto& [level, text] : log.Lines()) EXPECT_NE(level, engine::LogLevel::Error) << text;
}

INSTANTIATE_TEST_SUITE_P(Shipped, AllScenesTest, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
