/*
 * Turns the pause dialog's three buttons into global events: each handler clicks, then raises its
 * one event and changes nothing else itself. Closing, restarting and going home are the work of
 * whatever listens.
 */
#include "game/flow/PauseDialog.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(PauseDialog);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
// With no controller in the scene the click is skipped, and the handlers still raise their events.
void Click() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_FORWARD);
}
}  // namespace

void PauseDialog::Describe(engine::Fields& f) {
  f.Method("OnResumeButton", [this](const engine::MethodArg&) { OnResumeButton(); });
  f.Method("OnRestartButton", [this](const engine::MethodArg&) { OnRestartButton(); });
  f.Method("OnHomeButton", [this](const engine::MethodArg&) { OnHomeButton(); });
}

void PauseDialog::OnResumeButton() {
  Click();
  GlobalEvents::ExecuteEvent(EventsRegister::CLOSE_DIALOG);
}

void PauseDialog::OnRestartButton() {
  Click();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
}

void PauseDialog::OnHomeButton() {
  Click();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_HOME_BUTTON);
}
