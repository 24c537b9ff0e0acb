/*
 * Checks when a coroutine sequence on a component resumes and what ends it. The component's
 * sequences append to its own log as they pass each wait, and the tests step the world and read
 * that log to see how far they got. Waits by frame, by seconds and by physics step are covered, as
 * are nesting, stopping, deactivation and exceptions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

class Runner : public engine::Component {
 public:
  std::vector<std::string> log;
  engine::Sequence Inner() {
    log.push_back("inner start");
    co_await engine::WaitFrames(2);
    log.push_back("inner end");
  }
  engine::Sequence Outer() {
    log.push_back("start " + std::to_string(engine::Time::frameCount()));
    co_await engine::NextFrame();
    log.push_back("next frame " + std::to_string(engine::Time::frameCount()));
    co_await Inner();
    log.push_back("after inner " + std::to_string(engine::Time::frameCount()));
    co_await engine::WaitSeconds(0.5);
    log.push_back("after 0.5 s at " + std::to_string(engine::Time::frameCount()));
    co_await engine::NextPhysicsStep();
    log.push_back(engine::Time::inPhysicsStep() ? "in step" : "not in step");
  }
  // Has no exit of its own, so it ends only when stopped from outside.
  engine::Sequence Forever() {
    for (;;) {
      co_await engine::NextFrame();
      log.push_back("tick");
    }
  }
  engine::Sequence Throws() {
    co_await engine::NextFrame();
    throw std::runtime_error("boom");
  }
};

TEST(SequenceTest, WaitsResumeInTheRightFrames) {
  testing_support::TestWorld world;
  auto& r = world.scene().CreateObject("R").AddComponent<Runner>();
  r.StartSequence(r.Outer());
  EXPECT_EQ(r.log, std::vector<std::string>{"start 0"});  // runs at once up to its first wait
  world.Step();                                           // frame 0
  EXPECT_EQ(r.log.size(), 1u);
  world.Step();  // frame 1
  // The nested sequence starts in the same frame that reaches it, so "next frame 1" and "inner
  // start" are both logged in frame 1; its two-frame wait then ends in frame 3.
  EXPECT_EQ(r.log.back(), "inner start");
  world.Step(2);  // frames 2, 3
  EXPECT_EQ(r.log.back(), "after inner 3");
  // This runs on past frame 33, so the physics step's entry may already be last. Entry 5 is
  // therefore read by index, after start, next frame, inner start, inner end and after inner.
  world.StepSeconds(0.6);
  // 0.5 s after frame 3 (time 4/60) is time 34/60, reached in frame 33.
  EXPECT_EQ(r.log[5], "after 0.5 s at 33");
  world.Step(3);
  EXPECT_EQ(r.log.back(), "in step");  // resumed at the end of the physics step, still on its clock
}

TEST(SequenceTest, DeactivatingTheObjectStopsItsSequences) {
  testing_support::TestWorld world;
  auto& o = world.scene().CreateObject("R");
  auto& r = o.AddComponent<Runner>();
  auto id = r.StartSequence(r.Forever());
  world.Step(3);
  size_t ticks = r.log.size();
  EXPECT_GE(ticks, 2u);
  o.SetActive(false);
  world.Step(3);
  o.SetActive(true);
  world.Step(3);
  // Reactivating the object does not revive the sequence: deactivation ended it rather than
  // pausing it.
  EXPECT_EQ(r.log.size(), ticks);
  EXPECT_FALSE(r.IsSequenceRunning(id));
}

TEST(SequenceTest, StoppedAndThrowingSequencesEnd) {
  testing_support::TestWorld world;
  auto& r = world.scene().CreateObject("R").AddComponent<Runner>();
  auto id = r.StartSequence(r.Forever());
  world.Step(2);
  r.StopSequence(id);
  size_t ticks = r.log.size();
  world.Step(2);
  EXPECT_EQ(r.log.size(), ticks);

  engine::LogCapture capture;
  testing_support::ExpectLoggedError boom("boom");
  r.StartSequence(r.Throws());
  // The exception must not escape from the step; it ends the sequence and shows up as a logged
  // error.
  world.Step(2);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "boom"));
}

}  // namespace
