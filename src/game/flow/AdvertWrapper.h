// The game's side of the adverts: one interstitial (shown on the way home and on to the next
// level) and one rewarded video (the revive when no life is left) kept loaded ahead of use, each
// replaced after it is shown. The watched video's reward reaches the bus as
// VIDEO_AD_FINISHED_FOR_REVIVE, on the main thread, at most once per showing and only for a
// showing watched to its end.
//
// The adverts outlive the scenes: their handles are process-wide, and the wrapper of each scene
// (in the level kit and the loading scene) serves while its scene runs; the first one alive is
// m_Instance. A wrapper starting asks for an advert of each kind that is not loading, loaded or
// on screen (so a load that failed is tried again in the next scene).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AdvertWrapper : public engine::Component {
 public:
  static engine::Ref<AdvertWrapper> m_Instance;

  void ShowStaticAd();
  void UserChoseToWatchAd();
  bool IsVideoAdAvailable() const;
  void RequestInterstitial();
  void RequestVideoAd();

  // An advert (of any wrapper) is on screen now.
  static bool IsShowingAdvert();
  // Forgets the adverts (tests, a new provider).
  static void ResetAll();

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  void HandleNotices();
};
