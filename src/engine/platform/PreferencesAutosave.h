// Saves the player's preferences when the game loses the focus or goes to the background, the
// moments after which a phone may end the process without warning. An engine service of the
// window build: it reads the platform events the window's event pump hands to every service.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class PreferencesAutosave final : public EngineService {
 public:
  void OnPlatformEvent(const SDL_Event& event) override;
};

}  // namespace engine
