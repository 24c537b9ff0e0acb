/*
 * Mirrors the advert provider by polling it in OnFrame: panel, texts and bar follow the current
 * showing, and the time scale is held while there is one. The close button only asks the provider
 * to close, so a later poll is what hides the panel and lets the game run on.
 */
#include "game/flow/AdvertOverlay.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/AdvertProvider.h"
#include "engine/platform/SimulatedAdvertProvider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(AdvertOverlay);

void AdvertOverlay::Describe(engine::Fields& f) {
  f("m_Panel", m_Panel);
  f("m_Title", m_Title);
  f("m_Countdown", m_Countdown);
  f("m_Progress", m_Progress);
  f("m_CloseInput", m_CloseInput);
  f.Method("OnCloseButton", [this](const engine::MethodArg&) { OnCloseButton(); });
}

void AdvertOverlay::OnCloseButton() {
  engine::AdvertProvider& p = engine::AdvertProvider::Get();
  if (int advert = p.showing().advert) p.Close(advert);
}

void AdvertOverlay::HoldGame(bool hold) {
  // Acts on a change only: a second hold would save the 0 set by the first, and the game would
  // stay frozen.
  if (hold == holding_) return;
  holding_ = hold;
  if (hold) {
    heldScale_ = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);
  } else {
    engine::Time::SetTimeScale(heldScale_);
  }
}

// An overlay disabled in mid-advert must give the time scale back itself.
void AdvertOverlay::OnDisable() { HoldGame(false); }

void AdvertOverlay::OnFrame() {
  const engine::AdvertProvider::Showing s = engine::AdvertProvider::Get().showing();
  if (m_Panel && m_Panel->activeSelf() != (s.advert != 0)) m_Panel->SetActive(s.advert != 0);
  HoldGame(s.advert != 0);
  if (!s.advert) return;
  if (engine::Input::GetButtonDown(m_CloseInput)) {
    OnCloseButton();
    return;
  }
  const bool rewarded = s.kind == engine::AdvertKind::Rewarded;
  // Rounded up: 4.2 s left reads 5, and 0 appears only when the time is up.
  const int seconds = static_cast<int>(std::ceil(s.remaining));
  if (m_Title) m_Title->text = rewarded ? "Rewarded video" : "Advertisement";
  if (m_Countdown) {
    if (rewarded)
      m_Countdown->text =
          s.completed || seconds == 0 ? "Reward earned! Close to go on" : "Reward in " + std::to_string(seconds) + " s";
    else
      m_Countdown->text = seconds > 0 ? "Closes in " + std::to_string(seconds) + " s" : "Close to go on";
  }
  if (m_Progress) {
    float length = 0.0f;
    if (auto* sim = dynamic_cast<engine::SimulatedAdvertProvider*>(&engine::AdvertProvider::Get()))
      length = rewarded ? sim->knobs().videoLength : sim->knobs().interstitialLength;
    // With 3 of 15 s left the bar stands at 0.8; a zero or unknown length fills it instead of
    // dividing by zero.
    m_Progress->fillAmount = length > 0.0f ? 1.0f - s.remaining / length : 1.0f;
  }
}
