// The loading scene's loader: before its first frame it starts loading the scene named in
// Globals::nextSceneName in the background; that scene replaces the loading scene when ready.
// Meanwhile the screen names what is loading and fills a progress bar. In a window the loading
// screen stays at least m_MinimumShowTime so that it can be read rather than flash; headless runs
// go on as soon as the scene is ready. A next level that the game does not ship means the last
// level was cleared: the final screen loads instead.
//
// A load that fails (a damaged or missing scene or template) never leaves the player on this
// screen: the failure dialog says which scene could not be loaded and why, and its button (or the
// back key) goes to the level selection, or quits the game when the level selection itself is
// what failed.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

class LevelLoader : public engine::Component {
 public:
  static inline const std::string kFinalScene = "FinalScene";
  static inline const std::string kLevelSelection = "LevelSelection";

  engine::Ref<engine::Text> m_SceneNameText;  // optional
  engine::Ref<engine::Image> m_ProgressFill;  // optional: its fillAmount shows the progress
  float m_MinimumShowTime = 0.6f;             // unscaled seconds, windowed runs only
  // The failure dialog (hidden until a load fails), its texts and its button's label and icon. Without a
  // dialog a failed load goes on at once as its button would.
  engine::Ref<engine::SceneObject> m_FailureDialog;
  engine::Ref<engine::Text> m_FailureTitle;
  engine::Ref<engine::Text> m_FailureReason;
  engine::Ref<engine::Text> m_FailureButtonLabel;
  engine::Ref<engine::Image> m_FailureButtonIcon;

  // What a player calls a scene ("Level 3", "Tutorial").
  static std::string DisplayName(const std::string& sceneName);

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  // The failure dialog's button: to the level selection, or out of the game when that failed.
  void OnFailureButton();
  bool failureShown() const { return failureShown_; }

 private:
  void StartLoading(const std::string& sceneName);
  void ShowFailure(const std::string& reason);

  std::string loading_;
  float shownProgress_ = 0.0f;
  float elapsed_ = 0.0f;
  bool holding_ = false;
  bool failureShown_ = false;
};
