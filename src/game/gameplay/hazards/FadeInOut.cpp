/*
 * Registers OnFadeOut by name in Describe, so it can be called from data, and turns each call into
 * the ON_FADE_OUT event; the argument is ignored.
 */
#include "game/gameplay/hazards/FadeInOut.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(FadeInOut);

void FadeInOut::Describe(engine::Fields& f) {
  f.Method("OnFadeOut", [this](const engine::MethodArg&) { OnFadeOut(); });
}

void FadeInOut::OnFadeOut() {
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(Varnhal::ThirdPersonSystem::EventsRegister::ON_FADE_OUT);
}
