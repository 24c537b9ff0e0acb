// Loading scenes by name. A load asked for during a frame takes effect at the start of the next
// one, and so does a scene made active while a frame runs (see engine/loop/FrameLoop.h); a background load reads and
// parses the files on a worker thread while the current scene keeps running, and the new scene replaces it on the main
// thread once it is ready (in a headless run, at the start of the next frame, waiting for the worker if need be). A
// load that fails (unknown name, bad file) is logged as an error and the running scene stays; the failure is kept
// (LastLoadFailure) until the next load is asked for, so that a loading screen can say what failed rather than wait for
// ever.
//
// A loading screen can show what is loading and how far it got (LoadingSceneName, LoadingProgress:
// 0 to 0.9 while the files are read, 0.9 when the scene is ready), and can hold a ready scene back
// for a moment with SetAllowSceneActivation(false), so that its name can be read.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;
class SceneDef;

class SceneManager {
 public:
  struct LoadFailure {
    std::string sceneName;  // empty: no load has failed since the last one was asked for
    std::string reason;     // one line naming the file: "/.../scenes/level_2.json: line 3: ..."
  };

  explicit SceneManager(Engine& engine);
  ~SceneManager();

  // For game code: the engine's scene manager.
  static void LoadScene(const std::string& name);
  static void LoadSceneAsync(const std::string& name);
  static void ReloadActiveScene();
  static std::string ActiveSceneName();
  static Scene* ActiveScene();
  // The scene a background load is reading ("" when none runs), and its progress (0 to 0.9; 0.9
  // once it is ready to replace the running scene).
  static std::string LoadingSceneName();
  static float LoadingProgress();
  // While false, a background load that is ready waits; true again at every scene change.
  static void SetAllowSceneActivation(bool allow);
  // The load that failed last, until another load is asked for.
  static const LoadFailure& LastLoadFailure();

  Scene* active() const { return active_.get(); }
  // Loads and activates a scene now (start-up; during a frame, at the next frame's start); on
  // failure returns false with the reason.
  bool LoadNow(const std::string& name, std::string* error);
  // Makes an already built scene the active one now (tests; during a frame, at the next start).
  void SetActive(std::unique_ptr<Scene> scene);
  void RequestLoad(const std::string& name);
  void RequestLoadAsync(const std::string& name);
  // Applies a requested or finished load; called by the frame loop.
  void ApplyPending();
  // Set by the frame loop while a frame runs: activation then waits for the next frame's start.
  void SetFrameRunning(bool running) { frameRunning_ = running; }
  // Loads that failed in this run (LoadNow's excepted: its caller has the reason), and the reason
  // the last of them failed.
  int failedLoads() const { return failedLoads_; }
  const std::string& failedLoadReason() const { return failedLoadReason_; }

 private:
  void Activate(std::unique_ptr<Scene> scene);
  void Failed(const std::string& name, const std::string& reason);

  Engine& engine_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> deferred_;  // built during a frame, active at the next one's start
  bool frameRunning_ = false;
  std::string pendingName_;
  bool pending_ = false;
  std::string asyncName_;
  std::future<std::shared_ptr<const SceneDef>> async_;
  std::shared_ptr<std::atomic<float>> asyncProgress_;
  bool allowActivation_ = true;
  LoadFailure failure_;
  int failedLoads_ = 0;
  std::string failedLoadReason_;
};

}  // namespace engine
