// The engine service that hands the window's mouse and finger events to the canvas pointer
// routing (PointerInput). The window build adds it next to the renderer.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class PointerService final : public EngineService {
 public:
  PointerService();
  void OnPlatformEvent(const SDL_Event& event) override;
};

}  // namespace engine
