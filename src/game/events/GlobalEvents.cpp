#include "game/events/GlobalEvents.h"

#include <memory>

#include "engine/core/ProcessState.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::GlobalEvents);

namespace {
// Entries live behind pointers so that a registration made during a publish (which may grow the
// list) leaves the entry being walked in place.
std::vector<std::unique_ptr<GameEvent>>& Registry() {
  static std::vector<std::unique_ptr<GameEvent>> events;
  return events;
}
// Entries dropped by a reset while a publish was walking them; freed once no publish runs.
std::vector<std::unique_ptr<GameEvent>>& Retired() {
  static std::vector<std::unique_ptr<GameEvent>> events;
  return events;
}
int g_publishDepth = 0;
int g_generation = 0;  // bumped by every reset
std::vector<GameEvent> g_view;
bool g_viewStale = true;

// Counts the publishes in progress, also when a callback throws out of one.
struct PublishScope {
  PublishScope() { ++g_publishDepth; }
  ~PublishScope() {
    if (--g_publishDepth == 0) Retired().clear();
  }
  PublishScope(const PublishScope&) = delete;
  PublishScope& operator=(const PublishScope&) = delete;
};
}  // namespace

std::string EventParam::TraceText() const {
  return std::visit(
      [](auto&& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "null";
        else if constexpr (std::is_same_v<T, int>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<T, float>)
          return engine::Trace::Number(v);
        else if constexpr (std::is_same_v<T, EGameState>)
          return std::to_string(static_cast<int>(v));
        else
          return engine::Trace::Vec3(v.x, v.y, v.z);
      },
      value_);
}

void GameAction::Invoke(engine::SceneObject* target, const EventParam& parameter) const {
  // Callables added while this runs are not called now: walk the count taken at the start.
  const size_t n = callbacks_.size();
  for (size_t i = 0; i < n; ++i) callbacks_[i](target, parameter);
}

void GlobalEvents::AddEvent(const std::string& EventName, const GameAction& action) {
  g_viewStale = true;
  for (auto& e : Registry()) {
    if (e->EventName == EventName) {
      e->ExecuteEvent += action;
      return;
    }
  }
  Registry().push_back(std::make_unique<GameEvent>(EventName, action));
}

void GlobalEvents::ExecuteEvent(const std::string& EventName, engine::SceneObject* target,
                                const EventParam& parameter) {
  if (engine::Trace::enabled()) {
    std::string targetText = target ? engine::Trace::Quote(target->name()) : "null";
    engine::Trace::Record("\"event\": " + engine::Trace::Quote(EventName) + ", \"target\": " + targetText +
                          ", \"param\": " + parameter.TraceText());
  }
  PublishScope scope;
  auto& reg = Registry();
  // New names registered during the walk are appended past its end and not visited; a reset
  // during the walk ends it (what the new registry holds was not registered when it began).
  const size_t n = reg.size();
  const int generation = g_generation;
  for (size_t i = 0; i < n && generation == g_generation; ++i) {
    GameEvent* e = reg[i].get();
    if (e->EventName == EventName) e->ExecuteEvent.Invoke(target, parameter);
  }
}

const std::vector<GameEvent>& GlobalEvents::gameEvents() {
  if (g_viewStale) {
    g_view.clear();
    for (auto& e : Registry()) g_view.push_back(*e);
    g_viewStale = false;
  }
  return g_view;
}

void GlobalEvents::Reset() {
  // A reset from inside a callback must not free the entry whose callbacks are being walked.
  if (g_publishDepth > 0)
    for (auto& e : Registry()) Retired().push_back(std::move(e));
  Registry().clear();
  ++g_generation;
  g_viewStale = true;
}

void GlobalEvents::OnCreate() {
  Reset();
  // A new scene starts outside the tutorial and outside any camera guide: a scene left from
  // inside either must not carry it on (the tutorial's manager sets its flag again at creation).
  Globals::s_IsTutorialActive = false;
  Globals::s_IsCameraGuideActive = false;
}

}  // namespace Varnhal::ThirdPersonSystem

ENGINE_REGISTER_PROCESS_RESET("GlobalEvents", [] { Varnhal::ThirdPersonSystem::GlobalEvents::Reset(); })
