/*
 * Drives a TimeRewindController frame by frame and checks what it records, how a held button moves
 * the world back, and what becomes of the objects it looks after. Typically a test adds its
 * rewindable objects and the controller, sets the game running and steps the world: running frames
 * add samples to the timeline, Press starts a cursor moving back through them, and Release or the
 * oldest sample ends the rewind. Poses, states and marks for destruction hang on that one
 * timeline, so the expected values are often worked out from where the cursor stands. The rewind
 * count, the rewinding flag and the unlock preference are global, outside the controller.
 */
#include "game/timecontrol/TimeRewindController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/hazards/Breakable.h"
#include "game/timecontrol/TimeEffect.h"
#include "RewindFixture.h"
#include "engine/scene/SceneFile.h"
#include "support/Refused.h"

namespace {

using rewind_test::ProbeRewindable;
using rewind_test::RewindFixture;

// ---- recording ----

TEST_F(RewindFixture, FirstEnabledFrameRecordsAtOnceThenOnlyOnceMoreThanTheIntervalBuiltUp) {
  // Running starts at 0.25 s and the first sample falls at 0.5 s. The frames at 0.75 and 1.0 s
  // build up exactly the interval of 0.5 s, which is not enough; the one at 1.25 s goes over it.
  // Quarters and halves are exact in binary, so the equal case is really met.
  world.frameDt = 0.25;
  AddRewindable("Box");
  AddController(10.0f, 0.5f, 1.0f);
  StartRunning();
  EXPECT_EQ(samples(), 0u) << "nothing is recorded before the game runs";
  world.Step();
  ASSERT_EQ(samples(), 1u);
  EXPECT_FLOAT_EQ(controller->timeline().time(0), 0.5f);
  world.Step(2);  // 0.5 s built up: not more than the interval
  EXPECT_EQ(samples(), 1u);
  world.Step();
  ASSERT_EQ(samples(), 2u);
  // Stamped with the physics clock, whose poses the sample holds: 62 steps of 0.02 s by 1.25 s.
  EXPECT_NEAR(controller->timeline().time(1), 1.24f, 1e-5f);
}

struct WindowCase {
  double frameDt;  // a sample every frame when the interval is below it
  float recordInterval;
  float timelineLength;
  // A sample waits for the first frame past the interval, so the spacing is a whole number of
  // frames. Frames of 0.25 s with an interval of 0.5 s give a spacing of 0.75 s, and a window of 2
  // s then holds floor(2 / 0.75) + 1 = 3 samples.
  size_t settled;  // floor(length / spacing) + 1
};

// GoogleTest finds this overload by the argument's type and uses it to describe a case, instead of
// dumping the bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* out) {
  *out << "a sample every " << c.frameDt << " s, window " << c.timelineLength << " s";
}

class RewindWindowTest : public RewindFixture, public ::testing::WithParamInterface<WindowCase> {};

// Three windows are played first, so that samples have long been dropping off the old end. The
// count then has to stay the same on each of ten frames, whether or not a new sample falls on that
// frame, and the box has to hold as many poses as the timeline has times.
TEST_P(RewindWindowTest, TimelineSettlesAtTheWindowOverTheSpacingPlusOne) {
  const WindowCase& c = GetParam();
  world.frameDt = c.frameDt;
  auto& box = AddRewindable("Box");
  AddController(c.timelineLength, c.recordInterval, 1.0f);
  StartRunning();
  world.StepSeconds(3.0 * c.timelineLength);
  for (int frame = 0; frame < 10; ++frame) {
    world.Step();
    ASSERT_EQ(samples(), c.settled) << "frame " << frame;
    ASSERT_EQ(box.positions().size(), c.settled);
    EXPECT_LE(controller->timeline().newestTime() - controller->timeline().oldestTime(), c.timelineLength);
  }
}

// The last two windows lie half a frame above and below 1.0 s, so rounding in the sample times
// cannot tip the count: 1.05 / 0.1 gives 10 + 1, and 0.95 / 0.1 gives 9 + 1.
INSTANTIATE_TEST_SUITE_P(Windows, RewindWindowTest,
                         ::testing::Values(WindowCase{0.25, 0.5f, 2.0f, 3}, WindowCase{0.1, 0.05f, 1.05f, 11},
                                           WindowCase{0.1, 0.05f, 0.95f, 10}));

// ---- entering, stepping, ending ----

TEST_F(RewindFixture, FirstRewindStepFallsBetweenTheTwoNewestSamples) {
  world.frameDt = 0.1;
  auto& box = AddRewindable("Box");
  AddController(10.0f, 0.05f, 0.5f);
  StartRunning();
  // Each sample finds the box one unit further along, and the samples are 0.1 s apart. A cursor
  // 0.06 s before the newest is therefore 0.6 of the way from x = 5 to x = 4, at 4.4.
  for (int x = 0; x < 6; ++x) {
    box.transform().SetPosition({float(x), 0, 0});
    world.Step();
  }
  const size_t n = samples();
  const float newest = controller->timeline().newestTime();
  Press();
  EXPECT_TRUE(controller->mIsRewinding());
  EXPECT_TRUE(Globals::s_Rewinding);
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(Globals::gRewindUsage, 1);
  // 0.01 s short of the newest sample, then one step of 0.5 * 0.1 s.
  EXPECT_NEAR(controller->GetCurrentTime(), newest - 0.06f, 1e-5f);
  // The pair around the cursor is named in the direction of the rewind: fromIndex is the later
  // sample, toIndex the earlier one.
  EXPECT_EQ(controller->fromIndex, int(n) - 1);
  EXPECT_EQ(controller->toIndex, int(n) - 2);
  EXPECT_NEAR(box.transform().position().x, 5.0f - 0.6f, 1e-4f);
}

