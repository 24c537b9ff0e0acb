#include "game/flow/LevelLoader.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
#include "engine/core/MethodArg.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(LevelLoader);

void LevelLoader::Describe(engine::Fields& f) {
  f("m_SceneNameText", m_SceneNameText);
  f("m_ProgressFill", m_ProgressFill);
  f("m_MinimumShowTime", m_MinimumShowTime);
  f("m_FailureDialog", m_FailureDialog);
  f("m_FailureTitle", m_FailureTitle);
  f("m_FailureReason", m_FailureReason);
  f("m_FailureButtonLabel", m_FailureButtonLabel);
  f("m_FailureButtonIcon", m_FailureButtonIcon);
  f.Require(m_MinimumShowTime >= 0, "m_MinimumShowTime", "must not be negative");
  f.Method("OnFailureButton", [this](const engine::MethodArg&) { OnFailureButton(); });
}

std::string LevelLoader::DisplayName(const std::string& sceneName) {
  if (sceneName == "tutorial_level") return "Tutorial";
  if (sceneName == kLevelSelection) return "Level selection";
  if (sceneName == kFinalScene) return "The end";
  const std::string prefix = "level_";
  if (sceneName.size() > prefix.size() && sceneName.compare(0, prefix.size(), prefix) == 0)
    return "Level " + sceneName.substr(prefix.size());
  return sceneName;
}

void LevelLoader::OnStart() {
  // Continuing from the last level leads to a level the game does not ship: that is the end of
  // the game, and the final screen says so rather than the loading screen staying up for good.
  std::string next = Globals::nextSceneName;
  if (next.rfind("level_", 0) == 0 && !engine::SceneFile::SceneExists(next)) {
    engine::Log::Info("no scene \"" + next + "\" after the last level: the final screen follows");
    next = kFinalScene;
  }
  if (m_FailureDialog) m_FailureDialog->SetActive(false);
  StartLoading(next);
}

void LevelLoader::StartLoading(const std::string& sceneName) {
  loading_ = sceneName;
  shownProgress_ = 0.0f;
  elapsed_ = 0.0f;
  if (m_SceneNameText) m_SceneNameText->text = DisplayName(sceneName);
  if (m_ProgressFill) m_ProgressFill->fillAmount = 0.0f;
  // An unknown or empty name fails in the scene manager, which logs it; OnFrame sees the failure.
  engine::SceneManager::LoadSceneAsync(sceneName);
  holding_ = !engine::Engine::Get().headless() && m_MinimumShowTime > 0;
  if (holding_) engine::SceneManager::SetAllowSceneActivation(false);
}

void LevelLoader::ShowFailure(const std::string& reason) {
  failureShown_ = true;
  holding_ = false;
  if (!m_FailureDialog) {
    OnFailureButton();
    return;
  }
  const bool home = loading_ == kLevelSelection;
  if (m_FailureTitle)
    m_FailureTitle->text =
        loading_.empty() ? std::string("Nothing to load") : DisplayName(loading_) + " could not be loaded";
  if (m_FailureReason) {
    // The player's view of the reason: files named as the game ships them, not by where it is
    // installed.
    std::string text = loading_.empty() ? std::string("No scene was named to load.") : reason;
    const std::string root = engine::Assets::Root() + "/";
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at)) text.erase(at, root.size());
    m_FailureReason->text = text;
  }
  if (m_FailureButtonLabel) m_FailureButtonLabel->text = home ? "Quit" : "Back to the level selection";
  if (m_FailureButtonIcon) m_FailureButtonIcon->icon = home ? "close" : "home";
  m_FailureDialog->SetActive(true);
}

void LevelLoader::OnFailureButton() {
  if (!failureShown_) return;
  failureShown_ = false;
  if (m_FailureDialog) m_FailureDialog->SetActive(false);
  if (loading_ == kLevelSelection) {
    // Nowhere left to go back to.
    engine::Preferences::Save();
    engine::Engine::Get().RequestQuit();
    return;
  }
  Globals::nextSceneName = kLevelSelection;
  StartLoading(kLevelSelection);
}

void LevelLoader::OnFrame() {
  if (!failureShown_) {
    const engine::SceneManager::LoadFailure& failure = engine::SceneManager::LastLoadFailure();
    if (!failure.reason.empty() && failure.sceneName == loading_) {
      ShowFailure(failure.reason);
      return;
    }
  }
  if (failureShown_) return;
  const float dt = engine::Time::unscaledDeltaTime();
  elapsed_ += dt;
  // While held back, the bar runs on to full over the time left instead of sitting at 0.9.
  float target = engine::SceneManager::LoadingProgress();
  if (holding_ && target >= 0.9f) target = std::min(1.0f, 0.9f + 0.1f * elapsed_ / std::max(m_MinimumShowTime, 0.001f));
  shownProgress_ += (target - shownProgress_) * std::min(1.0f, dt * 12.0f);
  if (m_ProgressFill) m_ProgressFill->fillAmount = shownProgress_;
  if (holding_ && elapsed_ >= m_MinimumShowTime) {
    holding_ = false;
    engine::SceneManager::SetAllowSceneActivation(true);
  }
}
