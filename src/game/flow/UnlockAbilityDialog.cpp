/*
 * Answers the dialog's one button: it clicks if a sound controller exists, then raises
 * ON_CONTINUE_TO_NEXT_LEVEL. It neither loads a scene nor hides itself, which is left to the
 * event's listeners.
 */
#include "game/flow/UnlockAbilityDialog.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(UnlockAbilityDialog);

void UnlockAbilityDialog::Describe(engine::Fields& f) {
  f.Method("OnContinueButton", [this](const engine::MethodArg&) { OnContinueButton(); });
}

void UnlockAbilityDialog::OnContinueButton() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_FORWARD);
  Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(
      Varnhal::ThirdPersonSystem::EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL);
}
