/*
 * Copies normSpeed to the animator at start, so later changes to normSpeed have no effect; an
 * unset animator is skipped.
 */
#include "game/gameplay/hazards/HammerSpeed.h"

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

ENGINE_REGISTER_COMPONENT(HammerSpeed);

void HammerSpeed::Describe(engine::Fields& f) {
  f("animator", animator);
  f("normSpeed", normSpeed);
}

void HammerSpeed::OnStart() {
  if (animator) animator->speed = normSpeed;
}
