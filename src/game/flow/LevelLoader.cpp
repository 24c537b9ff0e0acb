#include "game/flow/LevelLoader.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "game/events/Globals.h"

ENGINE_REGISTER_COMPONENT(LevelLoader);

void LevelLoader::OnStart() {
  // An unknown or empty name fails in the scene manager, which logs it; the loading scene stays.
  engine::SceneManager::LoadSceneAsync(Globals::nextSceneName);
}
