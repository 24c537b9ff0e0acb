#include "game/flow/Settings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(Settings);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using engine::Preferences;

namespace {
void ButtonSound() {
  if (SFXController* c = SFXController::mInstance.get()) c->PlaySFX(ESFXID::BUTTON_FORWARD, false);
}
}  // namespace

void Settings::Describe(engine::Fields& f) {
  f("slider", slider);
  f("music", music);
  f("sfx", sfx);
  f("OnMusicToggled", OnMusicToggled);
  f.Method("MusicToggled", [this](const engine::MethodArg&) { MusicToggled(); });
  f.Method("SFXToggled", [this](const engine::MethodArg&) { SFXToggled(); });
  f.Method("OnSliderValueChanged", [this](const engine::MethodArg&) { OnSliderValueChanged(); });
  f.Method("Close", [this](const engine::MethodArg&) { Close(); });
  f.Method("HomeButton", [this](const engine::MethodArg&) { HomeButton(); });
}

void Settings::OnCreate() {
  // The controls show what is stored without reacting as if the player had moved them; absent
  // keys leave them as the scene set them.
  if (music && Preferences::HasKey(MUSIC_TOGGLE)) music->SetIsOnWithoutNotify(Preferences::GetInt(MUSIC_TOGGLE) == 1);
  if (sfx && Preferences::HasKey(SFX_TOGGLE)) sfx->SetIsOnWithoutNotify(Preferences::GetInt(SFX_TOGGLE) == 1);
  if (slider && Preferences::HasKey(SLIDER)) slider->SetValueWithoutNotify(Preferences::GetFloat(SLIDER));
}

void Settings::MusicToggled() {
  ButtonSound();
  const bool on = music && music->isOn;
  Preferences::SetInt(MUSIC_TOGGLE, on ? 1 : 0);
  OnMusicToggled.Invoke(engine::MethodArg(on));
}

void Settings::SFXToggled() {
  ButtonSound();
  const bool on = sfx && sfx->isOn;
  Preferences::SetInt(SFX_TOGGLE, on ? 1 : 0);
  if (SFXController* c = SFXController::mInstance.get()) c->SetEnabled(on);
}

void Settings::OnSliderValueChanged() {
  if (!slider) return;
  Preferences::SetFloat(SLIDER, slider->value);
  engine::Log::Info("Slider value " + std::to_string(slider->value));
}

void Settings::Close() {
  ButtonSound();
  GlobalEvents::ExecuteEvent(EventsRegister::CLOSE_DIALOG);
  // The switches and the slider only wrote to memory; closing is when they reach storage.
  Preferences::Save();
  object().SetActive(false);
}

void Settings::HomeButton() {
  ButtonSound();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_HOME_BUTTON);
}
