/*
 * Both events can arrive for one switch away; the second Save returns at once if the first
 * succeeded.
 */
#include "engine/platform/PreferencesAutosave.h"

#include <SDL.h>

#include "engine/platform/Preferences.h"

namespace engine {

void PreferencesAutosave::OnPlatformEvent(const SDL_Event& e) {
  if (e.type == SDL_APP_WILLENTERBACKGROUND ||
      (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
    Preferences::Save();
}

}  // namespace engine
