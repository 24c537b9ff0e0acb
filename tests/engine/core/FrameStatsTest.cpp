// The frame statistics: one trace line a second, and in a headless run only what it counts, so
// that the same run writes the same trace.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> StatsLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.find("\"stats\"") != std::string::npos) out.push_back(line);
  return out;
}

TEST(FrameStatsTest, AHeadlessRunTracesWhatItCountsOnceASecond) {
  testing_support::TestWorld world;
  const std::string path = world.dataDir().file("trace.jsonl");
  ASSERT_TRUE(engine::Trace::Open(path));
  for (int i = 0; i < 3; ++i) world.scene().CreateObject("Thing");
  world.Step(150);  // 2.5 seconds at 1/60 s
  engine::Trace::Close();
  std::vector<std::string> lines = StatsLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"frame\": 59, "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"stats\": {\"frames\": 60, \"physicsSteps\": 50, \"objects\": 3, \"components\": 3, "
                          "\"drawCalls\": 0, \"triangles\": 0}"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1].find("Ms"), std::string::npos) << "no clock readings headless: " << lines[1];
  const engine::FrameStats& stats = world.engine().frameStats();
  EXPECT_GE(stats.frameMs(), stats.simulationMs());
  EXPECT_FALSE(stats.shown());
}

}  // namespace
