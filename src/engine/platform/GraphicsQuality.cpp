/*
 * Picks a graphics level and turns it into concrete rendering limits. A valid stored preference
 * wins; otherwise the screen's pixel count decides. The level then yields settings capped by the
 * project's own, and from their pixel budget a scale for the world rendering.
 */
#include "engine/platform/GraphicsQuality.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"
#include "engine/platform/Preferences.h"

namespace engine {

namespace {

// Screens up to these many pixels start high, then medium; larger ones low.
constexpr int64_t kHighUpTo = 1'300'000;
constexpr int64_t kMediumUpTo = 2'500'000;

// The stored value last found not to be a level, so that it is reported once, not every frame.
int g_reportedBadValue = -1;

}  // namespace

// Lets a bad stored value be reported again after a process reset.
ENGINE_REGISTER_PROCESS_RESET("graphics quality", [] { g_reportedBadValue = -1; })

GraphicsQuality::Level GraphicsQuality::ForScreen(int pixelWidth, int pixelHeight) {
  // Widened to 64 bits before multiplying, so large sizes cannot overflow an int. 1280 x 720
  // (921,600) is high, 1920 x 1080 (2,073,600) medium and 2560 x 1440 (3,686,400) low.
  const int64_t pixels = static_cast<int64_t>(std::max(0, pixelWidth)) * std::max(0, pixelHeight);
  if (pixels <= kHighUpTo) return Level::High;
  if (pixels <= kMediumUpTo) return Level::Medium;
  return Level::Low;
}

GraphicsQuality::Level GraphicsQuality::Chosen(int pixelWidth, int pixelHeight) {
  static const std::string key = kPreferenceKey;  // asked for every frame
  if (Preferences::HasKey(key)) {
    const int v = Preferences::GetInt(key);
    if (v >= 0 && v <= 2) return static_cast<Level>(v);
    if (v != g_reportedBadValue) {
      g_reportedBadValue = v;
      Log::Error("preferences file " + Preferences::FilePath() + ": " + kPreferenceKey + " " + std::to_string(v) +
                 " is not a graphics quality (0 low, 1 medium, 2 high); using the screen's");
    }
  }
  return ForScreen(pixelWidth, pixelHeight);
}

void GraphicsQuality::Choose(Level level) { Preferences::SetInt(kPreferenceKey, static_cast<int>(level)); }

GraphicsQuality::Settings GraphicsQuality::SettingsOf(Level level) {
  Settings s;
  switch (level) {
    case Level::High: s = {4, 2048, 0}; break;
    case Level::Medium: s = {2, 1024, 1920 * 1080}; break;
    case Level::Low: s = {1, 1024, 1'000'000}; break;
  }
  // The project can lower a level's sample count but not raise it, and the result stays at least 1
  // even if the project says 0.
  s.multisampling = std::max(1, std::min(s.multisampling, Project::GraphicsSetting("multisampling", 4)));
  s.shadowMapSize = std::min(s.shadowMapSize, Project::GraphicsSetting("shadowMapSize", 2048));
  return s;
}

float GraphicsQuality::WorldScale(Level level, int pixelWidth, int pixelHeight) {
  const int64_t most = SettingsOf(level).maxWorldPixels;
  const double pixels = static_cast<double>(std::max(1, pixelWidth)) * std::max(1, pixelHeight);
  // A budget of 0 means no limit, so the scale stays 1.
  if (most <= 0 || pixels <= static_cast<double>(most)) return 1.0f;
  // The square root turns a ratio of areas into a factor per side: at low, 2000 x 2000 is four
  // times the budget, giving 0.5.
  return static_cast<float>(std::sqrt(static_cast<double>(most) / pixels));
}

const char* GraphicsQuality::Name(Level level) {
  switch (level) {
    case Level::Low: return "low";
    case Level::Medium: return "medium";
    case Level::High: return "high";
  }
  // Reached only by a value cast from outside the enum.
  return "high";
}

}  // namespace engine
