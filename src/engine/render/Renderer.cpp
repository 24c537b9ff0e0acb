/*
 * Keeps track of the running renderer, holds the overlay hook and turns the last picture into a
 * screenshot. The constructor registers the object as current, so the newest renderer wins.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Screenshot.h"

namespace engine {
namespace {
Renderer* g_current = nullptr;
}

Renderer::Renderer() { g_current = this; }
Renderer::~Renderer() {
  // A later renderer may have taken over the pointer, and destroying this one must not clear it.
  if (g_current == this) g_current = nullptr;
}

Renderer* Renderer::Current() { return g_current; }

namespace {
// A function-local static is built on first use, so a builder can be installed even during static
// initialisation.
Renderer::OverlayBuilder& Overlay() {
  static Renderer::OverlayBuilder builder;
  return builder;
}
}  // namespace

void Renderer::SetOverlayBuilder(OverlayBuilder builder) { Overlay() = std::move(builder); }

void Renderer::BuildOverlay(Scene& scene, UiDrawList& list) {
  // Without an installed builder the list is left untouched.
  if (Overlay()) Overlay()(scene, list);
}

// A renderer that doesn't override this has no picture, which makes SaveScreenshot report an
// error.
bool Renderer::ReadPixels(std::vector<uint8_t>&, int&, int&) const { return false; }

bool Renderer::SaveScreenshot(const std::string& path, std::string* error) const {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!ReadPixels(rgba, w, h)) {
    if (error) *error = "no frame has been drawn to take a screenshot of";
    return false;
  }
  return Screenshot::WritePng(path, rgba, w, h, error);
}

}  // namespace engine
