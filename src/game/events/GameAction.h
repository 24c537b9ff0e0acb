// The event bus's callback type and its one boxed parameter.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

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
class GameAction {
 public:
  GameAction() = default;
  GameAction(GameCallback first) { callbacks_.push_back(std::move(first)); }

  GameAction& operator+=(GameCallback c) {
    callbacks_.push_back(std::move(c));
    return *this;
  }
  GameAction& operator+=(const GameAction& other) {
    for (auto& c : other.callbacks_) callbacks_.push_back(c);
    return *this;
  }
  // Calls each callable added before the call began, in order.
  void Invoke(engine::SceneObject* target, const EventParam& parameter) const;
  size_t size() const { return callbacks_.size(); }

 private:
  std::vector<GameCallback> callbacks_;
};

}  // namespace Varnhal::ThirdPersonSystem
