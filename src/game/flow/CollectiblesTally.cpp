/*
 * Fills in the tally once each time it is enabled, from the bit masks of the scene's
 * CollectibleTracker, in which bit i stands for gem i and ring i.
 */
#include "game/flow/CollectiblesTally.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/gameplay/CollectibleTracker.h"

ENGINE_REGISTER_COMPONENT(CollectiblesTally);

void CollectiblesTally::Describe(engine::Fields& f) {
  f("m_Gems", m_Gems);
  f("m_Rings", m_Rings);
  f("m_Caption", m_Caption);
  f("m_LitColor", m_LitColor);
  f("m_DimColor", m_DimColor);
}

std::string CollectiblesTally::Caption(int found, int total) {
  return std::to_string(found) + " of " + std::to_string(total) + " found";
}

void CollectiblesTally::OnEnable() {
  const CollectibleTracker* tracker = scene().FindObjectOfType<CollectibleTracker>();
  const CollectibleTracker::Tally tally = tracker ? tracker->CurrentTally() : CollectibleTracker::Tally{};
  // A scene without a tracker gives an empty tally and ends here too.
  if (tally.total == 0) {
    object().SetActive(false);
    return;
  }
  // With present 0b101 and found 0b001, gem 0 is lit, gem 1 hidden and gem 2 dim. Ring 0 shows
  // only if bit 0 is also in fresh; the ring list may be shorter than the gem list.
  for (size_t i = 0; i < m_Gems.size(); ++i) {
    const int bit = 1 << i;
    const bool there = (tally.present & bit) != 0;
    if (engine::Image* gem = m_Gems[i].get()) {
      gem->object().SetActive(there);
      gem->color = (tally.found & bit) ? m_LitColor : m_DimColor;
    }
    if (i < m_Rings.size())
      if (engine::Image* ring = m_Rings[i].get()) ring->object().SetActive(there && (tally.fresh & bit));
  }
  if (engine::Text* caption = m_Caption.get())
    caption->text = Caption(CollectibleTracker::Count(tally.found), tally.total);
}