// Running out of history ends a rewind just as letting go does, with the event, the flag and the
// effect all following. The history is then empty, so a second rewind can only go back through
// what was played after the first one ended.
TEST_F(RewindFixture, HoldingPastTheOldestSampleEndsTheRewindAndTheNextCanReachOnlyThatFar) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  auto& effect = scene().CreateObject("RewindEffect").AddComponent<TimeEffect>();
  AddController(10.0f, 0.05f, 1.0f)._effect = &effect;
  StartRunning();
  world.Step(5);  // samples at 0.2 ... 0.6
  Press();        // cursor 0.49
  EXPECT_EQ(effect.currentState, ETimeEffectState::ACTIVATING);
  world.Step(2);  // 0.39, 0.29
  EXPECT_TRUE(controller->mIsRewinding());
  world.Step();  // 0.19 is past the oldest sample
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_FALSE(Globals::s_Rewinding);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(effect.currentState, ETimeEffectState::DEACTIVATING);
  EXPECT_EQ(samples(), 0u) << "the history is discarded";
  const float endedAt = engine::Time::time();

  Press();  // the button is still "held" in the player's mind, but the timeline is empty
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(samples(), 1u);
  world.Step(3);
  // The refused press left one sample and three frames have added three more, so this time there
  // is something to go back through.
  Press();
  EXPECT_EQ(triggered, 2);
  // The cursor has to stay later than the end of the first rewind for as long as the second one
  // runs; the limit of 20 frames keeps a rewind that never ends from hanging the test.
  for (int i = 0; i < 20 && controller->mIsRewinding(); ++i) {
    EXPECT_GT(controller->GetCurrentTime(), endedAt);
    world.Step();
  }
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_EQ(Globals::gRewindUsage, 2);
}

// At speed 0.1 the cursor goes back only 0.01 s a frame, so a rewind cannot use up the history of
// ten frames and it is the release that ends it. The fifth press is refused without an event and
// without raising the count above 4.
TEST_F(RewindFixture, FourRewindsPerLevelEachEndedByItsRelease) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 0.1f);
  StartRunning();
  for (int attempt = 1; attempt <= 5; ++attempt) {
    world.Step(10);
    Press();
    EXPECT_EQ(controller->mIsRewinding(), attempt <= 4) << "attempt " << attempt;
    world.Step(2);
    Release();
    EXPECT_FALSE(controller->mIsRewinding()) << "attempt " << attempt;
  }
  EXPECT_EQ(triggered, 4);
  EXPECT_EQ(ended, 4);
  EXPECT_EQ(Globals::gRewindUsage, 4);
}

// Two conditions have to hold together: the preference is stored with a value other than 0, and
// the state is RUNNING. Each case breaks exactly one of them, and a missing key counts the same as
// a stored 0.
TEST_F(RewindFixture, LockedRewindOrAStateOtherThanRunningNeverRecordsOrStarts) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  world.Step();
  struct Case {
    const char* name;
    bool keyPresent;
    int keyValue;
    EGameState state;
  };
  const Case cases[] = {
      {"locked", false, 0, EGameState::RUNNING},     {"stored as 0", true, 0, EGameState::RUNNING},
      {"paused", true, 1, EGameState::PAUSED},       {"overview", true, 1, EGameState::LEVEL_OVERVIEW},
      {"game over", true, 1, EGameState::GAME_OVER},
  };
  for (const Case& c : cases) {
    // The key is deleted first, so that the value stored for the case before does not carry over
    // into a case without one.
    engine::Preferences::DeleteKey(Globals::TIME_REWIND_ENABLED);
    if (c.keyPresent) engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, c.keyValue);
    SetGameState(c.state);
    world.Step(3);
    Press();
    world.Step();
    EXPECT_EQ(samples(), 0u) << c.name;
    EXPECT_EQ(triggered, 0) << c.name;
    EXPECT_FALSE(controller->m_Enabled) << c.name;
  }
}

// While the game is not running the controller neither moves the cursor nor acts on the button.
// What counts is whether the button is down in the first running frame, not what happened to it in
// between.
TEST_F(RewindFixture, ARewindUnderWayFreezesWhileTheGameIsNotRunning) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(10);
  Press();
  const float cursor = controller->GetCurrentTime();
  SetGameState(EGameState::PAUSED);
  world.Step(5);
  EXPECT_TRUE(controller->mIsRewinding());
  EXPECT_TRUE(Globals::s_Rewinding);
  EXPECT_FLOAT_EQ(controller->GetCurrentTime(), cursor);
  SetGameState(EGameState::RUNNING);
  world.Step();
  EXPECT_LT(controller->GetCurrentTime(), cursor) << "still held: the rewind runs on";

  // Let go while paused: play resumes with the button up, and the rewind ends there.
  SetGameState(EGameState::PAUSED);
  Release();
  world.Step(3);
  EXPECT_TRUE(controller->mIsRewinding()) << "frozen until play resumes";
  SetGameState(EGameState::RUNNING);
  world.Step();
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_FALSE(Globals::s_Rewinding);
  EXPECT_EQ(ended, 1);

  // Let go and hold it again while paused: the rewind goes on after the pause.
  world.Step(10);
  // The first rewind is over, so this is a new one, through the ten frames just played.
  Press();
  SetGameState(EGameState::PAUSED);
  Release();
  Press();
  SetGameState(EGameState::RUNNING);
  const float held = controller->GetCurrentTime();
  world.Step();
  EXPECT_TRUE(controller->mIsRewinding());
  EXPECT_LT(controller->GetCurrentTime(), held);
}

