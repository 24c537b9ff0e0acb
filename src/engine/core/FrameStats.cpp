/*
 * Times a frame by three clock marks and folds the results into one-second means. The marks come
 * in the order BeginFrame, SimulationDone, EndFrame; EndFrame derives the durations, adds them to
 * running sums and, when unscaled time enters a new whole second, turns the sums into means,
 * traces them if tracing is on and starts over. ReadoutText only formats what EndFrame last
 * stored.
 */
#include "engine/core/FrameStats.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

void FrameStats::BeginFrame() {
  begin_ = Clock::now();
  // If SimulationDone is not called in a frame, simulation counts as 0 ms and the whole frame as
  // rendering, rather than measuring from an old mark.
  simulated_ = begin_;
}

void FrameStats::SimulationDone() { simulated_ = Clock::now(); }

void FrameStats::EndFrame(const Scene* scene, int drawCalls, int triangles) {
  const Clock::time_point end = Clock::now();
  frameMs_ = Ms(end - begin_);
  simulationMs_ = Ms(simulated_ - begin_);
  renderMs_ = Ms(end - simulated_);
  drawCalls_ = drawCalls;
  triangles_ = triangles;
  sumFrame_ += frameMs_;
  sumSimulation_ += simulationMs_;
  sumRender_ += renderMs_;
  ++frames_;
  if (second_ == 0) {  // the first second: means of the frames so far
    meanFrameMs_ = sumFrame_ / frames_;
    meanSimulationMs_ = sumSimulation_ / frames_;
    meanRenderMs_ = sumRender_ / frames_;
  }

  // One report for each whole second of unscaled time that has passed.
  const auto second = static_cast<int64_t>(std::floor(Time::unscaledTime() + 1e-9));
  // A long frame that goes from 0.9 to 3.2 seconds makes one report, not three, since second_
  // jumps straight to 3.
  if (second <= second_) return;
  second_ = second;
  meanFrameMs_ = sumFrame_ / frames_;
  meanSimulationMs_ = sumSimulation_ / frames_;
  meanRenderMs_ = sumRender_ / frames_;
  if (Trace::enabled()) {
    size_t components = 0;
    if (scene)
      for (const auto& o : scene->objects()) components += o->components().size();
    std::string s = "\"stats\": {\"frames\": " + std::to_string(frames_) +
                    ", \"physicsSteps\": " + std::to_string(Time::physicsStepCount() - stepsAtStart_) +
                    ", \"objects\": " + std::to_string(scene ? scene->objects().size() : 0) +
                    ", \"components\": " + std::to_string(components) +
                    ", \"drawCalls\": " + std::to_string(drawCalls) + ", \"triangles\": " + std::to_string(triangles);
    if (!headless_)
      s += ", \"frameMs\": " + Trace::Number(meanFrameMs_) + ", \"simulationMs\": " + Trace::Number(meanSimulationMs_) +
           ", \"renderMs\": " + Trace::Number(meanRenderMs_);
    Trace::Record(s + "}");
  }
  // Reset even when tracing is off, because the means shown on screen cover one second too.
  sumFrame_ = sumSimulation_ = sumRender_ = 0;
  frames_ = 0;
  stepsAtStart_ = Time::physicsStepCount();
}

std::string FrameStats::ReadoutText() const {
  char buf[200];
  // The rate comes from the mean frame time, so 16.7 ms reads as 60 fps; before a frame has been
  // measured the mean is 0 and the rate shows as 0.
  std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)   simulation %.1f   render %.1f   draw calls %d   triangles %d",
                meanFrameMs_, meanFrameMs_ > 0 ? 1000.0 / meanFrameMs_ : 0.0, meanSimulationMs_, meanRenderMs_,
                drawCalls_, triangles_);
  return buf;
}

}  // namespace engine
