// The rewind lab: the scene itself stepped in the test (bodies land, a held T plays them back up,
// slow motion holds them), and the game binary running it with the script of
// tests/scenarios/rewind_lab_hold_t.json, headless for its trace and in a window for its picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "support/InputTestWorld.h"
#include "support/GameProcess.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"
#include "game/timecontrol/TimeSlowListener.h"
#include "game/flow/DebugReadout.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "support/JsonReader.h"
#include <algorithm>

namespace {

using testing_support::JsonValue;
using testing_support::TempDir;

const std::string kScript = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/rewind_lab_hold_t.json";

// ---- the scene, stepped here ----

class RewindLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Globals::s_LevelOverviewDone = true;  // as --skip-overview
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    world.LoadScene("rewind_lab");
    for (TimeRewindable* r : world.scene().FindObjectsOfType<TimeRewindable>())
      if (r->GetComponent<engine::Rigidbody>() && !r->GetComponent<engine::Rigidbody>()->isKinematic())
        bodies.push_back(&r->transform());
  }
  float MeanHeight() const {
    float sum = 0;
    for (auto* t : bodies) sum += t->position().y;
    return sum / static_cast<float>(bodies.size());
  }
  // The key held from one time to another, as the script does it.
  void HoldKey(const char* key, double from, double to) {
    world.StepSeconds(from - engine::Time::unscaledTime());
    world.input->KeyDown(key);
    world.StepSeconds(to - from);
    world.input->KeyUp(key);
    world.Step();
  }

  testing_support::InputTestWorld world;
  std::vector<engine::Transform*> bodies;
};

TEST_F(RewindLabTest, HoldingTPlaysTheLandedBodiesBackUpAndTheWalkerBackPastItsPickups) {
  ASSERT_GE(bodies.size(), 24u);
  const float start = MeanHeight();
  auto* clock = world.scene().FindObjectOfType<CountdownTimer>();
  auto* controller = world.scene().FindObjectOfType<TimeRewindController>();
  world.StepSeconds(2.95);
  const float landed = MeanHeight();
  EXPECT_LT(landed, 1.2f) << "everything is down by then";
  EXPECT_GT(start, landed + 5.0f);
  EXPECT_EQ(world.scene().Find("Pickup A"), nullptr) << "the walker has collected the first pickup";
  const float clockBefore = clock->m_RemainingTime;

  world.input->KeyDown("T");
  world.StepSeconds(1.2);
  EXPECT_TRUE(controller->mIsRewinding());
  EXPECT_TRUE(Globals::s_Rewinding);
  EXPECT_GT(MeanHeight(), landed + 2.5f) << "back up in the air";
  EXPECT_NE(world.scene().Find("Pickup A"), nullptr) << "un-collected";
  EXPECT_LT(clock->m_RemainingTime, clockBefore) << "without its bonus";
  world.input->KeyUp("T");
  world.Step();
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_TRUE(world.scene().Find("Turntable")->GetComponent<engine::Rigidbody>()->isKinematic())
      << "the turntable is not handed to physics like the bodies";
  const float released = MeanHeight();
  world.StepSeconds(2.0);
  EXPECT_LT(MeanHeight(), released - 1.0f) << "and falling again once it is let go";
}

// The lab is not built on the level kit, so no statistics reset the rewind count: the controller
// starts it at zero, and the lab has the four rewinds of a level, not what the program started with.
TEST_F(RewindLabTest, TheLabHasAllFourRewinds) {
  auto* controller = world.scene().FindObjectOfType<TimeRewindController>();
  EXPECT_EQ(Globals::gRewindUsage, 0);
  int rewinds = 0;
  for (int i = 0; i < 5; ++i) {
    world.StepSeconds(0.5);
    world.input->KeyDown("T");
    world.StepSeconds(0.2);
    rewinds += controller->mIsRewinding() ? 1 : 0;
    world.input->KeyUp("T");
    world.Step();
  }
  EXPECT_EQ(rewinds, 4) << "four rewinds, the fifth press refused";
}

