/*
 * Requests, shows and replaces the adverts through handles kept in g_ads, which every wrapper
 * shares. A showing starts in ShowStaticAd or UserChoseToWatchAd, and its outcome comes back later
 * as notices that HandleNotices polls for each frame. The two kinds are replaced at different
 * moments: the next interstitial is requested as soon as one is shown, the next rewarded video
 * only when the current one has closed or failed to show.
 */
#include "game/flow/AdvertWrapper.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"
#include "engine/platform/AdvertProvider.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"

ENGINE_REGISTER_COMPONENT(AdvertWrapper);
ENGINE_REGISTER_PROCESS_RESET("advert wrapper", [] { AdvertWrapper::ResetAll(); })

engine::Ref<AdvertWrapper> AdvertWrapper::m_Instance;

namespace {
// Process-wide: the adverts outlive the wrappers of the scenes.
struct Adverts {
  int generation = -1;  // of the provider the handles belong to
  int interstitialAd = 0;
  int rewardedAd = 0;
  int showingRewarded = 0;  // the rewarded advert of the current showing
  bool completed = false;   // that showing was watched to its end
  bool rewarded = false;    // and its reward was paid
  // Interstitials already shown, whose handles are released on their closing notice.
  std::vector<int> releaseOnClose;
};
Adverts g_ads;

// Handles mean something only to the provider that issued them, so a changed generation drops them
// all. Reach the provider through here before reading g_ads, or a stale handle may be used.
engine::AdvertProvider& Provider() {
  engine::AdvertProvider& p = engine::AdvertProvider::Get();
  if (g_ads.generation != engine::AdvertProvider::generation()) {
    g_ads = Adverts{};
    g_ads.generation = engine::AdvertProvider::generation();
  }
  return p;
}

std::string UnitId(const char* key, const char* fallback) {
  std::string id = engine::Project::StringSetting(std::string("adverts.") + key);
  return id.empty() ? fallback : id;
}

// False for handle 0 and for states such as a failed load, which makes OnStart request a new
// advert.
bool Pending(engine::AdvertProvider& p, int advert) {
  const engine::AdvertState s = p.state(advert);
  return advert != 0 &&
         (s == engine::AdvertState::Loading || s == engine::AdvertState::Loaded || s == engine::AdvertState::Showing);
}
}  // namespace

void AdvertWrapper::Describe(engine::Fields& f) {
  f.Method("ShowStaticAd", [this](const engine::MethodArg&) { ShowStaticAd(); });
  f.Method("UserChoseToWatchAd", [this](const engine::MethodArg&) { UserChoseToWatchAd(); });
}

void AdvertWrapper::OnCreate() {
  if (!m_Instance) m_Instance = this;
}

void AdvertWrapper::OnDestroy() {
  // Only the serving wrapper clears the reference; another one going away must not unseat it.
  if (m_Instance.get() == this) m_Instance.reset();
}

void AdvertWrapper::ResetAll() {
  g_ads = Adverts{};
  m_Instance.reset();
}

void AdvertWrapper::OnStart() {
  engine::AdvertProvider& p = Provider();
  if (!Pending(p, g_ads.interstitialAd)) RequestInterstitial();
  if (!Pending(p, g_ads.rewardedAd)) RequestVideoAd();
}

void AdvertWrapper::RequestInterstitial() {
  engine::AdvertProvider& p = Provider();
  g_ads.interstitialAd = p.Create(engine::AdvertKind::Interstitial, UnitId("interstitialUnitId", "interstitial"));
  p.Load(g_ads.interstitialAd);
}

void AdvertWrapper::RequestVideoAd() {
  engine::AdvertProvider& p = Provider();
  g_ads.rewardedAd = p.Create(engine::AdvertKind::Rewarded, UnitId("rewardedUnitId", "rewarded"));
  p.Load(g_ads.rewardedAd);
}

// Does nothing while no interstitial is loaded. The shown handle has to be stored before the new
// request overwrites it: with advert 3 on screen, 3 goes to releaseOnClose and interstitialAd
// becomes the new handle.
void AdvertWrapper::ShowStaticAd() {
  engine::AdvertProvider& p = Provider();
  if (!p.IsLoaded(g_ads.interstitialAd)) return;
  p.Show(g_ads.interstitialAd);
  // Released once it has closed: releasing it now would take it off the screen.
  g_ads.releaseOnClose.push_back(g_ads.interstitialAd);
  RequestInterstitial();
}

void AdvertWrapper::UserChoseToWatchAd() {
  engine::AdvertProvider& p = Provider();
  if (!p.IsLoaded(g_ads.rewardedAd)) return;
  // The flags are cleared before Show, so that this showing's notices start from a clean record
  // and an earlier completion cannot earn its reward.
  g_ads.showingRewarded = g_ads.rewardedAd;
  g_ads.completed = false;
  g_ads.rewarded = false;
  p.Show(g_ads.rewardedAd);
}

bool AdvertWrapper::IsVideoAdAvailable() const { return Provider().IsLoaded(g_ads.rewardedAd); }

bool AdvertWrapper::IsShowingAdvert() { return Provider().showing().advert != 0; }

void AdvertWrapper::OnFrame() {
  // One wrapper alone handles the notices, even when several are alive.
  if (m_Instance.get() == this) HandleNotices();
}

void AdvertWrapper::HandleNotices() {
  using Kind = engine::AdvertNotice::Kind;
  engine::AdvertProvider& p = Provider();
  for (const engine::AdvertNotice& n : p.Poll()) {
    engine::Log::Info(std::string("adverts: ") + std::to_string(n.advert) + " " + engine::AdvertNoticeName(n.kind));
    if (n.advert == g_ads.showingRewarded) {
      if (n.kind == Kind::Completed) g_ads.completed = true;
      if (n.kind == Kind::Rewarded) {
        // Completed has to arrive before Rewarded for the reward to count, and a repeated Rewarded
        // finds the flag set and pays nothing.
        if (!g_ads.completed || g_ads.rewarded) {
          engine::Log::Info("adverts: a reward for a showing not watched to its end, or paid already, is ignored");
        } else {
          g_ads.rewarded = true;
          Varnhal::ThirdPersonSystem::GlobalEvents::ExecuteEvent(
              Varnhal::ThirdPersonSystem::EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE);
        }
      }
      // A fresh video loads after every showing, rewarded or not.
      if ((n.kind == Kind::Closed || n.kind == Kind::FailedToShow) && n.advert == g_ads.rewardedAd) RequestVideoAd();
    }
    // Runs for both kinds, but only interstitials are ever listed. A failed showing is released
    // too, and erasing the entry keeps a second notice from releasing it again.
    if (n.kind == Kind::Closed || n.kind == Kind::FailedToShow) {
      auto it = std::find(g_ads.releaseOnClose.begin(), g_ads.releaseOnClose.end(), n.advert);
      if (it != g_ads.releaseOnClose.end()) {
        p.Release(n.advert);
        g_ads.releaseOnClose.erase(it);
      }
    }
  }
}
