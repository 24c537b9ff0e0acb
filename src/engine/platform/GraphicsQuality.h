// How much of the device the pictures may take: low, medium or high. The player picks one in the
// settings (stored under "GRAPHICS_QUALITY": 0 low, 1 medium, 2 high); until they do, the screen's
// pixel count picks it, since the pixels are what a phone pays for: a large screen (a 3x phone,
// 2.5 million pixels and more) starts low, a 1080p one medium, a smaller one high. Each level sets
// the world's multisampling, the size of the sun's shadow map and the most pixels the world is
// drawn at (scaled up to the screen; the canvas is always drawn at the screen's own pixels). The
// project's "graphics" settings stay the ceiling of the first two.
//
//                 multisampling   shadow map   world drawn at most
//   high          4               2048         the screen's pixels
//   medium        2               1024         2.1 million pixels (1920 x 1080)
//   low           off             1024         1.0 million pixels (about 1340 x 750)
//
// The browser build caps its page's drawing buffer with the same choice:
//   GraphicsQuality::WorldScale(GraphicsQuality::Chosen(w, h), w, h)
#pragma once

namespace engine {

class GraphicsQuality {
 public:
  enum class Level { Low = 0, Medium = 1, High = 2 };
  struct Settings {
    int multisampling = 1;   // samples per pixel, 1 for none
    int shadowMapSize = 0;   // texels along a side
    int maxWorldPixels = 0;  // 0: as many as the screen has
  };
  static constexpr const char* kPreferenceKey = "GRAPHICS_QUALITY";

  // The level a screen of that many pixels starts at.
  static Level ForScreen(int pixelWidth, int pixelHeight);
  // The level the player chose, or the screen's when they have not (or the stored value is not a
  // level: logged once as an error and left in the file).
  static Level Chosen(int pixelWidth, int pixelHeight);
  // Stores the player's choice (in memory: the settings panel saves the preferences on close).
  static void Choose(Level level);
  // What a level sets, within the project's ceilings.
  static Settings SettingsOf(Level level);
  // The share of the screen's width and height the world is drawn at (1 or less).
  static float WorldScale(Level level, int pixelWidth, int pixelHeight);
  // "low", "medium", "high".
  static const char* Name(Level level);
};

}  // namespace engine