TEST_F(RewindLabTest, SlowMotionHoldsTheBallsWhereTheyAreAndSwitchesBack) {
  ASSERT_GT(world.scene().FindObjectsOfType<TimeSlowListener>().size(), 1u);
  std::vector<std::string> lines;
  const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& text) { lines.push_back(text); });
  HoldKey("Y", 0.6, 0.7);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TRIGGERED"), 1) << "one line per toggle, however many listen";
  ASSERT_EQ(engine::Physics::gravity(), glm::vec3(0.0f));
  engine::Transform& ball = world.scene().Find("Ball 01")->transform();
  const glm::vec3 held = ball.position();
  EXPECT_GT(held.y, 2.0f);
  world.StepSeconds(1.0);
  EXPECT_LT(glm::distance(ball.position(), held), 1e-3f);
  HoldKey("Y", engine::Time::unscaledTime(), engine::Time::unscaledTime() + 0.1);
  EXPECT_EQ(Globals::timeSlowScale, 1.0f);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "RESTORED"), 1);
  engine::Log::RemoveSink(sink);
  world.StepSeconds(0.5);
  EXPECT_LT(ball.position().y, held.y - 0.5f);
}

TEST_F(RewindLabTest, TheRewindReadOutShowsOnlyWhileF2HasSwitchedItOn) {
  auto* readout = world.scene().Find("Rewind Read-out")->GetComponent<engine::Text>();
  ASSERT_NE(readout, nullptr);
  world.StepSeconds(0.5);
  EXPECT_FALSE(readout->enabled()) << "a player never sees it by default";
  EXPECT_NE(readout->text, "") << "it is kept up to date all the same";
  world.input->KeyDown("F2");
  world.Step();
  world.input->KeyUp("F2");
  world.Step();
  EXPECT_TRUE(readout->enabled());
  world.input->KeyDown("F2");
  world.Step();
  world.input->KeyUp("F2");
  world.Step();
  EXPECT_FALSE(readout->enabled());
  DebugReadout::SetShown(false);
}

// ---- the game binary with the script ----

using testing_support::ReadText;
using testing_support::RunGame;

// A data folder whose preferences have the rewind unlocked (or not).
std::string DataDir(const TempDir& dir, bool unlocked) {
  std::filesystem::create_directories(dir.file("data"));
  std::ofstream(dir.file("data/preferences.json"))
      << (unlocked ? R"({"version": 1, "ints": {"TIME_REWIND_ENABLED": 1}, "floats": {}})"
                   : R"({"version": 1, "ints": {}, "floats": {}})");
  return dir.file("data");
}

std::vector<std::string> RewindEvents(const std::string& tracePath) {
  std::vector<std::string> out;
  std::istringstream in(ReadText(tracePath));
  for (std::string line; std::getline(in, line);) {
    const JsonValue r = JsonValue::Parse(line, tracePath);
    if (r.contains("event") && r["event"].str().find("REWIND") != std::string::npos) out.push_back(r["event"]);
  }
  return out;
}

TEST(RewindLabRunTest, TheHoldTScriptRewindsTheLabOnceItIsUnlocked) {
  for (bool unlocked : {true, false}) {
    SCOPED_TRACE(unlocked ? "unlocked" : "locked");
    TempDir dir;
    const int status =
        RunGame(dir, {"--headless", "--scene", "rewind_lab", "--skip-overview", "--seconds", "4.5", "--data-dir",
                      DataDir(dir, unlocked), "--input-script", kScript, "--trace", dir.file("t.jsonl")})
            .status;
    ASSERT_EQ(status, 0) << ReadText(dir.file("stderr.txt"));
    const std::vector<std::string> want =
        unlocked ? std::vector<std::string>{"EVENT_TIME_REWIND_TRIGGERED", "EVENT_TIME_REWIND_ENDED"}
                 : std::vector<std::string>{};
    EXPECT_EQ(RewindEvents(dir.file("t.jsonl")), want);
  }
}

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Mean colour of a region of a picture (fractions of its size, origin top left).
glm::vec3 Mean(const unsigned char* rgb, int w, int h, glm::vec2 from, glm::vec2 to) {
  glm::dvec3 sum(0.0);
  long n = 0;
  for (int y = static_cast<int>(from.y * h); y < static_cast<int>(to.y * h); ++y)
    for (int x = static_cast<int>(from.x * w); x < static_cast<int>(to.x * w); ++x, ++n) {
      const unsigned char* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
      sum += glm::dvec3(p[0], p[1], p[2]) / 255.0;
    }
  return n ? glm::vec3(sum / static_cast<double>(n)) : glm::vec3(0.0f);
}

