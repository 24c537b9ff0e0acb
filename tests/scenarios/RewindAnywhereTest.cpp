// Rewinds anywhere in a scene's scripted run, of several lengths, each let go and followed for two
// seconds: the hazards (their phases, where they are, the shots out, the broken copies, the clock)
// and the character's path must be what they were in the run without the rewind at the same
// moments, for at least 95 % of the moments tried. The moments come from a seeded generator, so
// the test is the same every time; it prints its figure.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"
#include "support/RewindAnywhere.h"

namespace {

using testing_support::RewindAnywhereCase;

struct Table {
  const char* scene;
  const char* script;
  double seconds;
};
void PrintTo(const Table& t, std::ostream* os) { *os << t.scene; }

class RewindAnywhereTest : public ::testing::TestWithParam<Table> {};

TEST_P(RewindAnywhereTest, TheWorldGoesOnAsItDidFromTheMomentTheRewindReached) {
  const Table& t = GetParam();
  RewindAnywhereCase c;
  c.scene = t.scene;
  c.script = t.script;
  c.seconds = t.seconds;
  c.probes = {testing_support::CharacterProbe(), testing_support::HazardProbe()};
  c.prepare = [] { engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1); };
  const testing_support::RewindAnywhereResult r = testing_support::RunRewindAnywhere(c);
  std::printf("rewind anywhere, %s\n", r.Report().c_str());
  EXPECT_EQ(r.tried, c.moments);
  EXPECT_GE(r.share(), 0.95) << r.Report();
}

INSTANTIATE_TEST_SUITE_P(Scenes, RewindAnywhereTest,
                         ::testing::Values(Table{"hazard_lab", "hazard_lab_walk.json", 36.0}),
                         [](const ::testing::TestParamInfo<Table>& info) { return std::string(info.param.scene); });

}  // namespace
