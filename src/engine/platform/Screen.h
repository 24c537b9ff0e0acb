// The size of the picture the game draws, in pixels. The window sets it every frame from its
// drawable size (on a high-density display that is more pixels than window units); a headless
// run keeps a fixed virtual screen so that canvas layout and scripted taps are deterministic.
//
// Screen coordinates used by the canvas and pointer events are pixels with the origin at the
// bottom-left corner and y up, so a point moved "up" on the screen has a larger y.
#pragma once

#include <glm/glm.hpp>

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  static int width();
  static int height();
  static glm::vec2 size();
  // Drawable pixels per window unit (1 on ordinary displays).
  static float pixelDensity();

  static void SetSize(int width, int height);
  static void SetPixelDensity(float density);
  // Back to the headless virtual screen (tests).
  static void Reset();

  // A point given in normalised coordinates with the origin at the top-left (0..1, y down), as
  // scripted input writes it, in screen pixels (origin bottom-left, y up).
  static glm::vec2 FromNormalizedTopLeft(glm::vec2 normalized);
};

}  // namespace engine
