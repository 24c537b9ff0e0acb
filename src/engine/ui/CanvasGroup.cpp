/*
 * Works out the combined effect of the canvas groups on an object and its ancestors by walking up
 * the parents, starting from full alpha with everything allowed; disabled groups are skipped.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::CanvasGroup);

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) {
  Effect e;
  for (const SceneObject* o = &object; o; o = o->parentObject()) {
    bool stop = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      e.alpha *= math::Clamp01(g->alpha);
      e.interactable = e.interactable && g->interactable;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Tested only once all groups of this object are counted, so a group beside the one that
    // ignores its parents still applies.
    if (stop) break;
  }
  return e;
}

void CanvasGroup::Describe(Fields& f) {
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
  f("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine
