#include "engine/scene/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneFile.h"

namespace engine {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {}

SceneManager::~SceneManager() {
  if (async_.valid()) async_.wait();
  deferred_.reset();
  active_.reset();
  engine_.SetActiveScene(nullptr);
}

void SceneManager::LoadScene(const std::string& name) { Engine::Get().scenes().RequestLoad(name); }
void SceneManager::LoadSceneAsync(const std::string& name) { Engine::Get().scenes().RequestLoadAsync(name); }
void SceneManager::ReloadActiveScene() {
  SceneManager& m = Engine::Get().scenes();
  if (m.active_) m.RequestLoad(m.active_->name());
}
std::string SceneManager::ActiveSceneName() {
  Scene* s = Engine::Get().scenes().active();
  return s ? s->name() : std::string();
}
Scene* SceneManager::ActiveScene() { return Engine::Get().scenes().active(); }
std::string SceneManager::LoadingSceneName() {
  SceneManager& m = Engine::Get().scenes();
  return m.async_.valid() ? m.asyncName_ : std::string();
}
float SceneManager::LoadingProgress() {
  SceneManager& m = Engine::Get().scenes();
  return m.async_.valid() && m.asyncProgress_ ? m.asyncProgress_->load() : 0.0f;
}
void SceneManager::SetAllowSceneActivation(bool allow) { Engine::Get().scenes().allowActivation_ = allow; }
const SceneManager::LoadFailure& SceneManager::LastLoadFailure() { return Engine::Get().scenes().failure_; }

void SceneManager::RequestLoad(const std::string& name) {
  pendingName_ = name;
  pending_ = true;
  failure_ = {};
}

void SceneManager::RequestLoadAsync(const std::string& name) {
  if (async_.valid()) {
    Log::Warning("scene \"" + name + "\" not loaded: \"" + asyncName_ + "\" is still loading");
    return;
  }
  failure_ = {};
  asyncName_ = name;
  asyncProgress_ = std::make_shared<std::atomic<float>>(0.1f);
  // Without threads the file is read on the main thread, at the start of the next frame.
  const auto launch = Platform::kThreads ? std::launch::async : std::launch::deferred;
  async_ = std::async(launch, [name, progress = asyncProgress_]() {
    auto def = SceneFile::ParseScene(name);
    progress->store(0.9f);
    return def;
  });
}

void SceneManager::ApplyPending() {
  if (deferred_) Activate(std::move(deferred_));
  if (pending_) {
    pending_ = false;
    std::string name = pendingName_;
    try {
      auto def = SceneFile::ParseScene(name);
      Activate(SceneFile::Build(*def, name));
    } catch (const std::exception& e) {
      Failed(name, e.what());
    }
    return;
  }
  // A headless run is deterministic: there the background load lands at the start of the frame
  // after it was asked for, however long the worker takes; a windowed run keeps playing meanwhile.
  if (async_.valid() && allowActivation_ &&
      (engine_.headless() || !Platform::kThreads ||
       async_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    std::string name = asyncName_;
    try {
      auto def = async_.get();
      Activate(SceneFile::Build(*def, name));
    } catch (const std::exception& e) {
      Failed(name, e.what());
    }
  }
}

void SceneManager::Failed(const std::string& name, const std::string& reason) {
  Log::Error("scene load failed: " + reason);
  failure_ = {name, reason};
  ++failedLoads_;
  failedLoadReason_ = reason;
}

bool SceneManager::LoadNow(const std::string& name, std::string* error) {
  try {
    auto def = SceneFile::ParseScene(name);
    Activate(SceneFile::Build(*def, name));
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

void SceneManager::SetActive(std::unique_ptr<Scene> scene) { Activate(std::move(scene)); }

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
  if (frameRunning_) {
    deferred_ = std::move(scene);
    return;
  }
  allowActivation_ = true;
  // The engine lets go of the old scene before it is destroyed, so it holds no pointer to it
  // during the teardown.
  engine_.SetActiveScene(nullptr);
  active_.reset();  // the old scene's components are told first
  active_ = std::move(scene);
  engine_.SetActiveScene(active_.get());
  // Every scene starts unpaused: one left from a pause (home from the pause dialog) must not
  // leave the next one frozen.
  Time::SetTimeScale(1.0f);
  if (Trace::enabled()) Trace::Record("\"scene\": " + Trace::Quote(active_->name()));
  active_->Activate();
}

}  // namespace engine
