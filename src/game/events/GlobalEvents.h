// The event bus: components publish an event by name, with an optional target object and one
// parameter, and every callback registered under that name runs at once, in registration order.
// Registrations are never removed; the registry is emptied when the bus component of a newly
// loaded scene is created (it is created before every other component of its scene).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/events/GameEvent.h"

namespace Varnhal::ThirdPersonSystem {

class GlobalEvents : public engine::Component {
 public:
  static void AddEvent(const std::string& EventName, const GameAction& action);
  static void ExecuteEvent(const std::string& EventName, engine::SceneObject* target = nullptr,
                           const EventParam& parameter = {});

  static const std::vector<GameEvent>& gameEvents();
  static void Reset();

  int CreationPriority() const override { return 1000; }
  void OnCreate() override;
};

}  // namespace Varnhal::ThirdPersonSystem