// A rewind moves between two samples, so a single one is not enough to start. The press must then
// leave the count alone, or the player would lose one of the four rewinds for nothing.
TEST_F(RewindFixture, APressWithOnlyOneSampleRecordedCostsNoRewind) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step();
  ASSERT_EQ(samples(), 1u) << "the level has just started";
  Press();
  EXPECT_FALSE(controller->mIsRewinding());
  EXPECT_EQ(triggered, 0);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(Globals::gRewindUsage, 0);
  world.Step(3);
  Press();
  EXPECT_TRUE(controller->mIsRewinding()) << "with a history to go back through, a press rewinds";
  EXPECT_EQ(Globals::gRewindUsage, 1);
}

// Moves along x at a steady speed in the physics steps, as a body does.
class SteadyMover : public ProbeRewindable {
 public:
  float speed = 6.0f;
  void OnPhysicsStep() override {
    glm::vec3 p = transform().position();
    // At speed 6 a step of 0.02 s moves it by 0.12.
    p.x += speed * engine::Time::fixedDeltaTime();
    transform().SetPosition(p);
  }
};

TEST_F(RewindFixture, EachSampleIsStampedWithTheTimeItsPoseBelongsTo) {
  world.frameDt = 1.0 / 60.0;  // frames and physics steps out of step
  auto& mover = AddRewindable<SteadyMover>("Mover");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.StepSeconds(1.0);
  const RewindTimeline& timeline = controller->timeline();
  ASSERT_GT(samples(), 10u);
  // The speed worked out between neighbouring samples is even only if each is stamped with the
  // physics clock. Four frames of 1/60 s, for example, hold three or four physics steps, so stamps
  // of frame time would give 5.4 or 7.2 there instead of 6.
  for (size_t i = 1; i < samples(); ++i) {
    const float dt = timeline.time(i) - timeline.time(i - 1);
    const float dx = mover.positions()[i].x - mover.positions()[i - 1].x;
    EXPECT_NEAR(dx / dt, mover.speed, 0.01f) << "sample " << i;
  }
}

// Moves along x at a steady speed every frame outside a rewind, as a platform does.
class FrameMover : public ProbeRewindable {
 public:
  float speed = 6.0f;
  void OnFrame() override {
    // During a rewind the controller sets the pose; moving on here as well would add the frame's
    // own step to it.
    if (Globals::s_Rewinding) return;
    glm::vec3 p = transform().position();
    p.x += speed * engine::Time::deltaTime();
    transform().SetPosition(p);
  }
};

// The remainder of time between physics steps has to be rewound too. Otherwise a body moved by
// physics and a platform moved by frames would come out of a rewind shifted against each other by
// up to a step, though both were put back on the same sample.
TEST_F(RewindFixture, AfterARewindThePhysicsStepsFallAmongTheFramesAsTheyDidAtTheMomentReached) {
  world.frameDt = 1.0 / 60.0;  // five steps to six frames: a frame without a step every sixth
  auto& platform = AddRewindable<FrameMover>("Platform");
  auto& body = AddRewindable<SteadyMover>("Body");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  // The platform moves every frame, so its place names the frame; the body's place then says where
  // the physics steps were.
  std::vector<glm::vec2> original;
  for (int i = 0; i < 90; ++i) {
    world.Step();
    original.emplace_back(platform.transform().position().x, body.transform().position().x);
  }
  // Rewinds of several lengths end with the steps in several places among the frames.
  for (double length : {0.3, 0.37, 0.45}) {
    Press();
    world.StepSeconds(length);
    Release();
    for (int i = 0; i < 20; ++i) {
      world.Step();
      const float x = platform.transform().position().x;
      // The platform moves 0.1 a frame, so a tolerance of 0.001 can match only one place. The body
      // moves 0.12 a physics step, so a step that falls in the wrong frame shows clearly in the
      // check below.
      auto was = std::find_if(original.begin(), original.end(),
                              [&](const glm::vec2& o) { return std::fabs(o.x - x) < 1e-3f; });
      ASSERT_NE(was, original.end()) << "the platform goes on as it went";
      EXPECT_NEAR(body.transform().position().x, was->y, 1e-3f)
          << "the body beside it as it was then, " << i << " frames after a rewind of " << length << " s";
    }
    // The next rewind goes back through the frames played since this one, so the list is filled
    // afresh. Sixty frames are a second, more than the longest rewind of 0.45 s.
    original.clear();
    for (int i = 0; i < 60; ++i) {
      world.Step();
      original.emplace_back(platform.transform().position().x, body.transform().position().x);
    }
  }
}

// Two good frames are followed by one with a position that is not a number, one good frame at {4,
// 5, 6}, and one where both rotation and position are bad. Each bad frame still gets its sample,
// with the last good pose repeated, so the columns stay as long as the timeline and there is never
// a bad value to interpolate from.
TEST_F(RewindFixture, ANonFinitePoseIsNeverRecordedTheLastFiniteOneIsKept) {
  world.frameDt = 0.1;
  auto& box = AddRewindable("Box", {1, 2, 3});
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  box.transform().SetPosition({nan, 0, 0});
  world.Step();
  box.transform().SetPosition({4, 5, 6});
  world.Step();
  box.transform().SetRotation(glm::quat(nan, 0, 0, 0));
  box.transform().SetPosition({inf, 0, 0});
  world.Step();
  const size_t n = samples();
  ASSERT_EQ(n, 5u);
  const std::vector<glm::vec3> want = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {4, 5, 6}};
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(box.positions()[i], want[i]) << "sample " << i;
    EXPECT_EQ(box.rotations()[i], glm::quat(1, 0, 0, 0)) << "sample " << i;
  }
  Press();
  world.Step(2);
  const glm::vec3 p = box.transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

