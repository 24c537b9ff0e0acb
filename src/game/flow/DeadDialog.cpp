/*
 * Turns the dialog's buttons into events on the global bus and leaves their effects to the
 * listeners; only the advert button calls AdvertWrapper directly. OnEnable picks the kind of
 * revive on offer each time the dialog opens, and OnFrame keeps the advert line current while that
 * offer is visible.
 */
#include "game/flow/DeadDialog.h"

#include "engine/animation/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/AdvertWrapper.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(DeadDialog);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
// Silent when no sound controller exists.
void PlaySound(ESFXID id) {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(id);
}
}  // namespace

void DeadDialog::Describe(engine::Fields& f) {
  f("animator", animator);
  f("AdParent", AdParent);
  f("UseLife", UseLife);
  f("m_AdStatus", m_AdStatus);
  f.Method("OnLifeDeduct", [this](const engine::MethodArg&) { OnLifeDeduct(); });
  f.Method("OnWatchAdForRevive", [this](const engine::MethodArg&) { OnWatchAdForRevive(); });
  f.Method("OnHomeBtn", [this](const engine::MethodArg&) { OnHomeBtn(); });
  f.Method("OnContinueBtn", [this](const engine::MethodArg&) { OnContinueBtn(); });
}

void DeadDialog::OnEnable() {
  if (animator) animator->Play("scale_down");
  // A missing key counts as no lives. Exactly one of the two offers is switched on, and the choice
  // stands until the dialog is enabled again.
  const bool lifeAvailable = engine::Preferences::HasKey(KEY_LIVES) && engine::Preferences::GetInt(KEY_LIVES) > 0;
  if (UseLife) UseLife->SetActive(lifeAvailable);
  if (AdParent) AdParent->SetActive(!lifeAvailable);
  askedTooEarly_ = false;
}

void DeadDialog::OnStart() {
  GlobalEvents::AddEvent(EventsRegister::ON_ANIMATION_END,
                         Bound(this, [](DeadDialog& d, engine::SceneObject*, const EventParam&) {
                           // The handler does not look at whose animation ended, so this check
                           // keeps the slam from sounding while the dialog is hidden.
                           if (d.object().activeInHierarchy()) PlaySound(ESFXID::SLAM);
                         }));
}

void DeadDialog::OnFrame() {
  // The advert line tells what the button would do now.
  if (!m_AdStatus || !AdParent || !AdParent->activeInHierarchy()) return;
  // Asked anew each frame, so the line changes by itself once a video has loaded; being ready also
  // overrides an earlier press that came too early.
  const bool ready = AdvertWrapper::m_Instance && AdvertWrapper::m_Instance->IsVideoAdAvailable();
  if (ready)
    m_AdStatus->text = "Watch a short video to refill your lives";
  else
    m_AdStatus->text = askedTooEarly_ ? "No video available yet, try again in a moment" : "Loading a video...";
}

void DeadDialog::OnLifeDeduct() {
  PlaySound(ESFXID::BUTTON_BACKWORD);
  // The stored count is not touched here; the dialog only announces the choice.
  GlobalEvents::ExecuteEvent(EventsRegister::LIFE_UTILIZED);
}

void DeadDialog::OnWatchAdForRevive() {
  PlaySound(ESFXID::BUTTON_BACKWORD);
  // Read before the request below, because showing the video can change whether one is available.
  // A missing wrapper counts as too early as well.
  askedTooEarly_ = !AdvertWrapper::m_Instance || !AdvertWrapper::m_Instance->IsVideoAdAvailable();
  if (AdvertWrapper::m_Instance) AdvertWrapper::m_Instance->UserChoseToWatchAd();
}

void DeadDialog::OnHomeBtn() {
  PlaySound(ESFXID::BUTTON_BACKWORD);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_HOME_BUTTON);
}

void DeadDialog::OnContinueBtn() {
  PlaySound(ESFXID::BUTTON_BACKWORD);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
}
