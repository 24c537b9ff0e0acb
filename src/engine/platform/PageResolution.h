// How many pixels the browser build draws. A phone's screen has two or three pixels per CSS pixel
// (devicePixelRatio); drawing every one of them, with multisampling on top, is more than a
// mid-range phone's GPU keeps up with at 60 frames a second. The page draws at most
// kMaxDrawPixels, 1280 x 720's worth, whatever the screen: an 844 x 390 landscape phone at 3x
// gets 1409 x 651 instead of 2532 x 1170 (a 3.2 x smaller picture), a desktop window at 1x its
// own size.
//
// The screen size the game sees (engine::Screen) is the capped one, so a graphics setting chosen
// from the screen's pixel count reads the pixels that are really drawn.
#pragma once

namespace engine {

class PageResolution {
 public:
  static constexpr double kMaxDrawPixels = 1280.0 * 720.0;

  // Drawn pixels per CSS pixel for a canvas of cssWidth x cssHeight CSS pixels on a screen of
  // `devicePixelRatio`: the device's ratio, lowered until the picture holds kMaxDrawPixels, and
  // never below 1 (a canvas larger than the cap draws at its own size).
  static double DrawScale(double cssWidth, double cssHeight, double devicePixelRatio);
};

}  // namespace engine
