// The engine: the process-wide services (window and renderer, input devices, audio) and the way to
// the scene manager and the active scene. One engine exists at a time; Engine::Get() finds it.
// The frame itself is run by FrameLoop (engine/loop/FrameLoop.h), which also says in which order
// a frame calls the services and the components' hooks.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/FrameStats.h"

union SDL_Event;

namespace engine {

class Scene;
class SceneManager;

class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void BeginFrame() {}
  virtual void OnPlatformEvent(const SDL_Event&) {}
  virtual void Render(Scene*) {}
  virtual void EndFrame() {}
  // Draw calls the last Render made, and the triangles in them (renderers).
  virtual int drawCalls() const { return 0; }
  virtual int triangles() const { return 0; }
};

class Engine {
 public:
  struct Options {
    bool headless = true;
  };

  Engine();
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current();
  static Engine& Get();

  const Options& options() const { return options_; }
  bool headless() const { return options_.headless; }
  // The frame loop's scene manager (there is none without a loop).
  SceneManager& scenes();
  Scene* activeScene() const { return activeScene_; }

  EngineService& AddService(std::unique_ptr<EngineService> service);
  template <class T>
  T* GetService() const {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void DispatchPlatformEvent(const SDL_Event& event);

  // What the last frames cost (the F3 read-out, the trace's stats lines); the service calls
  // below mark a frame's start, its render and its end.
  FrameStats& frameStats() { return stats_; }

  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // For the frame loop and the scene manager.
  void AttachScenes(SceneManager* scenes) { scenes_ = scenes; }
  void SetActiveScene(Scene* scene) { activeScene_ = scene; }
  void BeginFrameServices();
  void RenderServices(Scene* scene);
  void EndFrameServices();

 private:
  int DrawCalls() const;
  int Triangles() const;

  Options options_;
  SceneManager* scenes_ = nullptr;
  Scene* activeScene_ = nullptr;
  std::vector<std::unique_ptr<EngineService>> services_;
  bool quit_ = false;
  FrameStats stats_;
};

}  // namespace engine
