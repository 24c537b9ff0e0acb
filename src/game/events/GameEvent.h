// One entry of the event bus's registry: a name and the callbacks registered under it.
#pragma once

#include <string>

#include "game/events/GameAction.h"

namespace Varnhal::ThirdPersonSystem {

struct GameEvent {
  std::string EventName;
  GameAction ExecuteEvent;

  GameEvent(std::string name, GameAction first) : EventName(std::move(name)), ExecuteEvent(std::move(first)) {}
};

}  // namespace Varnhal::ThirdPersonSystem
