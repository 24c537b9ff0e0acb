// The event bus: components publish an event by name, with an optional target object and one
// parameter, and every callback registered under that name runs at once, in registration order.
// Registrations are never removed; the registry is emptied when the bus component of a newly
// loaded scene is created (it is created before every other component of its scene).
//
// A callback that throws ends the publish: the bus catches nothing, the later callbacks of the
// event do not run and the exception reaches the publisher. A callback may register more
// callbacks: those under the name being published run from the next publish on, and new names
// do not disturb the walk in progress. Callbacks of components should be made with Bound()
// (GameAction.h), so that a registration left behind by a destroyed component does nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/events/GameEvent.h"

namespace Varnhal::ThirdPersonSystem {

class GlobalEvents : public engine::Component {
 public:
  static void AddEvent(const std::string& EventName, const GameAction& action);
  static void AddEvent(const std::string& EventName, GameCallback callback) {
    AddEvent(EventName, GameAction(std::move(callback)));
  }
  static void ExecuteEvent(const std::string& EventName, engine::SceneObject* target = nullptr,
                           const EventParam& parameter = {});

  // A snapshot of the registry, in order of first registration (for inspection).
  static const std::vector<GameEvent>& gameEvents();
  // Empties the registry (what the creation of a bus component does).
  static void Reset();

  int CreationPriority() const override { return 1000; }
  void OnCreate() override;
};

}  // namespace Varnhal::ThirdPersonSystem
