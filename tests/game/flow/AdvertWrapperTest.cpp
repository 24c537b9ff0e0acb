// The game's adverts in level_1: one interstitial kept loaded for the way out, replaced after
// each showing, and the rewarded video replaced after each close.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/AdvertProvider.h"
#include "game/flow/AdvertWrapper.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;

TEST(AdvertWrapperTest, AnInterstitialShowsWhenLoadedAndTheNextOneLoadsBehindIt) {
  LevelWorld world;
  world.Load("level_1");
  world.Step();
  AdvertWrapper* wrapper = AdvertWrapper::m_Instance.get();
  ASSERT_NE(wrapper, nullptr);
  wrapper->ShowStaticAd();
  EXPECT_FALSE(AdvertWrapper::IsShowingAdvert()) << "nothing has loaded yet: skipped";
  world.StepSeconds(0.3);
  wrapper->ShowStaticAd();
  world.Step();
  const auto first = engine::AdvertProvider::Get().showing();
  ASSERT_NE(first.advert, 0);
  EXPECT_EQ(first.kind, engine::AdvertKind::Interstitial);
  EXPECT_TRUE(world.Shown("AdvertPanel"));
  EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the game holds still under the advert";
  // The second request finds the replacement still loading.
  wrapper->ShowStaticAd();
  EXPECT_EQ(engine::AdvertProvider::Get().showing().advert, first.advert);
  // The advert's own spinner goes on turning.
  const float spin = world.Find("Spinner")->transform().eulerAngles().z;
  world.Step(6);
  EXPECT_GT(std::fabs(std::remainder(world.Find("Spinner")->transform().eulerAngles().z - spin, 360.0f)), 5.0f);
  world.Tap("AdvertClose");
  world.Step(2);
  EXPECT_FALSE(AdvertWrapper::IsShowingAdvert());
  EXPECT_FALSE(world.Shown("AdvertPanel"));
  EXPECT_EQ(engine::Time::timeScale(), 1.0f);
  world.StepSeconds(0.2);
  wrapper->ShowStaticAd();
  world.Step();
  const auto second = engine::AdvertProvider::Get().showing();
  EXPECT_NE(second.advert, 0);
  EXPECT_NE(second.advert, first.advert);
}

TEST(AdvertWrapperTest, AVideoClosedEarlyPaysNothingAndAFreshOneLoads) {
  LevelWorld world;
  world.Load("level_1");
  world.StepSeconds(0.3);
  AdvertWrapper* wrapper = AdvertWrapper::m_Instance.get();
  ASSERT_TRUE(wrapper->IsVideoAdAvailable());
  wrapper->UserChoseToWatchAd();
  EXPECT_FALSE(wrapper->IsVideoAdAvailable());
  world.StepSeconds(0.3);
  // The pause key closes an advert, as a phone's back key does.
  world.input->Press("Pause");
  world.Step();
  world.input->Release("Pause");
  world.Step(2);
  EXPECT_FALSE(AdvertWrapper::IsShowingAdvert());
  EXPECT_EQ(world.Count(EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE), 0);
  EXPECT_EQ(world.state(), EGameState::RUNNING) << "the key went to the advert, not the pause";
  world.StepSeconds(0.3);
  EXPECT_TRUE(wrapper->IsVideoAdAvailable());
}

}  // namespace
