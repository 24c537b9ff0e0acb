// The loading scene's loader: before its first frame it starts loading the scene named in
// Globals::nextSceneName in the background; that scene replaces the loading scene when ready.
// Meanwhile the screen names what is loading and fills a progress bar. In a window the loading
// screen stays at least m_MinimumShowTime so that it can be read rather than flash; headless runs
// go on as soon as the scene is ready. A next level that the game does not ship means the last
// level was cleared: the final screen loads instead.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class LevelLoader : public engine::Component {
 public:
  static inline const std::string kFinalScene = "FinalScene";

  engine::Ref<engine::Text> m_SceneNameText;  // optional
  engine::Ref<engine::Image> m_ProgressFill;  // optional: its fillAmount shows the progress
  float m_MinimumShowTime = 0.6f;             // unscaled seconds, windowed runs only

  // What a player calls a scene ("Level 3", "Tutorial").
  static std::string DisplayName(const std::string& sceneName);

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  float shownProgress_ = 0.0f;
  float elapsed_ = 0.0f;
  bool holding_ = false;
};
