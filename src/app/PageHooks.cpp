// What the page's script may ask the running game (the browser build only): where a canvas
// element is, so that the browser test and anyone at the console can touch it where a player
// would (retrograde.element("PauseButton") in src/app/web/page.js).
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerInput.h"

// The box of the first active element of that object name in CSS pixels of the canvas, origin
// top left, as JSON ({"x", "y", "width", "height"}); "null" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* retro_page_element(const char* objectName) {
  static std::string out;
  out = "null";
  engine::Engine* engine = engine::Engine::Current();
  engine::Scene* scene = engine ? engine->activeScene() : nullptr;
  if (!scene || !objectName) return out.c_str();
  auto info = engine::PointerInput::FindElement(*scene, objectName);
  if (!info) return out.c_str();
  const float density = engine::Screen::pixelDensity();
  const float height = static_cast<float>(engine::Screen::height());
  out = "{\"x\": " + std::to_string(info->min.x / density) +
        ", \"y\": " + std::to_string((height - info->max.y) / density) +
        ", \"width\": " + std::to_string((info->max.x - info->min.x) / density) +
        ", \"height\": " + std::to_string((info->max.y - info->min.y) / density) + "}";
  return out.c_str();
}
#endif
