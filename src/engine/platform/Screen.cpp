/*
 * Keeps the picture size and pixel density in process-wide variables, which start at the headless
 * defaults and return to them on a process reset.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

#include "engine/core/ProcessState.h"

namespace engine {
namespace {
int g_width = Screen::kDefaultWidth;
int g_height = Screen::kDefaultHeight;
float g_density = 1.0f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
glm::vec2 Screen::size() { return {static_cast<float>(g_width), static_cast<float>(g_height)}; }
float Screen::pixelDensity() { return g_density; }

void Screen::SetSize(int width, int height) {
  // At least one pixel each way, so dividing by the size never divides by zero.
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

void Screen::SetPixelDensity(float density) { g_density = density > 0 ? density : 1.0f; }

void Screen::Reset() {
  g_width = kDefaultWidth;
  g_height = kDefaultHeight;
  g_density = 1.0f;
}

// Flips y: on 1280x720, (0.25, 0.25) becomes (320, 540).
glm::vec2 Screen::FromNormalizedTopLeft(glm::vec2 n) {
  return {n.x * static_cast<float>(g_width), (1.0f - n.y) * static_cast<float>(g_height)};
}

}  // namespace engine

ENGINE_REGISTER_PROCESS_RESET("Screen", [] { engine::Screen::Reset(); })
