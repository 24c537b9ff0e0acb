// The engine service that hands the window's mouse-wheel events to the canvas (PointerInput).
// The window build adds it next to the renderer; presses and fingers come through the input
// service instead (CanvasPointerTarget).
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class PointerService final : public EngineService {
 public:
  void OnPlatformEvent(const SDL_Event& event) override;
};

}  // namespace engine
