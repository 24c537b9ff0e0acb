#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace {

using engine::AudioMixer;

// A mono clip holding a constant level, so the mix shows gains directly.
std::shared_ptr<const engine::AudioClip> Dc(int frames, int16_t level = 16384, int rate = 1000) {
  return engine::AudioClip::FromSamples("dc", rate, 1, std::vector<int16_t>(static_cast<size_t>(frames), level));
}

std::vector<float> Render(AudioMixer& m, int frames) {
  std::vector<float> out(static_cast<size_t>(frames) * m.outputChannels(), 0.0f);
  m.Render(out.data(), frames);
  return out;
}

TEST(AudioMixerTest, PitchAndRatesSetHowLongAVoiceLasts) {
  struct Case {
    float pitch;
    int clipRate, outRate, expectedFrames;
  } cases[] = {{1, 1000, 1000, 400}, {2, 1000, 1000, 200}, {0.5f, 1000, 1000, 800}, {1, 1000, 2000, 800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    AudioMixer m(c.outRate, 1);
    AudioMixer::VoiceParams p;
    p.pitch = c.pitch;
    const auto id = m.Start(Dc(400, 16384, c.clipRate), p);
    int frames = 0;
    while (m.IsPlaying(id) && frames < 5000) {
      Render(m, 1);
      ++frames;
    }
    EXPECT_NEAR(frames, c.expectedFrames, 2);
  }
}

TEST(AudioMixerTest, VoicesLayerAndPanSplitsTheLevel) {
  AudioMixer m(1000, 2);
  AudioMixer::VoiceParams left;
  left.pan = -1;
  left.loop = true;
  AudioMixer::VoiceParams centre;
  centre.loop = true;
  centre.gain = 0.5f;
  m.Start(Dc(100), left);
  m.Start(Dc(100), centre);
  auto out = Render(m, 10);
  EXPECT_NEAR(out[18], 0.5f + 0.25f, 1e-3f);  // left: full voice plus the centred half-level one
  EXPECT_NEAR(out[19], 0.25f, 1e-3f);         // right: only the centred voice
}

TEST(AudioMixerTest, PauseHoldsThePositionAndChangesFadeWithoutClicks) {
  AudioMixer m(1000, 1);
  AudioMixer::VoiceParams p;
  p.loop = true;
  const auto id = m.Start(Dc(10000), p);
  Render(m, 100);
  EXPECT_NEAR(m.Position(id), 0.1, 1e-6);
  p.paused = true;
  m.Set(id, p);
  auto fading = Render(m, 50);
  const double held = m.Position(id);
  Render(m, 500);
  EXPECT_EQ(m.Position(id), held);  // held while paused
  EXPECT_NEAR(held, 0.1 + AudioMixer::kRampSeconds, 0.002);
  p.paused = false;
  m.Set(id, p);
  auto resuming = Render(m, 50);
  // Pausing and resuming ramp the level; no sample jumps by more than one ramp step.
  const float step = 0.5f / (AudioMixer::kRampSeconds * 1000) + 1e-4f;
  for (auto* buf : {&fading, &resuming})
    for (size_t i = 1; i < buf->size(); ++i) EXPECT_LE(std::fabs((*buf)[i] - (*buf)[i - 1]), step) << i;
  EXPECT_NEAR(resuming.back(), 0.5f, 1e-3f);
  m.Stop(id);
  Render(m, 10);
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixerTest, ALoopingVoiceInterpolatesAcrossItsSeam) {
  // A ramp 0..3 repeated: at half-sample positions the seam sample must mix the last value
  // with the first, not with silence.
  auto clip = engine::AudioClip::FromSamples("ramp", 1000, 1, {0, 8192, 16384, 24576});
  AudioMixer m(2000, 1);
  AudioMixer::VoiceParams p;
  p.loop = true;
  m.Start(clip, p);
  auto out = Render(m, 16);
  EXPECT_NEAR(out[7], 0.75f * 0.5f, 1e-3f);  // between sample 3 (0.75) and sample 0 (0)
  EXPECT_NEAR(out[8], 0.0f, 1e-3f);          // back at the start
  EXPECT_NEAR(out[15], 0.375f, 1e-3f);
}

}  // namespace
