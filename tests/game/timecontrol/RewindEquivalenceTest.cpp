// The controller against the plain full-copy algorithm, frame for frame, on random scenes: the
// same time stamps and samples, the same bracket, the same poses and the same states handed back
// in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FullCopyTimeline.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"
#include "support/TestWorld.h"

namespace {

using Call = std::pair<int, int>;  // object id, state handed back

// Wanders about and changes its state at random while time runs forward.
class Wanderer : public TimeRewindable {
 public:
  // Stays with the object for life, while its index in the lists shifts when others are removed,
  // so the calls can be compared by id.
  int id = 0;
  int value = DESTRUCTION_STATE;
  // One generator, owned by RunRandomLevel, feeds every object and the test's own choices. An
  // extra draw anywhere changes the rest of the run for that seed.
  std::mt19937* rng = nullptr;
  std::vector<Call>* calls = nullptr;

  int GetState() override { return value; }
  // Notes the call and leaves `value` alone, so after a rewind the state goes on from what it was
  // before. The test checks what is handed back and in which order, not its effect.
  void RestoreState(int s) override { calls->push_back({id, s}); }
  void OnFrame() override {
    // Holds still during a rewind, or its own steps would be added to the poses the controller has
    // set and the comparison would fail.
    if (Globals::s_Rewinding) return;
    std::uniform_real_distribution<float> step(-0.3f, 0.3f);
    transform().Translate({step(*rng), step(*rng), step(*rng)}, true);
    transform().Rotate({step(*rng) * 40, step(*rng) * 40, step(*rng) * 40});
    // Changes on about one frame in seven, to a value from -1 to 3.
    if ((*rng)() % 7 == 0) value = static_cast<int>((*rng)() % 5) - 1;
  }
};

// A moving parent that records nothing: its riders' world poses change through it.
class Carrier : public engine::Component {
 public:
  std::mt19937* rng = nullptr;
  // Has no check for a rewind, so a carrier goes on moving through one. The riders' world poses
  // must match the reference all the same.
  void OnFrame() override {
    std::uniform_real_distribution<float> step(-0.2f, 0.2f);
    transform().Translate({step(*rng), 0, step(*rng)}, true);
    transform().Rotate({0, step(*rng) * 30, 0});
  }
};

// The controller's frame around the full-copy timeline.
struct FullCopyFrame {
  rewind_reference::FullCopyTimeline timeline;
  float recordInterval, rewindSpeed;
  // Game time gathered since the last sample. It starts at a full interval, so the first running
  // frame records at once; after a rewind it starts from zero and a whole interval has to pass
  // first.
  float intervalCounter;
  double cursor = 0;
  bool rewinding = false;
  // Set when this frame worked out poses, including the frame that ends a rewind. It tells the
  // test whether there is anything to compare.
  bool interpolated = false;
  bool between = false;  // a frame of this rewind has put the world between two samples
  std::vector<engine::WorldPose> poses;

  FullCopyFrame(float length, float interval, float speed)
      : timeline(length), recordInterval(interval), rewindSpeed(speed), intervalCounter(interval) {}

  // Call it after the world's step, since it reads that frame's delta, stamps and poses; it never
  // writes to the scene. A release falls through to the recording branch, so its frame already
  // counts towards the next sample, while a rewind that runs past the oldest sample returns at
  // once.
  void Frame(bool pressed, bool released, std::vector<engine::Transform*>& transforms,
             const std::vector<Wanderer*>& objects) {
    interpolated = false;
    if (pressed && !rewinding && Globals::gRewindUsage <= 3 && !timeline.timeStamps.empty()) {
      rewinding = true;
      // The same frame also takes off the speed times its delta. At 1.7 and a frame of 0.05 s the
      // first cursor lies 0.01 + 0.085 = 0.095 s before the newest stamp.
      cursor = timeline.timeStamps.back() - 0.01f;
    }
    if (released && rewinding) Stop(transforms);
    if (!rewinding) {
      intervalCounter += engine::Time::deltaTime();
      if (intervalCounter > recordInterval) {
        // Back to zero, not down by one interval: the excess is dropped, so samples lie unevenly
        // apart when frame lengths vary.
        intervalCounter = 0;
        timeline.Record(engine::Time::fixedTime(), transforms, [&](size_t i) { return objects[i]->value; });
      }
      return;
    }
    cursor -= rewindSpeed * engine::Time::deltaTime();
    // There is a front to read: a rewind starts only with a sample present, and nothing is dropped
    // before Stop.
    if (cursor < timeline.timeStamps.front()) {
      Stop(transforms);
      return;
    }
    InterpolateAt(transforms);
    between = true;
  }
  void InterpolateAt(std::vector<engine::Transform*>& transforms) {
    std::vector<engine::WorldPose> current;
    for (engine::Transform* t : transforms) current.push_back({t->position(), t->rotation()});
    timeline.Interpolate(cursor, current, poses);
    interpolated = true;
  }
  // A rewind ends on the earlier sample around the cursor (the oldest if no frame got between two):
  // every pose and every state is that sample's.
  void Stop(std::vector<engine::Transform*>& transforms) {
    const int n = static_cast<int>(timeline.timeStamps.size());
    if (n > 0) {
      // Without a frame between two samples, toIndex is still the one from an earlier rewind,
      // hence the 0.
      timeline.toIndex = between ? std::clamp(timeline.toIndex, 0, n - 1) : 0;
      timeline.fromIndex = timeline.toIndex + 1 < n ? timeline.toIndex + 1 : -1;
      // The cursor sits exactly on a stamp, and the bracket search compares strictly, so it finds
      // nothing and keeps the indices set here. With stamps 2.0 and 2.1 and the cursor on 2.0, k
      // is |(2.0 - 2.1) / (2.1 - 2.0)| = 1, which is the earlier sample itself.
      cursor = timeline.timeStamps[timeline.toIndex];
      InterpolateAt(transforms);
    }
    rewinding = between = false;
    // Comes after the interpolation, which still needs the samples. The indices and finalStates
    // outlive the flush, and the test compares them afterwards.
    timeline.Flush();
    intervalCounter = 0;
  }
};

// Plays one random level with the real controller in the scene and the reference beside it, fed
// the same input, and compares them after every frame. A failed ASSERT leaves only this function,
// so the next seed still runs.
void RunRandomLevel(unsigned seed) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  testing_support::TestWorld world;
  std::mt19937 rng(seed);
  std::vector<Call> calls;
  engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  engine::Scene& scene = world.scene();

