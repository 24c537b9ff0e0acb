/*
 * Connects the settings controls to the stored preferences. OnCreate copies stored values into the
 * controls; from then on each handler reads its control, writes the preference and passes the
 * change on where something must react at once: music through the OnMusicToggled callbacks, sound
 * effects straight to the SFXController, graphics through GraphicsQuality. Close and home are
 * announced as global events, so the panel needs no knowledge of the screen around it.
 */
#include "game/flow/Settings.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/platform/GraphicsQuality.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(Settings);

using engine::Preferences;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
// Silent when the scene has no controller or when sound effects are switched off.
void ButtonSound() {
  if (SFXController* c = SFXController::mInstance.get()) c->PlaySFX(ESFXID::BUTTON_FORWARD, false);
}
}  // namespace

void Settings::Describe(engine::Fields& f) {
  f("slider", slider);
  f("music", music);
  f("sfx", sfx);
  f("graphicsLow", graphicsLow);
  f("graphicsMedium", graphicsMedium);
  f("graphicsHigh", graphicsHigh);
  f("OnMusicToggled", OnMusicToggled);
  f.Method("MusicToggled", [this](const engine::MethodArg&) { MusicToggled(); });
  f.Method("SFXToggled", [this](const engine::MethodArg&) { SFXToggled(); });
  f.Method("OnSliderValueChanged", [this](const engine::MethodArg&) { OnSliderValueChanged(); });
  f.Method("GraphicsQualitySelected", [this](const engine::MethodArg& a) { GraphicsQualitySelected(a.Int()); });
  f.Method("Close", [this](const engine::MethodArg&) { Close(); });
  f.Method("HomeButton", [this](const engine::MethodArg&) { HomeButton(); });
}

void Settings::OnCreate() {
  // The controls show what is stored without reacting as if the player had moved them; absent
  // keys leave them as the scene set them.
  if (music && Preferences::HasKey(MUSIC_TOGGLE)) music->SetIsOnWithoutNotify(Preferences::GetInt(MUSIC_TOGGLE) == 1);
  if (sfx && Preferences::HasKey(SFX_TOGGLE)) sfx->SetIsOnWithoutNotify(Preferences::GetInt(SFX_TOGGLE) == 1);
  if (slider && Preferences::HasKey(SLIDER)) slider->SetValueWithoutNotify(Preferences::GetFloat(SLIDER));
  ShowGraphicsQuality();
}

void Settings::GraphicsQualitySelected(int level) {
  // Checked before the cast to the enum: a refused value makes no click, stores nothing and leaves
  // the lit button as it was.
  if (level < 0 || level > 2) {
    engine::Log::Error("Settings on \"" + object().name() + "\": graphics quality " + std::to_string(level) +
                       " is not one (0 low, 1 medium, 2 high)");
    return;
  }
  ButtonSound();
  const auto chosen = static_cast<engine::GraphicsQuality::Level>(level);
  engine::GraphicsQuality::Choose(chosen);
  engine::Log::Info(std::string("Graphics quality ") + engine::GraphicsQuality::Name(chosen));
  // The highlight is read back from GraphicsQuality, not taken from the argument, so the buttons
  // show the choice in force.
  ShowGraphicsQuality();
}

// The chosen quality's button lit, the others as the panel's other buttons.
void Settings::ShowGraphicsQuality() {
  const glm::vec4 lit{1.0f, 0.6f, 0.18f, 1.0f}, unlit{0.22f, 0.26f, 0.36f, 1.0f};
  const int chosen =
      static_cast<int>(engine::GraphicsQuality::Chosen(engine::Screen::width(), engine::Screen::height()));
  // The order must follow the level numbers, because the loop compares the array index with the
  // chosen level: 1 lights the medium button. Buttons the scene leaves out are null and skipped.
  engine::Button* buttons[] = {graphicsLow.get(), graphicsMedium.get(), graphicsHigh.get()};
  for (int i = 0; i < 3; ++i)
    if (buttons[i])
      if (auto* image = buttons[i]->GetComponent<engine::Image>()) image->color = i == chosen ? lit : unlit;
}

void Settings::MusicToggled() {
  ButtonSound();
  // A missing switch counts as off, and that is what gets stored and sent.
  const bool on = music && music->isOn;
  Preferences::SetInt(MUSIC_TOGGLE, on ? 1 : 0);
  // The panel touches no music source itself; a listener such as MainMenu::OnMusicToggled receives
  // the bool and pauses or resumes.
  OnMusicToggled.Invoke(engine::MethodArg(on));
}

void Settings::SFXToggled() {
  // The click has to come before SetEnabled below: a disabled controller plays nothing, so
  // switching effects off would otherwise go unheard.
  ButtonSound();
  const bool on = sfx && sfx->isOn;
  Preferences::SetInt(SFX_TOGGLE, on ? 1 : 0);
  if (SFXController* c = SFXController::mInstance.get()) c->SetEnabled(on);
}

// The value is only stored here and no event goes out, so code that needs it has to read the
// SLIDER key.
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
  // Hiding comes last, after the event has gone out and the values are saved.
  object().SetActive(false);
}

void Settings::HomeButton() {
  ButtonSound();
  GlobalEvents::ExecuteEvent(EventsRegister::ON_HOME_BUTTON);
}
