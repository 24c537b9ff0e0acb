#include "game/flow/LevelLoader.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Log.h"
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
  f.Require(m_MinimumShowTime >= 0, "m_MinimumShowTime", "must not be negative");
}

std::string LevelLoader::DisplayName(const std::string& sceneName) {
  if (sceneName == "tutorial_level") return "Tutorial";
  if (sceneName == "LevelSelection") return "Level selection";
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
  if (m_SceneNameText) m_SceneNameText->text = DisplayName(next);
  if (m_ProgressFill) m_ProgressFill->fillAmount = 0.0f;
  // An unknown or empty name fails in the scene manager, which logs it; the loading scene stays.
  engine::SceneManager::LoadSceneAsync(next);
  holding_ = !engine::Engine::Get().headless() && m_MinimumShowTime > 0;
  if (holding_) engine::SceneManager::SetAllowSceneActivation(false);
}

void LevelLoader::OnFrame() {
  const float dt = engine::Time::unscaledDeltaTime();
  elapsed_ += dt;
  // While held back, the bar runs on to full over the time left instead of sitting at 0.9.
  float target = engine::SceneManager::LoadingProgress();
  if (holding_ && target >= 0.9f)
    target = std::min(1.0f, 0.9f + 0.1f * elapsed_ / std::max(m_MinimumShowTime, 0.001f));
  shownProgress_ += (target - shownProgress_) * std::min(1.0f, dt * 12.0f);
  if (m_ProgressFill) m_ProgressFill->fillAmount = shownProgress_;
  if (holding_ && elapsed_ >= m_MinimumShowTime) {
    holding_ = false;
    engine::SceneManager::SetAllowSceneActivation(true);
  }
}
