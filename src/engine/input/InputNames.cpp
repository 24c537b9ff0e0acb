/*
 * Translates the spelled names of keys, pad buttons, pad axes and mouse buttons into integer
 * codes, with kNone for a name that matches nothing. Keyboard and pad names are resolved by SDL,
 * mouse names by a small table here. Key lookups alone share state, a cache guarded by g_keyMutex.
 */
#include "engine/input/InputNames.h"

#include <map>
#include <mutex>

#include <SDL.h>

namespace engine {
namespace {

static_assert(SDL_CONTROLLER_BUTTON_MAX <= InputNames::kPadButtons);
static_assert(SDL_CONTROLLER_AXIS_MAX <= InputNames::kPadAxes);

// SDL compares names with strcasecmp over its whole scancode table: cache per spelling.
std::map<std::string, int, std::less<>>& KeyCache() {
  // The transparent std::less<> lets find take a string_view without building a string first.
  static std::map<std::string, int, std::less<>> cache;
  return cache;
}
std::mutex g_keyMutex;

}  // namespace

int InputNames::Key(std::string_view name) {
  if (name.empty()) return kNone;
  std::lock_guard lock(g_keyMutex);
  auto& cache = KeyCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // A string_view need not end in a null character, which SDL's C interface relies on, so the name
  // is copied.
  std::string text(name);
  SDL_Keycode code = SDL_GetKeyFromName(text.c_str());
  int result = code == SDLK_UNKNOWN ? kNone : static_cast<int>(code);
  // Unknown names are stored too, as kNone, so a repeated misspelling costs one SDL scan.
  cache.emplace(std::move(text), result);
  return result;
}

std::string InputNames::KeyName(int keycode) {
  const char* n = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
  return n ? std::string(n) : std::string();
}

int InputNames::PadButton(std::string_view name) {
  std::string text(name);
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(text.c_str());
  return b == SDL_CONTROLLER_BUTTON_INVALID ? kNone : static_cast<int>(b);
}

int InputNames::PadAxis(std::string_view name) {
  std::string text(name);
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(text.c_str());
  return a == SDL_CONTROLLER_AXIS_INVALID ? kNone : static_cast<int>(a);
}

bool InputNames::IsTrigger(int padAxis) {
  return padAxis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || padAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

int InputNames::MouseButton(std::string_view name) {
  // The position in this table is the returned code, so "middle" or "MIDDLE" gives 2.
  static const char* names[kMouseButtons] = {"left", "right", "middle", "x1", "x2"};
  for (int i = 0; i < kMouseButtons; ++i)
    if (SDL_strcasecmp(std::string(name).c_str(), names[i]) == 0) return i;
  return kNone;
}

}  // namespace engine
