// The rewind timeline against the plain full-copy algorithm, side by side in one process.
//
// For 100, 1000 and 10000 recorded objects with 60, 300 and 1200 samples of history it prints
//   rewind step ratio N objects M samples: X   (full-copy time / our time, per rewind frame)
//   record tick ratio N objects M samples: X   (the same per recording tick)
//   bytes per object per recorded second N objects M samples: X   (what our timeline holds)
// and, to show where a rewind frame goes, the share of our step spent writing the transforms on
// the main thread. Both sides work on the same objects: the same GetState and RestoreState calls,
// the same interpolation through the job system in 64 pieces, the same transform writes.
//
//   bench_rewind_timeline           every case, a few seconds
//   bench_rewind_timeline --quick   100 and 1000 objects only
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <tbb/global_control.h>

#include "../tests/game/timecontrol/FullCopyTimeline.h"
#include "engine/core/Engine.h"
#include "engine/loop/FrameLoop.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/JobSystem.h"
#include "engine/scene/SceneManager.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeRewindable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kSpacing = 0.05f;   // seconds between samples: one per recording tick
constexpr float kInterval = 0.04f;  // the controller samples when more than this built up

class BenchRewindable : public TimeRewindable {
 public:
  int value = 1;
  int restored = 0;
  int GetState() override { return value; }
  void RestoreState(int s) override { restored = s; }
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs step() until `budget` seconds or `maxSteps` steps, at least `minSteps`, with setup() untimed
// before each. Other work on the machine disturbs the median far less than the mean, and the
// fastest step least of all.
struct StepTimes {
  double median, fastest;
};
template <class Setup, class Step>
StepTimes PerStep(Setup&& setup, Step&& step, double budget, int minSteps, int maxSteps) {
  std::vector<double> times;
  double spent = 0;
  while (static_cast<int>(times.size()) < maxSteps && (static_cast<int>(times.size()) < minSteps || spent < budget)) {
    setup();
    auto t0 = Clock::now();
    step();
    times.push_back(Seconds(t0, Clock::now()));
    spent += times.back();
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return {times[times.size() / 2], *std::min_element(times.begin(), times.end())};
}

struct Result {
  double rewindRatio, recordRatio, bytesPerObjectSecond, ourStep, ourFastestStep, applyShare, threadsAgainstOne;
};

Result RunCase(int objects, int samples) {
  engine::Engine engine;
  engine::FrameLoop loop(engine);
  engine.scenes().SetActive(std::make_unique<engine::Scene>("bench"));
  engine::Scene& scene = *engine.activeScene();
  std::vector<BenchRewindable*> rewindables;
  std::vector<engine::Transform*> transforms;
  for (int i = 0; i < objects; ++i) {
    engine::SceneObject& o = scene.CreateObject("Object");
    o.transform().SetPosition({float(i % 100), 0, float(i / 100)});
    auto& r = o.AddComponent<BenchRewindable>();
    r.value = i % 5;
    rewindables.push_back(&r);
    transforms.push_back(&o.transform());
  }
  const float length = (samples - 0.5f) * kSpacing;  // settles at `samples` samples
  engine::SceneObject& co = scene.CreateObject("RewindController");
  auto made = std::make_unique<TimeRewindController>();
  made->timelineLength = length;
  made->recordInterval = kInterval;
  made->rewindSpeed = 1.0f;
  auto& controller = static_cast<TimeRewindController&>(co.AddComponent(std::move(made)));
  bool press = false;
  controller.SetRewindInputSource([&] { return TimeRewindController::RewindInput{press, false}; });
  loop.RunFrame(0.0);  // creation and start steps
  controller.m_Enabled = true;
  Globals::gRewindUsage = -1000000;

  rewind_reference::FullCopyTimeline reference(length);
  for (engine::Transform* t : transforms) reference.AddObject(t->position(), t->rotation());

  engine::Time::State& time = engine::Time::state();
  time.deltaTime = kSpacing;
  auto advance = [&] {
    time.time += kSpacing;
    time.fixedTime += kSpacing;  // samples are stamped with the physics clock
    for (size_t i = 0; i < transforms.size(); ++i) {
      transforms[i]->Translate({0.01f, 0, 0.02f}, true);
      transforms[i]->Rotate({0.5f, 3.0f, 0.0f});
    }
  };
  auto referenceRecord = [&] {
    reference.Record(engine::Time::time(), transforms, [&](size_t i) { return rewindables[i]->GetState(); });
  };
  // Fill both histories, then a few ticks with the window full.
  for (int s = 0; s < samples + 2; ++s) {
    advance();
    controller.OnFrame();
    referenceRecord();
  }

  // Recording ticks at the full window, the oldest sample going every tick. Both sides tick in
  // turn, so that they keep the same history.
  std::vector<double> ours, full;
  double spent = 0;
  while (ours.size() < 5 || (ours.size() < 200 && spent < 0.1)) {
    advance();
    auto t0 = Clock::now();
    controller.OnFrame();
    auto t1 = Clock::now();
    referenceRecord();
    auto t2 = Clock::now();
    ours.push_back(Seconds(t0, t1));
    full.push_back(Seconds(t1, t2));
    spent += Seconds(t0, t2);
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double oursRecord = median(ours), fullRecord = median(full);

  // Rewind frames: the cursor crosses a sample every four frames.
  const float stepDt = kSpacing / 4;
  const int maxSteps = std::min(4 * (samples - 4), 400);  // the warm-up steps included, within the history
  press = true;
  time.deltaTime = stepDt;
  controller.OnFrame();
  press = false;
  auto nothing = [] {};
  auto ourFrame = [&] { controller.OnFrame(); };
  for (int warm = 0; warm < 3; ++warm) ourFrame();  // the workers are awake, the scratch is made
  // Every other step may use one thread only, so that both see the same history and the same
  // load: more threads must never make a step slower.
  std::vector<double> allThreads, oneThread;
  double spentStepping = 0;
  for (int k = 0; k < maxSteps && (oneThread.size() < 5 || spentStepping < 0.1); ++k) {
    std::optional<tbb::global_control> limit;
    if (k % 2) limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
    auto t0 = Clock::now();
    ourFrame();
    const double took = Seconds(t0, Clock::now());
    (k % 2 ? oneThread : allThreads).push_back(took);
    spentStepping += took;
  }
  StepTimes ourStep{median(allThreads), *std::min_element(allThreads.begin(), allThreads.end())};
  const double oneThreadStep = median(oneThread);

  float cursor = reference.timeStamps.back() - 0.01f;
  std::vector<engine::WorldPose> current, poses;
  auto fullFrame = [&] {
    cursor -= stepDt;
    reference.Interpolate(cursor, current, poses);
    engine::JobSystem::ApplyPoses(transforms, poses.data());
    for (size_t i = reference.finalStates.size(); i-- > 0;)
      if (reference.finalStates[i] != DESTRUCTION_STATE) rewindables[i]->RestoreState(reference.finalStates[i]);
  };
  fullFrame();
  double fullStep = PerStep(nothing, fullFrame, 0.25, 5, maxSteps).median;

  // Where our step goes: the main-thread writes alone.
  double apply = PerStep(
                     nothing, [&] { engine::JobSystem::ApplyPoses(transforms, poses.data()); }, 0.02, 5, 400)
                     .median;

  Result r;
  r.rewindRatio = fullStep / ourStep.median;
  r.recordRatio = fullRecord / oursRecord;
  if (controller.timeline().size() != reference.timeStamps.size() || !controller.mIsRewinding())
    std::fprintf(stderr, "the two timelines went apart: %zu and %zu samples\n", controller.timeline().size(),
                 reference.timeStamps.size());
  r.bytesPerObjectSecond = double(controller.timeline().bytesAllocated()) / objects / length;
  r.ourStep = ourStep.median;
  r.ourFastestStep = ourStep.fastest;
  r.threadsAgainstOne = ourStep.median / oneThreadStep;
  r.applyShare = apply / ourStep.median;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  engine::Project::Load();
  std::printf("job system threads: %d\n", engine::JobSystem::Concurrency());
  const int objectCounts[] = {100, 1000, 10000};
  const int sampleCounts[] = {60, 300, 1200};
  double goalRatio = 0, worstSpread = 0, worstThreads = 0;
  for (int n : objectCounts) {
    if (quick && n > 1000) continue;
    double stepAt60 = 0;
    for (int m : sampleCounts) {
      Result r = RunCase(n, m);
      std::printf("rewind step ratio %d objects %d samples: %.1f\n", n, m, r.rewindRatio);
      std::printf("record tick ratio %d objects %d samples: %.1f\n", n, m, r.recordRatio);
      std::printf("bytes per object per recorded second %d objects %d samples: %.0f\n", n, m, r.bytesPerObjectSecond);
      std::printf("  our rewind step %.1f us, of which main-thread transform writes %.0f%%\n", r.ourStep * 1e6,
                  r.applyShare * 100);
      std::printf("rewind step all threads against one %d objects %d samples: %.2f\n", n, m, r.threadsAgainstOne);
      worstThreads = std::max(worstThreads, r.threadsAgainstOne);
      if (n == 1000 && m == 300) goalRatio = r.rewindRatio;
      // The history length should not matter: compared on the fastest steps, the least disturbed.
      if (m == 60) stepAt60 = r.ourFastestStep;
      if (m == 1200) {
        double spread = std::max(r.ourFastestStep / stepAt60, stepAt60 / r.ourFastestStep);
        worstSpread = std::max(worstSpread, spread);
        std::printf("our rewind step 1200 against 60 samples %d objects: %.2f\n", n, r.ourFastestStep / stepAt60);
      }
    }
  }
  std::printf("goal, rewind step ratio at 1000 objects 300 samples of at least 20: %.1f\n", goalRatio);
  std::printf("goal, our rewind step within 1.5x between 60 and 1200 samples: %.2f\n", worstSpread);
  std::printf("goal, a rewind step with every thread at most as long as with one: %.2f\n", worstThreads);
  return 0;
}
