/*
 * Stamps a scope with a rising number and the current frame whenever it is enabled.
 */
#include "engine/ui/NavigationScope.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"

ENGINE_REGISTER_COMPONENT(engine::NavigationScope);

namespace engine {

void NavigationScope::Describe(Fields& f) {
  f("firstSelected", firstSelected);
  f("onCancel", onCancel);
}

void NavigationScope::OnEnable() {
  static uint64_t counter = 0;
  // One counter serves all scopes and is raised before use, so 0 means not enabled yet.
  order_ = ++counter;
  shownFrame_ = Time::frameCount();
}

}  // namespace engine
