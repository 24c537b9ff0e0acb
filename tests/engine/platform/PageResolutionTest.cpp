// The browser build's cap on drawn pixels: a phone at 3x draws a picture of at most 1280 x 720's
// pixels, a desktop window at 1x its own size, and odd inputs from the page draw something sane.
#include "engine/platform/PageResolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::PageResolution;

TEST(PageResolution, CapsThePixelsAPhoneDraws) {
  struct Case {
    double width, height, ratio;
    double expectedScale;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {844, 390, 3.0, std::sqrt(1280.0 * 720.0 / (844 * 390))},  // a 3x phone in landscape: 1409 x 651
      {390, 844, 3.0, std::sqrt(1280.0 * 720.0 / (844 * 390))},  // the same in portrait
      {640, 360, 2.0, 2.0},                                      // small enough to draw every pixel
      {1280, 720, 1.0, 1.0},                                     // a desktop window at its own size
      {1920, 1080, 1.0, 1.0},                                    // larger than the cap: never below 1x
      {1920, 1080, 2.0, 1.0},
      {800, 600, 0.5, 0.5},  // zoomed out: the browser's own ratio
      {0, 0, 3.0, 3.0},      // not laid out yet
      {844, 390, nan, 1.0},  // the page could not say
      {844, 390, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    const double scale = PageResolution::DrawScale(c.width, c.height, c.ratio);
    EXPECT_NEAR(scale, c.expectedScale, 1e-9) << c.width << " x " << c.height << " at " << c.ratio;
    if (c.width * c.height > 0 && c.ratio >= 1) {
      EXPECT_LE(c.width * c.height * scale * scale,
                std::max(PageResolution::kMaxDrawPixels, c.width * c.height) + 1e-6);
    }
  }
}

}  // namespace