  std::vector<Wanderer*> objects;
  std::vector<engine::Transform*> transforms;
  std::vector<engine::Transform*> carriers;
  int nextId = 0;
  auto makeWanderer = [&](engine::Transform* parent) -> Wanderer& {
    engine::SceneObject& o = scene.CreateObject("W" + std::to_string(nextId), parent);
    std::uniform_real_distribution<float> spread(-5, 5);
    o.transform().SetPositionAndRotation({spread(rng), spread(rng), spread(rng)},
                                         engine::math::Euler(spread(rng) * 30, spread(rng) * 30, 0));
    auto& w = o.AddComponent<Wanderer>();
    w.id = nextId++;
    w.rng = &rng;
    w.calls = &calls;
    w.value = static_cast<int>(rng() % 4) - 1;
    return w;
  };
  for (int i = 0; i < 3; ++i) {
    engine::SceneObject& c = scene.CreateObject("Carrier" + std::to_string(i));
    c.AddComponent<Carrier>().rng = &rng;
    carriers.push_back(&c.transform());
  }
  for (int i = 0; i < 30; ++i) {
    // Every fourth object rides a carrier: 0, 4, 8 and so on up to 28, eight riders shared among
    // the three.
    Wanderer& w = makeWanderer(i % 4 == 0 ? carriers[i % 3] : nullptr);
    objects.push_back(&w);
    transforms.push_back(&w.transform());
  }
  // Objects spawned during play come from a pool made before the controller, so that, like
  // everything else, they move before the controller samples them in each frame.
  std::vector<Wanderer*> spares;
  for (int i = 0; i < 30; ++i) {
    Wanderer& w = makeWanderer(nullptr);
    w.object().SetActive(false);
    spares.push_back(&w);
  }

  const float length = 1.5f, interval = 0.05f, speed = 1.7f;
  engine::SceneObject& co = scene.CreateObject("RewindController");
  auto made = std::make_unique<TimeRewindController>();
  made->timelineLength = length;
  made->recordInterval = interval;
  made->rewindSpeed = speed;
  auto& controller = static_cast<TimeRewindController&>(co.AddComponent(std::move(made)));
  bool press = false, release = false;
  // Captured by reference: the loop sets both flags before a step, and the controller reads them
  // during it.
  controller.SetRewindInputSource([&] { return TimeRewindController::RewindInput{press, release}; });

  world.Step();
  Globals::gRewindUsage = -1000000;  // the limit has its own test: here every press counts
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(
      Varnhal::ThirdPersonSystem::EventsRegister::GAME_CONTROLLER_STATE_CHANGED, nullptr,
      Varnhal::ThirdPersonSystem::EventParam(EGameState::RUNNING));
  FullCopyFrame reference(length, interval, speed);
  // There are no stamps yet, so this adds an empty set of lists per object, in the controller's
  // order.
  for (Wanderer* w : objects) reference.timeline.AddObject(w->transform().position(), w->transform().rotation());

