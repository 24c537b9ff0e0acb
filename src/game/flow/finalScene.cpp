/*
 * Serves the final screen's two buttons, one opening the store page and the other returning to the
 * level selection.
 */
#include "game/flow/finalScene.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/scene/SceneManager.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(finalScene);

void finalScene::Describe(engine::Fields& f) {
  f.Method("OnRateAccepted", [this](const engine::MethodArg&) { OnRateAccepted(); });
  f.Method("OnHomeButton", [this](const engine::MethodArg&) { OnHomeButton(); });
}

void finalScene::OnRateAccepted() { engine::SystemBrowser::OpenPage("store"); }

void finalScene::OnHomeButton() {
  // Same route as MainMenu::LoadScene: the destination is stored first, then LoadingScene is
  // loaded.
  Globals::nextSceneName = "LevelSelection";
  engine::SceneManager::LoadScene("LoadingScene");
}
