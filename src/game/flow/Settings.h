// The settings panel: the music and sound-effect switches, the camera-sensitivity slider and the
// graphics quality (three buttons, low, medium and high, the chosen one lit; until the player
// chooses, the screen's pixel count has chosen, see GraphicsQuality), each written to the
// preferences as it changes and saved to storage when the panel closes. The renderer follows a new
// quality from the next frame. In the
// level selection it is the settings dialog; in a level it is the pause dialog, whose close and
// home buttons it serves (CLOSE_DIALOG, ON_HOME_BUTTON). OnMusicToggled is wired to whatever plays
// the music of the scene (the menu, or the level's game controller) and gets the switch's value.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class Slider;
class Toggle;
}  // namespace engine

// Callbacks wired in a scene file that take the new value of a sound switch (a bool).
using SoundToggleEvent = engine::EventList;

class Settings : public engine::Component {
 public:
  static inline const std::string MUSIC_TOGGLE = "MUSIC_TOGGLE";
  static inline const std::string SFX_TOGGLE = "SFX_TOGGLE";
  static inline const std::string SLIDER = "SLIDER";

  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::Toggle> music;
  engine::Ref<engine::Toggle> sfx;
  engine::Ref<engine::Button> graphicsLow, graphicsMedium, graphicsHigh;  // optional
  SoundToggleEvent OnMusicToggled;

  // Control handlers (the switches' and the slider's change notifications, the two buttons).
  void MusicToggled();
  void SFXToggled();
  void OnSliderValueChanged();
  // 0 low, 1 medium, 2 high; any other value is refused with a log line.
  void GraphicsQualitySelected(int level);
  void Close();
  void HomeButton();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;

 private:
  void ShowGraphicsQuality();
};
