// The engine: the frame loop, the scene manager and the process-wide services (window and
// renderer, input devices, audio). One engine exists at a time; Engine::Get() finds it.
//
// RunFrame(dt) is one frame: services poll their devices (BeginFrame), a requested scene change
// is applied, time advances, components not started yet start, the fixed physics steps that the
// scaled time calls for run, then the frame hooks; services render; destroyed objects go.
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
  // Draw calls the last Render made (renderers).
  virtual int drawCalls() const { return 0; }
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
  SceneManager& scenes() { return *scenes_; }
  Scene* activeScene() const;

  EngineService& AddService(std::unique_ptr<EngineService> service);
  template <class T>
  T* GetService() const {
    for (auto& s : services_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void DispatchPlatformEvent(const SDL_Event& event);

  void RunFrame(double unscaledDt);

  // What the last frames cost (the F3 read-out, the trace's stats lines).
  FrameStats& frameStats() { return stats_; }

  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

 private:
  int DrawCalls() const;

  Options options_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<EngineService>> services_;
  bool quit_ = false;
  FrameStats stats_;
};

}  // namespace engine
