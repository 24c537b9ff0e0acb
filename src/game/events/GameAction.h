// The event bus's callback type and its one boxed parameter.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <variant>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/flow/EGameState.h"

namespace engine {
class SceneObject;
}

namespace Varnhal::ThirdPersonSystem {

// The untyped value an event carries: nothing, an int, a float, a 3-vector or a game state.
// Reading it back as another type gives nothing (std::nullopt-like: the Is/Get pair tests it).
class EventParam {
 public:
  EventParam() = default;
  EventParam(int v) : value_(v) {}
  EventParam(float v) : value_(v) {}
  EventParam(const glm::vec3& v) : value_(v) {}
  EventParam(EGameState v) : value_(v) {}

  bool empty() const { return value_.index() == 0; }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(value_);
  }
  // The value as T, or `otherwise` when the parameter holds something else.
  template <class T>
  T Get(T otherwise = T{}) const {
    if (auto* v = std::get_if<T>(&value_)) return *v;
    return otherwise;
  }
  // JSON text for the trace: null, a number (an enum as its integer) or [x, y, z].
  std::string TraceText() const;

 private:
  std::variant<std::monostate, int, float, glm::vec3, EGameState> value_;
};

using GameCallback = std::function<void(engine::SceneObject* target, const EventParam& parameter)>;

// A multicast callback: every callable in the order it was added.
// The callables sit in a deque so that one added while the list is being invoked leaves the
// callable that is running (and the rest of the walk) in place, without copying it.
class GameAction {
 public:
  GameAction() = default;
  GameAction(GameCallback first) { callbacks_.push_back(std::move(first)); }

  GameAction& operator+=(GameCallback c) {
    callbacks_.push_back(std::move(c));
    return *this;
  }
  GameAction& operator+=(const GameAction& other) {
    const size_t n = other.callbacks_.size();  // `other` may be this action
    for (size_t i = 0; i < n; ++i) callbacks_.push_back(other.callbacks_[i]);
    return *this;
  }
  // Calls each callable added before the call began, in order.
  void Invoke(engine::SceneObject* target, const EventParam& parameter) const;
  size_t size() const { return callbacks_.size(); }

 private:
  std::deque<GameCallback> callbacks_;
};

// A callback that calls `f(owner, target, parameter)` while `owner` exists and does nothing once
// it is gone: registrations are never removed and outlive their scene until the next scene's bus
// component empties the registry.
template <class T, class F>
GameCallback Bound(T* owner, F f) {
  return [ref = engine::Ref<T>(owner), f = std::move(f)](engine::SceneObject* target, const EventParam& parameter) {
    if (T* o = ref.get()) f(*o, target, parameter);
  };
}

}  // namespace Varnhal::ThirdPersonSystem
