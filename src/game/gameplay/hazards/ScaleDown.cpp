/*
 * Registers OnAnimationEnd by name in Describe, so it can be called from data, and turns each call
 * into the ON_ANIMATION_END event; the argument is ignored.
 */
#include "game/gameplay/hazards/ScaleDown.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(ScaleDown);

void ScaleDown::Describe(engine::Fields& f) {
  f.Method("OnAnimationEnd", [this](const engine::MethodArg&) { OnAnimationEnd(); });
}

void ScaleDown::OnAnimationEnd() {
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(Varnhal::ThirdPersonSystem::EventsRegister::ON_ANIMATION_END);
}
