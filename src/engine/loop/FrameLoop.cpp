/*
 * Advances the shared Time state before the scene's hooks run, so that they read this frame's
 * values, and keeps one scene pointer from the start steps to EndFrame.
 */
#include "engine/loop/FrameLoop.h"

#include <algorithm>

#include "engine/core/DebugLines.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace engine {

FrameLoop::FrameLoop(Engine& engine) : engine_(engine), scenes_(std::make_unique<SceneManager>(engine)) {
  engine_.AttachScenes(scenes_.get());
}

FrameLoop::~FrameLoop() {
  // The manager is destroyed while the engine still points to it; the pointer is cleared
  // afterwards.
  scenes_.reset();
  engine_.AttachScenes(nullptr);
}

void FrameLoop::RunFrame(double unscaledDt) {
  Time::State& t = Time::state();
  engine_.BeginFrameServices();
  scenes_->ApplyPending();

  if (unscaledDt < 0) unscaledDt = 0;
  // Only game time is capped: a 2 s frame with a maximum of 0.1 and a time scale of 0.5 gives
  // deltaTime 0.05 and unscaledDeltaTime 2.
  double capped = std::min<double>(unscaledDt, t.maximumDeltaTime);
  t.unscaledDeltaTime = static_cast<float>(unscaledDt);
  t.unscaledTime += unscaledDt;
  t.realtime += unscaledDt;
  t.deltaTime = static_cast<float>(capped * t.timeScale);
  t.time += t.deltaTime;

  // Until the frame ends, activating another scene waits for the next frame's start.
  scenes_->SetFrameRunning(true);
  Scene* scene = scenes_->active();
  if (scene) {
    scene->RunStarts();
    // Fixed steps catch the physics clock up with game time.
    while (t.time - t.fixedTime >= t.fixedDeltaTime - 1e-7) {
      t.inPhysicsStep = true;
      t.fixedTime += t.fixedDeltaTime;
      ++t.physicsStepCount;
      scene->PhysicsStep();
      t.inPhysicsStep = false;
    }
    scene->Frame();
  }
  engine_.RenderServices(scene);
  if (scene) scene->EndFrame();
  DebugLines::EndFrame();
  scenes_->SetFrameRunning(false);
  engine_.EndFrameServices();
  ++t.frameCount;
}

}  // namespace engine
