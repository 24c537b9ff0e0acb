// What frames cost: the wall-clock time of each frame split into simulation (input, the scene's
// steps and hooks) and rendering, the renderer's draw calls and triangles, and the scene's size. The engine
// times every frame; the window shows the figures when the player toggles the read-out (F3), and
// a traced run writes one line a second:
//
//   {"frame": F, "time": T, "stats": {"frames": 60, "physicsSteps": 50, "objects": 812, ...}}
//
// A headless run writes only what it counts (frames, steps, objects, components, draw calls and
// triangles, of the last frame),
// never clock readings, so that its trace stays the same from run to run; a window run adds the
// mean frame, simulation and render milliseconds of the last second.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace engine {

class Scene;

class FrameStats {
 public:
  explicit FrameStats(bool headless) : headless_(headless) {}

  // The engine's marks within one frame.
  void BeginFrame();
  void SimulationDone();
  void EndFrame(const Scene* scene, int drawCalls, int triangles);

  // The last frame, milliseconds.
  double frameMs() const { return frameMs_; }
  double simulationMs() const { return simulationMs_; }
  double renderMs() const { return renderMs_; }
  int drawCalls() const { return drawCalls_; }
  int triangles() const { return triangles_; }
  // Means over the last whole second (or the frames so far, within the first).
  double meanFrameMs() const { return meanFrameMs_; }
  double meanSimulationMs() const { return meanSimulationMs_; }
  double meanRenderMs() const { return meanRenderMs_; }

  // The on-screen read-out.
  bool shown() const { return shown_; }
  void SetShown(bool on) { shown_ = on; }
  // Its text, one line.
  std::string ReadoutText() const;

 private:
  using Clock = std::chrono::steady_clock;
  bool headless_;
  bool shown_ = false;
  Clock::time_point begin_, simulated_;
  double frameMs_ = 0, simulationMs_ = 0, renderMs_ = 0;
  int drawCalls_ = 0, triangles_ = 0;
  double meanFrameMs_ = 0, meanSimulationMs_ = 0, meanRenderMs_ = 0;
  // The second being summed up.
  double sumFrame_ = 0, sumSimulation_ = 0, sumRender_ = 0;
  int frames_ = 0;
  int64_t stepsAtStart_ = 0;
  int64_t second_ = 0;  // whole seconds of unscaled time reported so far
};

}  // namespace engine
