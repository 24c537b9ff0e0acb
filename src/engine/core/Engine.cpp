/*
 * Owns the services and passes each stage of a frame on to them in the order they were added. The
 * constructor claims the single current-engine slot and applies the project's time settings; the
 * destructor gives the slot back. The frame calls also drive the statistics, which expect the
 * begin, render and end stages in that order.
 */
#include "engine/core/Engine.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Project.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(options), stats_(options.headless) {
  if (g_current) throw std::logic_error("only one engine may exist at a time");
  g_current = this;
  Time::Reset();
  // Applied after Time::Reset, so the project's values have the last word; an entry that is absent
  // or not a number is skipped.
  const auto& s = Project::Settings();
  if (s.contains("fixedDeltaTime") && s["fixedDeltaTime"].is_number())
    Time::SetFixedDeltaTime(s["fixedDeltaTime"].get<float>());
  if (s.contains("maximumDeltaTime") && s["maximumDeltaTime"].is_number())
    Time::SetMaximumDeltaTime(s["maximumDeltaTime"].get<float>());
}

Engine::~Engine() {
  // Services go first, while g_current is still set, so their destructors can still reach the
  // engine through Get.
  services_.clear();
  g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

Engine& Engine::Get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

SceneManager& Engine::scenes() {
  if (!scenes_) throw std::logic_error("no frame loop is running");
  return *scenes_;
}

EngineService& Engine::AddService(std::unique_ptr<EngineService> service) {
  services_.push_back(std::move(service));
  // The reference stays good when the vector grows, because only the owning pointers move.
  return *services_.back();
}

int Engine::DrawCalls() const {
  int n = 0;
  for (auto& s : services_) n += s->drawCalls();
  return n;
}

int Engine::Triangles() const {
  int n = 0;
  for (auto& s : services_) n += s->triangles();
  return n;
}

void Engine::DispatchPlatformEvent(const SDL_Event& event) {
  for (auto& s : services_) s->OnPlatformEvent(event);
}

void Engine::BeginFrameServices() {
  stats_.BeginFrame();
  // By index: a service may add another while it polls.
  for (size_t i = 0; i < services_.size(); ++i) services_[i]->BeginFrame();
}

void Engine::RenderServices(Scene* scene) {
  stats_.SimulationDone();
  for (auto& s : services_) s->Render(scene);
}

void Engine::EndFrameServices() {
  for (auto& s : services_) s->EndFrame();
  // Taken after the services' EndFrame, so the counts must still describe the last Render at that
  // point.
  stats_.EndFrame(activeScene(), DrawCalls(), Triangles());
}

}  // namespace engine
