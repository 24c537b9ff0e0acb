/*
 * Offers LoadScene as a method that can be wired by name, with the scene to load as its string
 * argument.
 */
#include "game/flow/ChangeLevel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/scene/SceneManager.h"

ENGINE_REGISTER_COMPONENT(ChangeLevel);

void ChangeLevel::LoadScene(const std::string& name) { engine::SceneManager::LoadScene(name); }

void ChangeLevel::Describe(engine::Fields& f) {
  f.Method("LoadScene", [this](const engine::MethodArg& a) { LoadScene(a.String()); });
}