// The rewind takes objects off their parents, so destroying the root no longer takes the piece
// along through the hierarchy. The controller has to remove the piece itself, and afterwards only
// the box is left in its list.
TEST_F(RewindFixture, ARunTimeObjectRemovedByARewindTakesItsRewindableChildrenWithIt) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(5);
  engine::SceneObject& root = scene().CreateObject("Spawned");
  auto& rootProbe = root.AddComponent<ProbeRewindable>();
  rootProbe.type = ERewindableType::RUN_TIME;
  rootProbe.state = 0;
  engine::SceneObject& piece = scene().CreateObject("Piece", &root.transform());
  auto& pieceProbe = piece.AddComponent<ProbeRewindable>();
  pieceProbe.state = 0;
  controller->AddRewindable(root, true);
  engine::Ref<engine::SceneObject> rootRef(&root), pieceRef(&piece);
  world.Step(5);
  ASSERT_EQ(controller->objects().size(), 3u);
  Press();
  // The root has to go when the cursor passes back beyond its first sample, about five frames; the
  // limit only stops a test that fails. The piece is looked at a frame later.
  for (int i = 0; i < 20 && rootRef; ++i) world.Step();
  EXPECT_FALSE(rootRef);
  world.Step();
  EXPECT_FALSE(pieceRef) << "the child, unparented by the rewind, goes with it";
  EXPECT_EQ(controller->objects().size(), 1u);
}

// ---- states handed back ----

// A level clock in miniature: whole seconds are its state.
class ClockProbe : public TimeRewindable {
 public:
  float remaining = 0.0f;
  // The cast drops the fraction, so a clock comes back up to a second lower than it was recorded.
  int GetState() override { return static_cast<int>(remaining); }
  void RestoreState(int s) override { remaining = static_cast<float>(s); }
};

// The state always comes from the earlier of the two samples around the cursor, and it is handed
// over again on every rewind frame, not just when the pair changes. RestoreState therefore has to
// bear being called repeatedly with the same value. Objects are served from the back of the list,
// which is why B comes before A.
TEST_F(RewindFixture, EveryRewindFrameHandsBackTheEarlierSamplesStateFromTheLastObjectToTheFirst) {
  world.frameDt = 0.1;
  std::vector<std::string> calls;
  auto& a = AddRewindable("A");
  auto& b = AddRewindable("B");
  auto& silent = AddRewindable("Silent");  // keeps the base state: pose only
  auto& clock = AddRewindable<ClockProbe>("Clock");
  a.callLog = b.callLog = &calls;
  AddController(10.0f, 0.05f, 0.25f);
  StartRunning();
  for (int tick = 0; tick < 4; ++tick) {
    a.state = 10 + tick;
    b.state = 20 + tick;
    clock.remaining = 12.7f - tick;
    world.Step();
  }
  // Samples at 0.2 to 0.5: A 10..13, B 20..23, the clock 12.7 down to 9.7. The cursor starts at
  // 0.5 - 0.01 - 0.025 and moves back 0.025 a frame: three frames between the two newest samples,
  // then four between each earlier pair.
  Press();
  world.Step(4);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"B=22", "A=12", "B=22", "A=12", "B=22", "A=12", "B=21", "A=11", "B=21", "A=11"}));
  EXPECT_TRUE(silent.restored.empty());
  EXPECT_FLOAT_EQ(clock.remaining, 11.0f) << "11.7 s recorded comes back as 11 s";
  // Four more frames take the cursor from 0.365 to 0.265, below the sample at 0.3, so the first
  // sample, recorded at 12.7, is now the earlier one.
  world.Step(4);
  EXPECT_FLOAT_EQ(clock.remaining, 12.0f) << "12.7 s recorded comes back as 12 s";
}

// ---- late adoption ----

TEST_F(RewindFixture, ALateObjectGetsFillerSamplesAndIsNeverHandedTheirState) {
  // An object adopted late needs a row for each sample already taken, so that its column lines up
  // with the others. The four fillers repeat its pose at adoption and carry DESTRUCTION_STATE,
  // which marks them as no real state.
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(4);
  engine::SceneObject& late = scene().CreateObject("Late");
  late.transform().SetPosition({3, 0, 0});
  auto& probe = late.AddComponent<ProbeRewindable>();
  probe.state = 7;
  controller->AddRewindable(late, false);
  EXPECT_FLOAT_EQ(probe.creationTimeStamp, engine::Time::time());
  ASSERT_EQ(probe.positions().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(probe.positions()[i], glm::vec3(3, 0, 0));
    EXPECT_EQ(probe.states()[i], DESTRUCTION_STATE);
  }
  controller->AddRewindable(late, true);  // adopted already: nothing changes
  EXPECT_EQ(controller->objects().size(), 2u);

  for (int x = 4; x < 7; ++x) {
    late.transform().SetPosition({float(x), 0, 0});
    world.Step();
  }
  Press();
  // The rewind runs through the three real samples and on through the fillers until the history is
  // used up.
  for (int i = 0; i < 40 && controller->mIsRewinding(); ++i) world.Step();
  for (int s : probe.restored) EXPECT_EQ(s, 7);
  EXPECT_FALSE(probe.restored.empty());
  EXPECT_EQ(late.transform().position(), glm::vec3(3, 0, 0)) << "rewound to before its adoption: the filler pose";
}