// Share of the pixels of a band of rows (fractions of the height) where the colour jumps from
// the pixel a few columns to the left: the edges of objects against the smooth sky (a vignette,
// scan lines and grain change it too gently or along rows).
float Edges(const unsigned char* rgb, int w, int h, float fromY, float toY) {
  constexpr int kApart = 3;
  long edges = 0, n = 0;
  for (int y = static_cast<int>(fromY * h); y < static_cast<int>(toY * h); ++y) {
    const unsigned char* row = rgb + static_cast<size_t>(y) * w * 3;
    for (int x = kApart; x < w; ++x, ++n) {
      glm::vec3 a(row[x * 3], row[x * 3 + 1], row[x * 3 + 2]);
      glm::vec3 b(row[(x - kApart) * 3], row[(x - kApart) * 3 + 1], row[(x - kApart) * 3 + 2]);
      edges += glm::length(a - b) / 255.0f > 0.15f;
    }
  }
  return n ? static_cast<float>(edges) / static_cast<float>(n) : 0.0f;
}

// The picture of the frame in which T is let go (the look at full strength, the bodies where the
// rewind left them, high up), against one of the run without the script at the same moment.
TEST(RewindLabRunTest, TheRunEndsOnTheRewindLook) {
  if (!HaveDisplay()) {
    const char* r = std::getenv("RETRO_REQUIRE_DISPLAY");
    if (r && *r && std::string(r) != "0") FAIL() << "RETRO_REQUIRE_DISPLAY is set but there is no display";
    GTEST_SKIP() << "no display";
  }
  glm::vec3 floor[2];
  float sky[2];
  for (int rewound = 0; rewound < 2; ++rewound) {
    TempDir dir;
    std::vector<std::string> args{
        "--scene",           "rewind_lab",   "--skip-overview",   "--frame-dt",       "0.1",
        "--frames",          "43",           "--data-dir",        DataDir(dir, true), "--trace",
        dir.file("t.jsonl"), "--screenshot", dir.file("shot.png")};
    if (rewound) args.insert(args.end(), {"--input-script", kScript});
    ASSERT_EQ(RunGame(dir, args).status, 0) << ReadText(dir.file("stderr.txt"));
    if (rewound) {
      EXPECT_EQ(RewindEvents(dir.file("t.jsonl")),
                (std::vector<std::string>{"EVENT_TIME_REWIND_TRIGGERED", "EVENT_TIME_REWIND_ENDED"}));
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* rgb = stbi_load(dir.file("shot.png").c_str(), &w, &h, &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    floor[rewound] = Mean(rgb, w, h, {0.1f, 0.7f}, {0.9f, 0.95f});
    sky[rewound] = Edges(rgb, w, h, 0.08f, 0.19f);
    stbi_image_free(rgb);
  }
  // Cold: the grey floor turns blue.
  EXPECT_GT(floor[1].b / floor[1].r, floor[0].b / floor[0].r * 1.2f);
  // The bodies that had landed are up in the sky again.
  EXPECT_LT(sky[0], 0.001f);
  EXPECT_GT(sky[1], 0.01f);
}

}  // namespace
