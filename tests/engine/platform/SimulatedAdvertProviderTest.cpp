// The simulated advert network: its state machine, its knobs, and notices that depend only on
// what the main thread asked and when, however its own thread is scheduled.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/SimulatedAdvertProvider.h"

namespace {

using engine::AdvertKind;
using engine::AdvertNotice;
using engine::AdvertState;
using engine::SimulatedAdvertProvider;

// Advances the main thread's clock by frames of 1/60 s, polling each frame; returns what arrived,
// as "frame:advert:notice".
std::vector<std::string> Frames(SimulatedAdvertProvider& p, int frames, int& frame) {
  // The caller owns the frame counter, so numbering runs on from one call to the next and the
  // expected strings can name frames across a whole test.
  std::vector<std::string> out;
  for (int i = 0; i < frames; ++i, ++frame) {
    // The clock moves before the poll, so frame 0 is polled at 1/60 s and something due after half
    // a second, 30 frames, arrives in frame 29.
    engine::Time::state().unscaledTime += 1.0 / 60.0;
    for (const AdvertNotice& n : p.Poll())
      out.push_back(std::to_string(frame) + ":" + std::to_string(n.advert) + ":" + engine::AdvertNoticeName(n.kind));
  }
  return out;
}

// Short times that come to whole frames at 60 per second: 30 to load, 60 of video, and 30 more
// until it closes by itself.
SimulatedAdvertProvider::Knobs Quick() {
  SimulatedAdvertProvider::Knobs k;
  k.loadLatency = 0.5f;
  k.videoLength = 1.0f;
  k.autoCloseAfter = 0.5f;
  return k;
}

// The clock is global, so it is reset on both sides: a test starts at zero and leaves no advanced
// time to the next one.
class SimulatedAdvertProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Time::Reset(); }
  void TearDown() override { engine::Time::Reset(); }
  int frame = 0;
};

TEST_F(SimulatedAdvertProviderTest, ARewardedVideoLoadsAfterTheLatencyAndEndsWithItsRewardAndClose) {
  SimulatedAdvertProvider p(Quick());
  const int ad = p.Create(AdvertKind::Rewarded, "unit");
  EXPECT_EQ(p.state(ad), AdvertState::Idle);
  p.Load(ad);
  EXPECT_EQ(p.state(ad), AdvertState::Loading);
  // This early request must be dropped and not remembered. If it were kept, an "opened" would
  // follow the "loaded" and the 40 frames would bring more than one notice.
  p.Show(ad);  // not loaded yet: nothing
  auto notices = Frames(p, 40, frame);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "29:1:loaded") << "half a second after the request";
  EXPECT_TRUE(p.IsLoaded(ad));
  p.Show(ad);
  EXPECT_EQ(p.state(ad), AdvertState::Showing);
  EXPECT_EQ(p.showing().advert, ad);
  notices = Frames(p, 120, frame);
  // The show is asked for after frames 0 to 39, so it opens in frame 40. The video ends 60 frames
  // after the request, in frame 99, with the reward in the same poll after the completion, and the
  // close comes 30 frames later, in frame 129.
  const std::vector<std::string> expected{"40:1:opened", "99:1:completed", "99:1:rewarded", "129:1:closed"};
  EXPECT_EQ(notices, expected);
  EXPECT_EQ(p.state(ad), AdvertState::Closed);
  EXPECT_EQ(p.showing().advert, 0);
}

