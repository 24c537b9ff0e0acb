#include "engine/core/Engine.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/DebugLines.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options), stats_(options.headless) {
  if (g_current) throw std::logic_error("only one engine may exist at a time");
  g_current = this;
  Time::Reset();
  const auto& s = Project::Settings();
  if (s.contains("fixedDeltaTime") && s["fixedDeltaTime"].is_number())
    Time::SetFixedDeltaTime(s["fixedDeltaTime"].get<float>());
  if (s.contains("maximumDeltaTime") && s["maximumDeltaTime"].is_number())
    Time::SetMaximumDeltaTime(s["maximumDeltaTime"].get<float>());
  scenes_ = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
  scenes_.reset();
  services_.clear();
  g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Scene* Engine::activeScene() const { return scenes_->active(); }

EngineService& Engine::AddService(std::unique_ptr<EngineService> service) {
  services_.push_back(std::move(service));
  return *services_.back();
}

int Engine::DrawCalls() const {
  int n = 0;
  for (auto& s : services_) n += s->drawCalls();
  return n;
}

void Engine::DispatchPlatformEvent(const SDL_Event& event) {
  for (auto& s : services_) s->OnPlatformEvent(event);
}

void Engine::RunFrame(double unscaledDt) {
  Time::State& t = Time::state();
  stats_.BeginFrame();
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->BeginFrame();
  scenes_->ApplyPending();

  if (unscaledDt < 0) unscaledDt = 0;
  double capped = std::min<double>(unscaledDt, t.maximumDeltaTime);
  t.unscaledDeltaTime = static_cast<float>(unscaledDt);
  t.unscaledTime += unscaledDt;
  t.realtime += unscaledDt;
  t.deltaTime = static_cast<float>(capped * t.timeScale);
  t.time += t.deltaTime;

  Scene* scene = activeScene();
  if (scene) {
    scene->RunStarts();
    // Fixed steps catch the physics clock up with game time.
    while (t.time - t.fixedTime >= t.fixedDeltaTime - 1e-7) {
      t.inPhysicsStep = true;
      t.fixedTime += t.fixedDeltaTime;
      ++t.physicsStepCount;
      scene->PhysicsStep();
      t.inPhysicsStep = false;
      if (activeScene() != scene) break;
    }
    scene->Frame();
  }
  stats_.SimulationDone();
  for (auto& s : services_) s->Render(scene);
  if (scene) scene->EndFrame();
  DebugLines::EndFrame();
  for (auto& s : services_) s->EndFrame();
  stats_.EndFrame(activeScene(), DrawCalls());
  ++t.frameCount;
}

}  // namespace engine