  std::uniform_real_distribution<double> frameTime(1.0 / 120, 1.0 / 20);
  // What the run went through, so that a quiet run cannot pass for a match.
  int rewindFrames = 0, fullWindowTicks = 0, restoredStates = 0;
  bool holding = false;
  int holdFrames = 0;
  for (int frame = 0; frame < 700; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Objects come and go between frames while time runs forward.
    if (!reference.rewinding && !spares.empty() && rng() % 40 == 0) {
      Wanderer& w = *spares.back();
      spares.pop_back();
      w.object().SetActive(true);
      controller.AddRewindable(w.object(), false);
      // Both sides must fill the stamps already there with the pose of this moment, so this comes
      // before the next step moves the object.
      reference.timeline.AddObject(w.transform().position(), w.transform().rotation());
      objects.push_back(&w);
      transforms.push_back(&w.transform());
    }
    if (!reference.rewinding && objects.size() > 10 && rng() % 60 == 0) {
      size_t i = rng() % objects.size();
      controller.RemoveChildren(std::vector<TimeRewindable*>{objects[i]});
      // The same index goes from all three lists, so that i keeps naming one object in each.
      reference.timeline.buffers.erase(reference.timeline.buffers.begin() + i);
      objects.erase(objects.begin() + i);
      transforms.erase(transforms.begin() + i);
    }
    press = release = false;
    if (!holding && rng() % 25 == 0) {
      press = holding = true;
      // From 5 to 64 frames. A rewind may reach the oldest sample earlier; the later release then
      // finds nothing to stop, and no new press comes before it.
      holdFrames = 5 + static_cast<int>(rng() % 60);
    } else if (holding && --holdFrames <= 0) {
      release = true;
      holding = false;
    }
    world.frameDt = frameTime(rng);
    calls.clear();
    world.Step();
    reference.Frame(press, release, transforms, objects);

    ASSERT_EQ(controller.mIsRewinding(), reference.rewinding);
    const auto& stamps = reference.timeline.timeStamps;
    ASSERT_EQ(controller.timeline().size(), stamps.size());
    for (size_t s = 0; s < stamps.size(); ++s) ASSERT_EQ(controller.timeline().time(s), stamps[s]);
    ASSERT_EQ(controller.objects(), std::vector<TimeRewindable*>(objects.begin(), objects.end()));
    for (size_t i = 0; i < objects.size(); ++i) {
      const auto& b = reference.timeline.buffers[i];
      ASSERT_EQ(objects[i]->positions().size(), b.positions.size());
      for (size_t s = 0; s < b.positions.size(); ++s) {
        ASSERT_EQ(objects[i]->positions()[s], b.positions[s]) << "object " << i << " sample " << s;
        ASSERT_EQ(objects[i]->rotations()[s], b.rotations[s]) << "object " << i << " sample " << s;
        ASSERT_EQ(objects[i]->states()[s], b.states[s]) << "object " << i << " sample " << s;
      }
    }
    // Counts frames, not recording ticks: those whose stamps span more than 1.5 - 0.1 = 1.4 s.
    if (!stamps.empty() && stamps.back() - stamps.front() > length - 2 * interval) ++fullWindowTicks;
    if (!reference.interpolated) {
      ASSERT_TRUE(calls.empty());
      continue;
    }
    ++rewindFrames;
    restoredStates += static_cast<int>(calls.size());
    ASSERT_EQ(controller.GetCurrentTime(), reference.cursor);
    ASSERT_EQ(controller.toIndex, reference.timeline.toIndex);
    ASSERT_EQ(controller.fromIndex, reference.timeline.fromIndex);
    std::vector<Call> expected;
    // States are handed back from the last object to the first, so the expected calls are built in
    // that order.
    for (size_t i = objects.size(); i-- > 0;) {
      if (controller.mIsRewinding()) {
        ASSERT_EQ(transforms[i]->position(), reference.poses[i].position) << "object " << i;
        ASSERT_EQ(transforms[i]->rotation(), glm::normalize(reference.poses[i].rotation)) << "object " << i;
      } else {
        // The rewind ended on a sample, and a rider is back under its carrier: its world pose goes
        // through the carrier's, a rounding away.
        ASSERT_LT(glm::length(transforms[i]->position() - reference.poses[i].position), 1e-4f) << "object " << i;
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation.
        ASSERT_GT(std::fabs(glm::dot(transforms[i]->rotation(), glm::normalize(reference.poses[i].rotation))),
                  1.0f - 1e-5f)
            << "object " << i;
      }
      int state = reference.timeline.finalStates[i];
      if (state != DESTRUCTION_STATE) expected.push_back({objects[i]->id, state});
    }
    ASSERT_EQ(calls, expected);
    // Also covers the objects in DESTRUCTION_STATE, which get no call and so do not show up above.
    ASSERT_EQ(controller.finalStates, reference.timeline.finalStates);
  }
  EXPECT_GT(rewindFrames, 60);
  EXPECT_GT(fullWindowTicks, 60);
  EXPECT_GT(restoredStates, 500);
  EXPECT_LT(spares.size(), 30u);
}

TEST(RewindEquivalence, ControllerMatchesTheFullCopyAlgorithmFrameForFrame) {
  for (unsigned seed : {1u, 2u, 3u}) RunRandomLevel(seed);
}

}  // namespace
