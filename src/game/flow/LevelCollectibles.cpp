/*
 * Colours the gem images once, at creation, from the level's saved collectible bits.
 */
#include "game/flow/LevelCollectibles.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/flow/LevelElement.h"
#include "game/gameplay/CollectibleTracker.h"

ENGINE_REGISTER_COMPONENT(LevelCollectibles);

void LevelCollectibles::Describe(engine::Fields& f) {
  f("levelID", levelID);
  f("m_Gems", m_Gems);
  f("m_LitColor", m_LitColor);
  f("m_DimColor", m_DimColor);
  f.Require(levelID >= 0, "levelID", "must be 0 (the tutorial) or a level number");
}

void LevelCollectibles::OnCreate() {
  // The test for levels below 1 is needed because IsUnlocked returns true for the tutorial.
  if (levelID < 1 || !LevelElement::IsUnlocked(levelID)) {
    object().SetActive(false);
    return;
  }
  const int found = CollectibleTracker::Saved(levelID);
  // Bit i belongs to gem i: a saved value of 5 lights gems 0 and 2.
  for (size_t i = 0; i < m_Gems.size(); ++i)
    if (engine::Image* gem = m_Gems[i].get()) gem->color = (found & (1 << i)) ? m_LitColor : m_DimColor;
}
