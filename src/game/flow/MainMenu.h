// The level selection ("LevelSelection"): the scrolling list of level buttons, which ticks as it
// scrolls, the turning settings gear that opens the settings dialog, the links to the maker's
// social pages and the menu music. Back (Escape, B, the phone's back key) asks before quitting the
// game; a quit saves the preferences first.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
class ScrollView;
}  // namespace engine

class MainMenu : public engine::Component {
 public:
  static inline const std::string MUSIC_TOGGLE = "MUSIC_TOGGLE";

  engine::Ref<engine::SceneObject> m_SettingsGear;    // kept turning
  engine::Ref<engine::SceneObject> m_SettingsDialog;  // a Settings panel and its pop-in animation
  engine::Ref<engine::ScrollView> m_LevelsScroller;
  float lastScrollerPosition = 1.0f;  // where the list was at the last tick
  engine::Ref<engine::AudioSource> bgmSource;
  engine::Ref<engine::SceneObject> m_QuitDialog;  // "quit the game?"

  void OpenFacebookPage();
  void OpenTwitterPage();
  void OpenSettings();
  void LoadScene(const std::string& sceneName);
  void OnLevelSelected(int index);
  void OnScrollerValueChanged();
  void OnMusicToggled(bool isOn);
  // Back: opens the quit question (closes it when it is open).
  void OnBackButton();
  void QuitGame();
  void CancelQuit();

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
};
