/*
 * Computes the drawing scale that keeps a canvas within a pixel budget, and exports it to
 * JavaScript in the browser build.
 */
#include "engine/platform/PageResolution.h"

#include <algorithm>
#include <cmath>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine {

double PageResolution::DrawScale(double cssWidth, double cssHeight, double devicePixelRatio) {
  const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  const double area = cssWidth * cssHeight;
  if (!std::isfinite(area) || area <= 0) return ratio;
  // Square root, because the scale multiplies both sides. A ratio under 1 lowers the floor too, as
  // clamp needs ordered bounds: 0.5 gives 0.5.
  return std::clamp(std::sqrt(kMaxDrawPixels / area), std::min(1.0, ratio), ratio);
}

}  // namespace engine

#if defined(__EMSCRIPTEN__)
// Asked by the page's script (library.js) whenever SDL sizes the canvas.
extern "C" EMSCRIPTEN_KEEPALIVE double retro_page_draw_scale(double cssWidth, double cssHeight, double ratio) {
  return engine::PageResolution::DrawScale(cssWidth, cssHeight, ratio);
}
#endif