// The children join the list right after their root, but only the object passed in gets a creation
// time; the piece keeps -1. Objects adopted one by one are stamped each.
TEST_F(RewindFixture, AddRewindableWithChildrenStampsOnlyTheRoot) {
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(3);
  engine::SceneObject& root = scene().CreateObject("Broken");
  auto& rootProbe = root.AddComponent<ProbeRewindable>();
  auto& piece = scene().CreateObject("Piece", &root.transform()).AddComponent<ProbeRewindable>();
  auto& lone = scene().CreateObject("Lone").AddComponent<ProbeRewindable>();
  controller->AddRewindable(root, true);
  controller->AddRewindable(lone.object(), false);
  EXPECT_FLOAT_EQ(rootProbe.creationTimeStamp, engine::Time::time());
  EXPECT_FLOAT_EQ(piece.creationTimeStamp, -1.0f);
  EXPECT_EQ(controller->objects(), (std::vector<TimeRewindable*>{&rootProbe, &piece, &lone}));

  // Dropping a child also discards its recorded poses, while the root and the unrelated object
  // keep their places in the order.
  controller->RemoveChildren(std::vector<TimeRewindable*>{&piece});
  EXPECT_EQ(controller->objects(), (std::vector<TimeRewindable*>{&rootProbe, &lone}));
  EXPECT_TRUE(piece.positions().empty());
}

// ---- deferred destruction ----

// A pickup in miniature: taken out of play by deactivating and marking itself.
class Collectable : public ProbeRewindable {
 public:
  // Being inactive is what records the object as gone, so the samples before and after Collect
  // differ without any extra field.
  int GetState() override { return object().activeSelf() ? 1 : DESTRUCTION_STATE; }
  void RestoreState(int s) override {
    ProbeRewindable::RestoreState(s);
    // The same state arrives on each rewind frame, so the mark is what tells the first return from
    // the later ones. Without this test the object would try to leave the destruction list again
    // and again.
    if (s != 1 || !isMarkedToDestroy) return;
    mController->RemoveFromDestruction(*this);
    isMarkedToDestroy = false;
    object().SetActive(true);
  }
  // The object is only hidden and put on the controller's list. It has to outlive its collection
  // for as long as a rewind can bring it back, and the controller destroys it later.
  void Collect() {
    object().SetActive(false);
    isMarkedToDestroy = true;
    mController->AddForDestruction(*this);
  }
};

