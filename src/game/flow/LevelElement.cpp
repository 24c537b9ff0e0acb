#include "game/flow/LevelElement.h"

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

ENGINE_REGISTER_COMPONENT(LevelElement);

void LevelElement::Describe(engine::Fields& f) {
  f("levelID", levelID);
  f("m_LockIcon", m_LockIcon);
  f.Require(levelID >= 0, "levelID", "must be 0 (the tutorial) or a level number");
}

bool LevelElement::IsUnlocked(int levelID) {
  // Nothing comes before the tutorial and the first level: there is no "LEVEL_-1" or "LEVEL_0"
  // to wait for.
  if (levelID <= 1) return true;
  return engine::Preferences::HasKey("LEVEL_" + std::to_string(levelID - 1));
}

std::string LevelElement::SceneOf(int levelID) {
  return levelID == 0 ? std::string("tutorial_level") : "level_" + std::to_string(levelID);
}

void LevelElement::OnCreate() {
  const bool open = IsUnlocked(levelID) && engine::SceneFile::SceneExists(SceneOf(levelID));
  if (m_LockIcon) m_LockIcon->SetActive(!open);
  if (open) return;
  if (auto* button = GetComponent<engine::Selectable>()) button->interactable = false;
  // Images and texts alike, the button's own included; once, at creation.
  for (engine::Graphic* g : object().GetComponentsInChildren<engine::Graphic>(true))
    g->color *= glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
}