TEST_F(SimulatedAdvertProviderTest, TheKnobsChangeWhatTheNetworkDoes) {
  struct Case {
    const char* name;
    void (*set)(SimulatedAdvertProvider::Knobs&);
    std::vector<std::string> kinds;  // the notices after the show, in order
  };
  // Closing after 0.4 s is 24 frames into a 60-frame video, so neither a completion nor a reward
  // may appear. The other cases let the video end, or never open it, and change which notices come
  // and in what order.
  const Case cases[] = {
      {"closed early", [](SimulatedAdvertProvider::Knobs& k) { k.closeEarlyAfter = 0.4f; }, {"opened", "closed"}},
      {"fails to show", [](SimulatedAdvertProvider::Knobs& k) { k.failToShow = true; }, {"failed to show"}},
      {"reward after the close",
       [](SimulatedAdvertProvider::Knobs& k) { k.rewardAfterClose = true; },
       {"opened", "completed", "closed", "rewarded"}},
      {"reward twice",
       [](SimulatedAdvertProvider::Knobs& k) { k.duplicateReward = true; },
       {"opened", "completed", "rewarded", "rewarded", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Time::Reset();
    frame = 0;
    auto knobs = Quick();
    c.set(knobs);
    SimulatedAdvertProvider p(knobs);
    const int ad = p.Create(AdvertKind::Rewarded, "unit");
    p.Load(ad);
    Frames(p, 40, frame);
    p.Show(ad);
    std::vector<std::string> kinds;
    // Only the text after the last colon is kept, so "40:1:opened" becomes "opened" and the cases
    // compare order without depending on frame numbers.
    for (const std::string& n : Frames(p, 150, frame)) kinds.push_back(n.substr(n.rfind(':') + 1));
    EXPECT_EQ(kinds, c.kinds);
  }
  // No fill: the load fails and the advert stays unloaded.
  auto knobs = Quick();
  knobs.noFill = true;
  SimulatedAdvertProvider p(knobs);
  const int ad = p.Create(AdvertKind::Interstitial, "unit");
  p.Load(ad);
  Frames(p, 40, frame);
  EXPECT_EQ(p.state(ad), AdvertState::Failed);
}

TEST_F(SimulatedAdvertProviderTest, TheViewerClosingBeforeTheEndGetsNoRewardAndAfterItDoes) {
  for (bool rewardAfterClose : {false, true}) {
    for (int closeAt : {30, 75}) {  // frames after the show: before and after the 60-frame video
      SCOPED_TRACE(std::to_string(rewardAfterClose) + " " + std::to_string(closeAt));
      engine::Time::Reset();
      frame = 0;
      auto knobs = Quick();
      knobs.rewardAfterClose = rewardAfterClose;
      // Closing by itself is switched off so that the Close below is what ends the advert, and the
      // single "closed" counted later belongs to it.
      knobs.autoCloseAfter = -1.0f;
      SimulatedAdvertProvider p(knobs);
      const int ad = p.Create(AdvertKind::Rewarded, "unit");
      p.Load(ad);
      Frames(p, 40, frame);
      p.Show(ad);
      auto before = Frames(p, closeAt, frame);
      p.Close(ad);
      auto after = Frames(p, 100, frame);
      // The reward can come on either side of the Close: before it in the usual order, after it
      // with rewardAfterClose. Both stretches are joined so that one count covers both.
      before.insert(before.end(), after.begin(), after.end());
      int rewards = 0, closes = 0;
      for (auto& n : before) {
        rewards += n.ends_with(":rewarded");
        closes += n.ends_with(":closed");
      }
      // Closing at frame 30 cuts the 60-frame video short and earns nothing; at 75 it has ended
      // and earns exactly one reward, whichever order the knob asks for.
      EXPECT_EQ(rewards, closeAt > 60 ? 1 : 0);
      EXPECT_EQ(closes, 1);
    }
  }
}

TEST_F(SimulatedAdvertProviderTest, NoticesDependOnlyOnTheRequestsAndTheirTimes) {
  // The same requests at the same main-thread times, with the worker given more or less of a head
  // start, give the same notices at the same frames.
  std::vector<std::string> runs[3];
  for (int r = 0; r < 3; ++r) {
    engine::Time::Reset();
    frame = 0;
    SimulatedAdvertProvider p(Quick());
    const int a = p.Create(AdvertKind::Interstitial, "i");
    const int b = p.Create(AdvertKind::Rewarded, "r");
    p.Load(a);
    p.Load(b);
    // The main thread yields 0, 1000 or 2000 times without moving its clock, so only the worker's
    // scheduling differs between the runs.
    for (int i = 0; i < r * 1000; ++i) std::this_thread::yield();
    runs[r] = Frames(p, 35, frame);
    // Both shows are asked for in the same frame. What becomes of the second is not spelled out
    // here, only that it is the same in each run.
    p.Show(a);
    p.Show(b);
    auto more = Frames(p, 200, frame);
    runs[r].insert(runs[r].end(), more.begin(), more.end());
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0], runs[2]);
}

TEST_F(SimulatedAdvertProviderTest, KnobsAreReadFromJsonAndABadOneIsNamed) {
  SimulatedAdvertProvider::Knobs k;
  k.Read(R"({"noFill": true, "loadLatency": 2.5})", "test");
  EXPECT_TRUE(k.noFill);
  EXPECT_FLOAT_EQ(k.loadLatency, 2.5f);
  // One example of each kind of mistake: a misspelled knob, a value of the wrong type, a length
  // that is out of range, and text that is not JSON.
  for (const char* bad : {R"({"noFil": true})", R"({"noFill": 1})", R"({"videoLength": 0})", "not json"}) {
    SCOPED_TRACE(bad);
    try {
      k.Read(bad, "RETROGRADE_ADVERTS");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // The second argument of Read names where the text came from. The error must repeat it, so
      // that whoever set the knobs learns which setting to correct.
      EXPECT_NE(std::string(e.what()).find("RETROGRADE_ADVERTS"), std::string::npos);
    }
  }
}

}  // namespace