// Once the rewind has brought it back, the mark must be gone from the list as well. The 3 s played
// afterwards are three whole windows, long enough for a mark left behind to be carried out.
TEST_F(RewindFixture, ACollectedObjectRewoundToBeforeItsMarkComesBackAndStays) {
  world.frameDt = 0.1;
  auto& pickup = AddRewindable<Collectable>("Pickup");
  engine::Ref<engine::SceneObject> pickupObject(&pickup.object());
  AddController(1.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(5);
  pickup.Collect();
  EXPECT_EQ(controller->markedForDestruction().size(), 1u);
  world.Step(2);
  Press();
  for (int i = 0; i < 5 && pickup.isMarkedToDestroy; ++i) world.Step();
  EXPECT_TRUE(pickupObject->activeSelf());
  EXPECT_TRUE(controller->markedForDestruction().empty());
  Release();
  world.StepSeconds(3.0);
  ASSERT_TRUE(pickupObject);
  EXPECT_EQ(pickup.preDestructionCalls, 0);
}

// With a window of 1 s the oldest sample passes the mark about a second after the pickup is
// collected. The loop checks before each step that the object is still there, so destruction a
// frame early fails as well as a frame late.
TEST_F(RewindFixture, AMarkIsCarriedOutOnceTheOldestSampleIsLaterThanIt) {
  world.frameDt = 0.1;
  auto& pickup = AddRewindable<Collectable>("Pickup");
  engine::Ref<engine::SceneObject> pickupObject(&pickup.object());
  AddController(1.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(5);
  pickup.Collect();
  const float mark = pickup.destructionTimeStamp;
  do {
    ASSERT_TRUE(pickupObject) << "destroyed while a rewind could still reach the mark";
    ASSERT_LT(engine::Time::time(), 10.0f);
    world.Step();
  } while (controller->timeline().oldestTime() <= mark);
  EXPECT_FALSE(pickupObject) << "the frame whose oldest sample passed the mark destroyed it";
  EXPECT_TRUE(controller->objects().empty());
}

// The clock runs on during a rewind while the world goes back, so a mark left at its old time
// would come due too early. It is moved on by the gap between the clock and the moment reached: a
// mark made 0.3 s before that moment ends up 0.3 s before the release.
TEST_F(RewindFixture, AMarkARewindDidNotReachIsCarriedOutAWindowAfterItWasMadeOnTheClockPlayedOn) {
  world.frameDt = 0.1;
  auto& pickup = AddRewindable<Collectable>("Pickup");
  int preDestruction = 0;
  struct Counter : Collectable {
    // The count lives in the test, as the object is destroyed before it is read.
    int* calls = nullptr;
    void PreDestructionProc() override { ++*calls; }
  };
  auto& counted = AddRewindable<Counter>("Counted");
  counted.calls = &preDestruction;
  engine::Ref<engine::SceneObject> countedObject(&counted.object());
  AddController(2.0f, 0.05f, 0.5f);
  StartRunning();
  world.Step(5);
  pickup.Collect();
  counted.Collect();
  const double mark = counted.destructionTimeStamp;
  world.Step(5);
  Press();
  world.Step();
  EXPECT_GT(controller->GetCurrentTime(), mark) << "the rewind does not reach the mark";
  Release();
  // The world is that of the sample the rewind ended on, and the mark as long before it as it was.
  const double released = engine::Time::time();
  EXPECT_NEAR(counted.destructionTimeStamp, mark + (released - controller->GetCurrentTime()), 1e-4);
  // From the moved mark it takes one full window until no sample from before it is left. The loop
  // allows 0.15 s beyond that, one and a half frames.
  const double due = counted.destructionTimeStamp + controller->timelineLength;
  while (countedObject && engine::Time::time() < released + 5.0) {
    EXPECT_LT(engine::Time::time(), due + 0.15) << "carried out a window after the mark";
    world.Step();
  }
  EXPECT_FALSE(countedObject);
  EXPECT_GE(engine::Time::time(), due);
  EXPECT_EQ(preDestruction, 1);
  EXPECT_TRUE(controller->markedForDestruction().empty());
  EXPECT_EQ(controller->objects().size(), 0u);
}

// The copy goes in two stages. It is due 0.5 s after it was handed over and stays a window of 1 s
// longer, so it is still there at 1.4 s and hidden at 1.6 s. The hidden copy is then kept for
// another window, since a rewind may yet reach back to when it lay there.
TEST_F(RewindFixture, ABrokenCopyLiesAboutAsLongAsARewindCanReachItThenGoesOnASampleAndComesBackOnARewindToThen) {
  world.frameDt = 0.05;
  engine::SceneObject& copyObject = scene().CreateObject("Broken Copy");
  auto& copy = copyObject.AddComponent<Breakable>();
  copy.type = ERewindableType::RUN_TIME;
  copy.destructionTime = 0.5f;
  engine::SceneObject& piece = scene().CreateObject("Piece", &copyObject.transform());
  piece.AddComponent<TimeRewindable>();
  // The reference tells whether the object still exists; the plain reference beside it may not be
  // used once that is false.
  engine::Ref<engine::SceneObject> alive(&copyObject);
  AddController(1.0f, 0.05f, 1.0f);
  StartRunning();
  controller->AddRewindable(copyObject, true);  // as a breaking ledge hands over its copy
  // Due after half a second, it lies about for a window more: every moment a rewind reaches in
  // that time has it there.
  world.StepSeconds(1.4);
  ASSERT_TRUE(alive);
  EXPECT_TRUE(copyObject.activeSelf() && piece.activeSelf());
  world.StepSeconds(0.2);
  ASSERT_TRUE(alive) << "not destroyed while a rewind can reach it lying there";
  EXPECT_FALSE(copyObject.activeSelf() || piece.activeSelf()) << "gone, pieces and all";
  EXPECT_EQ(copy.GetState(), Breakable::kGone);
  const double wentAt = copy.destructionTimeStamp;
  // A rewind to a moment it lay there brings it back, pieces and all; let go there, it goes again
  // when it went.
  Press();
  world.StepSeconds(0.4);
  Release();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(copyObject.activeSelf() && piece.activeSelf()) << "back where it lay";
  const double reached = controller->GetCurrentTime();
  // It originally went wentAt - reached after the moment the rewind ended on, so it is due again
  // after the same span from now. The tolerance of 0.11 is two frames and a little.
  const double goesAt = engine::Time::time() + (wentAt - reached);
  while (copyObject.activeSelf() && engine::Time::time() < goesAt + 1.0) world.Step();
  EXPECT_NEAR(engine::Time::time(), goesAt, 0.11) << "gone when it went then";
  // Destroyed for good once no rewind can reach back to before it went.
  world.StepSeconds(0.9);
  EXPECT_TRUE(alive);
  // At 0.9 s after it went a rewind could still reach it; at 1.2 s the window of 1 s has moved
  // past.
  world.StepSeconds(0.3);
  EXPECT_FALSE(alive);
}

// ---- run-time objects ----

// Counts its last call in a place that outlives it.
struct Told : ProbeRewindable {
  int* calls = nullptr;
  void PreDestructionProc() override { ++*calls; }
};

// What happens before an object's first sample depends on its type: a RUN_TIME object is destroyed
// there, whether or not it records a state, while one from a pool is only deactivated and stays in
// the list for its next use.
TEST_F(RewindFixture, ASpawnedObjectLastsUntilTheCursorPassesBackBeyondItsFirstSample) {
  world.frameDt = 0.1;
  AddRewindable("Box");
  AddController(10.0f, 0.05f, 1.0f);
  StartRunning();
  world.Step(9);  // to t = 1.0
  int calls = 0;
  engine::SceneObject& withState = scene().CreateObject("Copy");
  auto& copy = withState.AddComponent<Told>();
  copy.calls = &calls;
  copy.type = ERewindableType::RUN_TIME;
  copy.state = 0;
  engine::SceneObject& stateless = scene().CreateObject("Stateless");
  stateless.AddComponent<ProbeRewindable>().type = ERewindableType::RUN_TIME;
  // A pool's copy, taken for the first time: inactive in the pool until then.
  engine::SceneObject& pooled = scene().CreateObject("Shot");
  auto& shot = pooled.AddComponent<ProbeRewindable>();
  shot.state = 1;
  controller->AddRewindable(withState, false);
  controller->AddRewindable(stateless, false);
  controller->AddRewindable(pooled, false);
  shot.type = ERewindableType::FROM_OBJECT_POOL;
  // Adoption has filled the earlier rows, so the present size is the index of the first row
  // recorded from life. The index holds because the window of 10 s is far longer than the 2 s
  // played, so no row is dropped.
  const size_t firstSample = controller->timeline().size();  // the next sample is their first
  engine::Ref<engine::SceneObject> copyRef(&withState), statelessRef(&stateless);
  world.Step(10);
  const float first = controller->timeline().time(firstSample);
  Press();
  // While the cursor is later than the first sample, the objects must still be there. On reaching
  // it, the earlier sample of the pair is a filler and they go.
  while (controller->GetCurrentTime() > first) {
    ASSERT_TRUE(copyRef) << "destroyed at cursor " << controller->GetCurrentTime() << ", after its first sample";
    ASSERT_TRUE(pooled.activeSelf());
    world.Step();
  }
  EXPECT_FALSE(copyRef) << "the earlier sample predates it: it did not exist yet";
  EXPECT_EQ(calls, 1) << "told right before";
  EXPECT_FALSE(statelessRef) << "with or without a state";
  EXPECT_FALSE(pooled.activeSelf()) << "back in the pool, where it waited";
  ASSERT_EQ(controller->objects().size(), 2u) << "the pool's copy stays recorded";
  Release();
}

// ---- what a rewind does to the objects ----

TEST_F(RewindFixture, ABodyComesBackDynamicWithGravityAndItsClipsAndSoundAreSwitched) {
  // The body starts kinematic and without gravity, the opposite of what it has after the release,
  // so the test can tell a body that is set dynamic from one that merely gets its old settings
  // back.
  world.frameDt = 0.1;
  engine::SceneObject& crate = scene().CreateObject("Crate");
  auto& body = crate.AddComponent<engine::Rigidbody>();
  body.SetKinematic(true);
  body.SetUseGravity(false);
  auto& clips = crate.AddComponent<engine::Animation>();
  auto& audio = crate.AddComponent<engine::AudioSource>();
  audio.clip = "rewind_loop";
  audio.loop = true;
  // Playing and then pausing leaves the source with a sound to resume: it is heard during the
  // rewind and goes back to being paused at the end.
  audio.Play();
  audio.Pause();
  crate.AddComponent<TimeRewindable>();
  AddController(10.0f, 0.05f, 0.1f);
  StartRunning();
  world.Step(5);
  Press();
  EXPECT_TRUE(body.isKinematic());
  EXPECT_FALSE(body.useGravity());
  EXPECT_FALSE(clips.enabled());
  EXPECT_TRUE(audio.isPlaying()) << "the object's own sound plays along with the rewind";
  Release();
  EXPECT_FALSE(body.isKinematic()) << "dynamic after a rewind, whatever it was before";
  EXPECT_TRUE(body.useGravity());
  EXPECT_TRUE(clips.enabled());
  EXPECT_TRUE(audio.isPaused());
}

// A release between two samples takes the world back to the earlier one, because only a sample
// holds recorded velocities. From there the body has to repeat its first fall, which is compared
// against what was noted frame by frame.
TEST_F(RewindFixture, AFallingBodyLeavesARewindOnASampleAtTheSpeedItHadThereAndFallsOnAsItFell) {
  world.frameDt = 1.0 / 60.0;
  engine::SceneObject& crate = scene().CreateObject("Crate");
  crate.transform().SetPosition({0, 50, 0});
  auto& body = crate.AddComponent<engine::Rigidbody>();
  crate.AddComponent<engine::BoxCollider>();
  auto& rewindable = crate.AddComponent<TimeRewindable>();
  AddController(10.0f, 0.05f, 1.5f);
  StartRunning();
  struct Seen {
    double clock;
    glm::vec3 position, velocity;
  };
  std::vector<Seen> fall;  // the physics clock, pose and speed after every frame
  for (int i = 0; i < 60; ++i) {
    world.Step();
    fall.push_back({engine::Time::fixedTime(), crate.transform().position(), body.velocity()});
  }
  ASSERT_LT(fall.back().velocity.y, -9.0f) << "a second of free fall";
  // Looks the fall up by physics clock. A frame without a physics step repeats the clock and the
  // pose of the one before, so the first match serves.
  auto at = [&](double clock) {
    for (const Seen& s : fall)
      if (std::fabs(s.clock - clock) < 1e-4) return s;
    ADD_FAILURE() << "no frame at " << clock;
    return Seen{};
  };
  ASSERT_NE(rewindable.detail(0), nullptr) << "a body records its velocities";
  const double target = controller->timeline().newestTime() - 0.4;
  Press();
  while (controller->GetCurrentTime() > target) world.Step();
  const double cursor = controller->GetCurrentTime();
  Release();
  // The world went the rest of the way back to the earlier sample around the cursor.
  const double sample = controller->GetCurrentTime();
  EXPECT_LE(sample, cursor);
  EXPECT_GT(sample, cursor - 0.05 - 1e-4) << "at most one interval further";
  const Seen then = at(sample);
  EXPECT_NEAR(glm::length(crate.transform().position() - then.position), 0.0f, 1e-4f);
  EXPECT_FALSE(body.isKinematic());
  EXPECT_NEAR(glm::length(body.velocity() - then.velocity), 0.0f, 0.01f) << "not from rest";
  // Falling on as it fell then, step for step.
  const double released = engine::Time::fixedTime();
  for (int i = 0; i < 12; ++i) {
    world.Step();
    // The physics time since the release, counted from the sample reached, gives the matching
    // moment of the first fall. Twelve frames are 0.2 s, less than the 0.4 s rewound, so the
    // moment is always among those noted.
    const Seen was = at(sample + (engine::Time::fixedTime() - released));
    EXPECT_NEAR(glm::length(crate.transform().position() - was.position), 0.0f, 0.005f) << "frame " << i;
  }
}

// Recorded poses are world poses, so a parent that moves during the rewind would shift its child a
// second time. The parent is put back at the release, and that must not move the rider.
TEST_F(RewindFixture, ObjectsAreUnparentedWhileRewindingAndGoBackToTheParentTheyStartedWith) {
  world.frameDt = 0.1;
  engine::SceneObject& platform = scene().CreateObject("Platform");
  platform.transform().SetPosition({10, 0, 0});
  auto& rider = AddRewindable("Rider", {1, 0, 0}, &platform.transform());
  AddController(10.0f, 0.05f, 0.2f);
  StartRunning();
  world.Step(5);
  Press();
  EXPECT_EQ(rider.transform().parent(), nullptr);
  const glm::vec3 world_pose = rider.transform().position();
  Release();
  EXPECT_EQ(rider.transform().parent(), &platform.transform());
  EXPECT_EQ(rider.transform().position(), world_pose);
}

// The object is both in the list and marked when the scene destroys it without asking the
// controller. Both entries have to go, as the controller would otherwise keep a pointer to a dead
// object.
TEST_F(RewindFixture, AnObjectDestroyedBySomeoneElseIsForgotten) {
  world.frameDt = 0.1;
  AddRewindable("Keep");
  auto& doomed = AddRewindable("Doomed");
  AddController(10.0f, 0.05f, 0.5f);
  StartRunning();
  world.Step(3);
  controller->AddForDestruction(doomed);
  scene().Destroy(doomed.object());
  world.Step(3);
  EXPECT_EQ(controller->objects().size(), 1u);
  EXPECT_TRUE(controller->markedForDestruction().empty());
  // A whole rewind and some recording afterwards go through the list again, where an entry left
  // behind would be used.
  Press();
  world.Step(2);
  Release();
  world.Step(3);
}

// ---- the debug read-out ----

class DebugTextProbe : public engine::Component {
 public:
  std::string text;
  void Describe(engine::Fields& f) override {
    // The controller reaches its debug text through the method name, so a probe that registers
    // SetText can stand in for a real text component.
    f.Method("SetText", [this](const engine::MethodArg& a) { text = a.String(); });
  }
};

// The window of 0.5 s with samples 0.1 s apart settles at 5 + 1 = 6. Eight frames after the pickup
// is collected its mark has left the window, so the object count drops to 1 and its name is added
// to the list below.
TEST_F(RewindFixture, TheDebugTextCountsSamplesAndObjectsAndListsWhatWasDestroyed) {
  world.frameDt = 0.1;
  auto& pickup = AddRewindable<Collectable>("Pickup");
  AddRewindable("Box");
  auto& text = scene().CreateObject("Debug").AddComponent<DebugTextProbe>();
  AddController(0.5f, 0.05f, 1.0f).debugText = &text;
  StartRunning();
  world.Step();
  EXPECT_EQ(text.text, "1 Record Size \n Objects : 2\n");
  pickup.Collect();
  world.Step(8);
  EXPECT_EQ(text.text, "6 Record Size \n Objects : 1\n\nPickup Destroyed");
}

}  // namespace

namespace {

// ---- level files ----

TEST(RewindLevelFile, SettingsComeFromTheFileAndABadOneIsRefusedNamingTheField) {
  // The crate is not handed over by the test: the controller finds it in the scene by itself
  // within the first frame.
  testing_support::TestWorld world;
  world.LoadText(R"({"objects": [
    {"id": "crate", "name": "Crate", "components": [{"type": "TimeRewindable", "rewindableType": "RUN_TIME"}]},
    {"name": "Rewind", "components": [{"type": "TimeRewindController", "timelineLength": 10,
                                       "recordInterval": 0.05, "rewindSpeed": 2}]}]})");
  world.Step();
  auto* controller = world.scene().FindObjectOfType<TimeRewindController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->rewindSpeed, 2.0f);
  ASSERT_EQ(controller->objects().size(), 1u);
  EXPECT_EQ(controller->objects()[0]->type, ERewindableType::RUN_TIME);

  // Zero is refused for the interval and the speed, and a negative number for the window.
  for (const char* bad : {R"("recordInterval": 0)", R"("timelineLength": -1)", R"("rewindSpeed": 0)"}) {
    std::string text =
        std::string(R"({"objects": [{"name": "Rewind", "components": [{"type": "TimeRewindController", )") + bad +
        "}]}]}";
    // Takes the name between the first two quotes, so that the error is checked for the very field
    // that was set wrong.
    const std::string field = std::string(bad).substr(1, std::string(bad).find('"', 1) - 1);
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "broken_level"); },
                                                             {field, "broken_level"}))
        << bad;
  }
}

// The capacity is not the number of samples in the window: an interval of 0.05 s over 10 s makes
// 200 of them, but 500 rows are expected.
TEST(RewindLevelFile, CapacityTheSettingsCallForGrowsByPowersOfTenOfTheInterval) {
  struct Case {
    float interval, length;
    int unitRecordSize;
  };
  for (Case c : {Case{0.1f, 10.0f, 100}, Case{0.05f, 10.0f, 500}, Case{0.5f, 4.0f, 200}, Case{2.0f, 10.0f, 200}}) {
    testing_support::TestWorld world;
    // The settings go in before the component is added, since the capacity is worked out on adding
    // it; the test reads it without stepping a frame.
    auto made = std::make_unique<TimeRewindController>();
    made->recordInterval = c.interval;
    made->timelineLength = c.length;
    auto& controller =
        static_cast<TimeRewindController&>(world.scene().CreateObject("Rewind").AddComponent(std::move(made)));
    EXPECT_EQ(controller.unitRecordSize, c.unitRecordSize) << c.interval << " s";
  }
}

}  // namespace
