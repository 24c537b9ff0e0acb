// The frame loop: what runs one frame of the game, and the one place that says in which order the
// engine calls the hooks of a frame. Other headers that mention the order point here.
//
// RunFrame(dt), one frame:
//   1. every engine service polls its devices (BeginFrame: the window's event pump, input);
//      a scene change asked for during the last frame is applied (the new scene is activated:
//      every component's creation step, components with a higher creation priority first, then
//      scene order; each component's OnEnable right after its OnCreate);
//   2. time advances (scaled by the time scale, capped at the maximum frame time); start steps
//      (OnStart) of components not started yet;
//   3. fixed steps for the scaled time that has built up (default 0.02 s each): the scene
//      systems' BeforePhysicsHooks (animators in physics mode put back their last step's pose),
//      every OnPhysicsStep, then the systems' AfterPhysicsHooks (animators in physics mode:
//      OnAnimatorMove, OnAnimatorIK), Simulate (one physics step), AfterSimulate (trigger and
//      collision callbacks), then sequences waiting for the physics step;
//   4. every OnFrame, timed sequences, the systems' FrameAnimation (animators in frame mode; those
//      in physics mode pose their figure as it is drawn this frame, between their last two steps),
//      every OnLateFrame (cameras), then the systems' AfterLateFrame;
//   5. every service renders the scene (Render), then what was destroyed during the frame goes
//      and the services end the frame (EndFrame).
//
// Within a phase hooks run in scene order: objects in the order they were made (files list
// parents before children), components in object order. Disabled components and inactive objects
// get no hooks; an exception thrown by a hook is logged as an error and the frame goes on.
//
// The scene that starts a frame is the scene that ends it: a scene loaded or set active while a
// frame runs becomes active at the start of the next one, so no hook ever runs on a freed scene.
#pragma once

#include <memory>

namespace engine {

class Engine;
class SceneManager;

class FrameLoop {
 public:
  // Gives the engine its scene manager, for as long as the loop lives.
  explicit FrameLoop(Engine& engine);
  ~FrameLoop();
  FrameLoop(const FrameLoop&) = delete;
  FrameLoop& operator=(const FrameLoop&) = delete;

  SceneManager& scenes() { return *scenes_; }
  void RunFrame(double unscaledDt);

 private:
  Engine& engine_;
  std::unique_ptr<SceneManager> scenes_;
};

}  // namespace engine
