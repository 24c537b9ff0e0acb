/*
 * Mirrors the stored ghost preference in a toggle and writes it back, with a button sound, when
 * the toggle changes.
 */
#include "game/race/GhostSwitch.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Toggle.h"
#include "game/flow/SFXController.h"
#include "game/race/RaceRecords.h"

ENGINE_REGISTER_COMPONENT(GhostSwitch);

void GhostSwitch::Describe(engine::Fields& f) {
  f("toggle", toggle);
  f.Method("Toggled", [this](const engine::MethodArg&) { Toggled(); });
}

void GhostSwitch::OnCreate() {
  // Set without notifying, so that showing the stored choice does not run the change handler, with
  // its sound and write.
  if (toggle) toggle->SetIsOnWithoutNotify(RaceRecords::GhostEnabled());
}

void GhostSwitch::Toggled() {
  if (SFXController* c = SFXController::mInstance.get()) c->PlaySFX(ESFXID::BUTTON_FORWARD, false);
  engine::Preferences::SetInt(RaceRecords::GHOST_TOGGLE, toggle && toggle->isOn ? 1 : 0);
}
