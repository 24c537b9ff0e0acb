#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "support/InputTestWorld.h"

namespace {

using testing_support::InputTestWorld;

// What the hooks of one frame saw of the "Jump" button and the "T" key.
struct Seen {
  int64_t frame;
  bool inStep;
  bool down, held, up, keyDown;
};
std::vector<Seen> g_seen;

class JumpWatcher : public engine::Component {
 public:
  void Note() {
    g_seen.push_back({engine::Time::frameCount(), engine::Time::inPhysicsStep(), engine::Input::GetButtonDown("Jump"),
                      engine::Input::GetButton("Jump"), engine::Input::GetButtonUp("Jump"),
                      engine::Input::GetKeyDown("T")});
  }
  void OnPhysicsStep() override { Note(); }
  void OnFrame() override { Note(); }
};

class InputFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    world.frameDt = 0.05;  // two or three fixed steps of 0.02 s per frame
    world.scene().CreateObject("Watcher").AddComponent<JumpWatcher>();
  }
  std::vector<Seen> Frame(int64_t f) const {
    std::vector<Seen> out;
    for (auto& s : g_seen)
      if (s.frame == f) out.push_back(s);
    return out;
  }
  InputTestWorld world;
};

TEST_F(InputFrameTest, DownAndUpHoldForExactlyTheFrameTheChangeWasSeenFixedStepsIncluded) {
  world.Step(2);
  world.input->Press("Jump");
  world.input->KeyDown("T");
  world.Step();  // frame 2 sees the press
  world.Step(2);
  world.input->Release("Jump");
  world.Step();  // frame 5 sees the release
  world.Step();

  for (int64_t f = 0; f <= 6; ++f) {
    auto seen = Frame(f);
    ASSERT_GE(seen.size(), 3u) << "frame " << f << " should run fixed steps and the frame hook";
    for (const Seen& s : seen) {
      EXPECT_EQ(s.down, f == 2) << "frame " << f << (s.inStep ? " step" : " frame hook");
      EXPECT_EQ(s.keyDown, f == 2) << "frame " << f;
      EXPECT_EQ(s.up, f == 5) << "frame " << f;
      EXPECT_EQ(s.held, f >= 2 && f < 5) << "frame " << f;
    }
  }
}

TEST_F(InputFrameTest, PressAndReleaseBetweenTwoFramesGiveOneDownAndOneUp) {
  world.Step();
  world.input->Press("Jump");
  world.input->Release("Jump");
  world.Step();
  world.Step();
  for (const Seen& s : Frame(1)) {
    EXPECT_TRUE(s.down);
    EXPECT_TRUE(s.up);
    EXPECT_FALSE(s.held);
  }
  for (const Seen& s : Frame(2)) EXPECT_FALSE(s.down || s.up || s.held);
}

TEST_F(InputFrameTest, AButtonHeldByTwoSourcesStaysHeldUntilBothLetGo) {
  world.input->KeyDown("Space");
  world.Step();
  world.input->Press("Jump");  // a second source while the key holds the button
  world.Step();
  world.input->KeyUp("Space");
  world.Step();
  world.input->Release("Jump");
  world.Step();
  auto at = [&](int64_t f) { return Frame(f).back(); };
  EXPECT_TRUE(at(0).down);
  EXPECT_FALSE(at(1).down);
  EXPECT_TRUE(at(1).held && at(2).held);
  EXPECT_FALSE(at(2).up);
  EXPECT_TRUE(at(3).up);
  EXPECT_FALSE(at(3).held);
}

TEST(InputAxisTest, KeysSmoothTowardTheirDirectionAndRawGivesWholeSteps) {
  InputTestWorld world;
  const float dt = static_cast<float>(world.frameDt);  // the map's keys move 3 units per second
  auto axis = [] { return engine::Input::GetAxis("Horizontal"); };
  auto raw = [] { return engine::Input::GetAxisRaw("Horizontal"); };

  world.Step();
  world.input->KeyDown("D");
  world.Step();
  EXPECT_NEAR(axis(), 3 * dt, 1e-5f);
  EXPECT_EQ(raw(), 1.0f);
  world.Step(4);
  EXPECT_NEAR(axis(), 15 * dt, 1e-5f);
  world.Step(30);
  EXPECT_EQ(axis(), 1.0f);  // never past 1

  // The opposite key snaps through 0 instead of sweeping back.
  world.input->KeyDown("Left");
  world.input->KeyUp("D");
  world.Step();
  EXPECT_NEAR(axis(), -3 * dt, 1e-5f);
  EXPECT_EQ(raw(), -1.0f);

  // Both directions held cancel out; the value falls back at the gravity rate.
  world.input->KeyDown("Right");
  world.Step();
  EXPECT_EQ(raw(), 0.0f);
  EXPECT_NEAR(axis(), 0.0f, 1e-5f);
  world.input->KeyUp("Left");
  world.input->KeyUp("Right");
  world.Step(20);
  EXPECT_EQ(axis(), 0.0f);

  // A scripted (stick-like) value is direct in both, and the larger magnitude of keys and
  // other sources wins.
  world.input->SetAxis("Horizontal", -0.4f);
  world.input->KeyDown("D");
  world.Step();
  EXPECT_EQ(axis(), -0.4f);
  EXPECT_EQ(raw(), 1.0f);
  world.Step(10);
  EXPECT_NEAR(axis(), 33 * dt, 1e-5f);
}

TEST(InputAxisTest, AValueFromAnySourceIsHeldToTheAxisRange) {
  InputTestWorld world;
  struct Case {
    const char* axis;
    float value, expected;  // a stick axis reaches 1, a mouse axis 10000 pixels' worth (0.1 each)
  };
  const Case cases[] = {
      {"Horizontal", 5.0f, 1.0f},      {"Horizontal", -3.4e38f, -1.0f}, {"Mouse X", 3.4e38f, 1000.0f},
      {"Mouse Y", -3.4e38f, -1000.0f}, {"Mouse X", 12.5f, 12.5f},       {"Horizontal", std::nanf(""), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.value));
    world.input->SetAxis(c.axis, c.value);
    world.Step();
    EXPECT_EQ(engine::Input::GetAxis(c.axis), c.expected);
    EXPECT_EQ(engine::Input::GetAxisRaw(c.axis), c.expected);
    world.input->SetAxis(c.axis, 0.0f);
    world.Step();
  }
  // The mouse itself, however far it went.
  engine::RawInput motion;
  motion.kind = engine::RawInput::Kind::MouseMotion;
  motion.delta = {1e30f, -1e30f};
  engine::InputState::Get().Push(motion);
  world.Step();
  EXPECT_EQ(engine::Input::GetAxis("Mouse X"), 1000.0f);
  EXPECT_EQ(engine::Input::GetAxis("Mouse Y"), 1000.0f);
}

}  // namespace
