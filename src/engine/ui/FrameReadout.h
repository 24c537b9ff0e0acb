// The frame-timing read-out: a line in the top-left corner of the window with the mean frame
// milliseconds (and frames per second), the share of simulation and render, and the draw calls
// of the last frame (FrameStats). F3 shows and hides it; it is painted over the canvases, in
// screen pixels, so it looks the same in every scene.
#pragma once

namespace engine {

struct UiDrawList;

class FrameReadout {
 public:
  // Follows F3 and, while the read-out is shown, adds it to the list.
  static void Paint(UiDrawList& list);
};

}  // namespace engine
