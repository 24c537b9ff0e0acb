/*
 * Checks a recorded run's way into bytes and back, and its playback between samples. A made-up
 * run, the same on every call, is encoded, and decoding must give it back within small tolerances
 * or refuse altered bytes with a reason. The damage tests write at fixed offsets of the encoded
 * header, so they have to change together with the layout Encode writes. The last test leaves the
 * bytes out and builds three samples by hand for At and TruncateAfter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "game/race/GhostRun.h"

namespace ghost_run_test {

// A run of `seconds` at 25 samples a second: running round a wide circle, climbing a state after
// state, fading between them now and then, the blend parameters moving.
GhostRun MadeRun(double seconds) {
  GhostRun run;
  run.level = "level_1";
  run.levelHash = 0x1234567890abcdefull;
  run.clearTime = seconds;
  run.stateNames = {"Grounded", "Air.Jump", "Climb.Hang Idle", "Roll"};
  run.parameterNames = {"Forward", "Turn", "Mirror"};
  // The end counts too: 5 s gives samples 0 to 125. Multiplying the index, not adding 0.04 each
  // time, keeps rounding errors from piling up.
  for (int i = 0; i * 0.04 <= seconds; ++i) {
    GhostSample s;
    s.time = i * 0.04;
    const float a = static_cast<float>(s.time) * 0.2f;
    s.position = {40.0f * std::cos(a), 1.5f + std::sin(a * 7.0f), 40.0f * std::sin(a) + 250.0f};
    s.rotation = glm::angleAxis(a + 1.3f, glm::vec3(0, 1, 0));
    // Each state lasts 60 samples, 2.4 s, so a run longer than 9.6 s comes back to the first
    // state.
    s.state = (i / 60) % 4;
    s.stateTime = static_cast<float>(std::fmod(s.time * 0.9, 1.0));
    // The first 8 samples of each state fade in from the state before it; for state 0 that is (0 +
    // 3) % 4 = 3. The fade goes 0, 0.125 and so on up to 0.875.
    if (i % 60 < 8) {
      s.fadeFrom = (s.state + 3) % 4;
      s.fadeFromTime = 0.5f;
      s.fade = (i % 60) / 8.0f;
    }
    s.parameters[0] = std::sin(a * 3.0f);
    s.parameters[1] = 0.3f;
    // Integer division makes this a switch: 0 for 90 samples (3.6 s), then 1 for the next 90.
    s.parameters[2] = (i / 90) % 2;
    run.samples.push_back(s);
  }
  return run;
}

TEST(GhostRunTest, ARunReadsBackAsItWasWithinTheStoredPrecision) {
  GhostRun run = MadeRun(30.0);
  // A jump across the level (a revive's spawn) and a long stand still are stored as key samples.
  run.samples[300].position += glm::vec3(80.0f, 0.0f, 0.0f);
  // All later samples move together, so times still ascend and only the step from sample 399 to
  // 400 grows, from 0.04 s to 70.04 s.
  for (size_t i = 400; i < run.samples.size(); ++i) run.samples[i].time += 70.0;
  const std::string bytes = run.Encode();
  GhostRun back;
  std::string why;
  ASSERT_TRUE(GhostRun::Decode(bytes, back, &why)) << why;
  EXPECT_EQ(back.level, run.level);
  EXPECT_EQ(back.levelHash, run.levelHash);
  EXPECT_EQ(back.clearTime, run.clearTime);
  EXPECT_EQ(back.stateNames, run.stateNames);
  EXPECT_EQ(back.parameterNames, run.parameterNames);
  ASSERT_EQ(back.samples.size(), run.samples.size());
  for (size_t i = 0; i < run.samples.size(); ++i) {
    SCOPED_TRACE(i);
    const GhostSample& a = run.samples[i];
    const GhostSample& b = back.samples[i];
    EXPECT_NEAR(b.time, a.time, 0.0005);
    EXPECT_LT(glm::length(b.position - a.position), 0.001f);
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle between the two, so 0.99999 allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(b.rotation, a.rotation)), 0.99999f) << "within a few tenths of a degree";
    EXPECT_EQ(b.state, a.state);
    EXPECT_NEAR(b.stateTime, a.stateTime, 1e-4f);
    EXPECT_EQ(b.fadeFrom, a.fadeFrom);
    if (a.fadeFrom >= 0) {
      EXPECT_NEAR(b.fade, a.fade, 0.003f);
    }
    for (int p = 0; p < 3; ++p) EXPECT_NEAR(b.parameters[p], a.parameters[p], 0.006f);
  }
}

TEST(GhostRunTest, TwoMinutesOfPlayTakeAFewTensOfKilobytes) {
  // 120 s makes 3001 samples, so the limits allow roughly 5.5 to 21.8 bytes a sample with the
  // header and names included.
  const size_t bytes = MadeRun(120.0).Encode().size();
  EXPECT_LT(bytes, 64u * 1024u);
  EXPECT_GT(bytes, 16u * 1024u) << "the run is all there";
}

TEST(GhostRunTest, AnythingButAWholeGhostFileIsRefusedWithTheReason) {
  const std::string good = MadeRun(5.0).Encode();
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  std::string flipped = good;
  // One bit changes and the length does not, so the size check passes and the checksum has to
  // catch it.
  flipped[good.size() / 2] ^= 0x10;
  std::string otherVersion = good;
  otherVersion[7] = '2';
  const Case cases[] = {
      {"nothing", "", "not a ghost file"},
      {"another kind of file", "{\"version\": 1, \"best\": {}}" + std::string(40, ' '), "not a ghost file"},
      {"another version", otherVersion, "another version"},
      {"cut short", good.substr(0, good.size() - 9), "size does not match"},
      {"with more after it", good + "x", "size does not match"},
      {"a byte changed", flipped, "checksum does not match"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GhostRun out;
    // Set beforehand so that a Decode which fills its output before it has finished checking would
    // be noticed.
    out.level = "kept";
    std::string why;
    EXPECT_FALSE(GhostRun::Decode(c.bytes, out, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(out.level, "kept") << "a refused file changes nothing";
  }
}

// Damage that keeps the checksum right (a file written over by something that knew the format):
// each is read whole or refused, never read past its end.
TEST(GhostRunTest, AFileChangedAnywhereWithItsChecksumMadeRightIsReadOrRefusedSafely) {
  const std::string good = MadeRun(3.0).Encode();
  constexpr size_t kPayload = 24;  // magic, level hash, size, checksum
  // The fixed seed gives the same 3000 damaged files on every run, so a failure can be repeated.
  std::mt19937 random(32);
  int refused = 0;
  for (int n = 0; n < 3000; ++n) {
    std::string bytes = good;
    // One to three bytes are overwritten: n = 5 gives 1 + 5 % 3 = 3.
    for (int k = 0; k < 1 + n % 3; ++k)
      bytes[kPayload + random() % (bytes.size() - kPayload)] = static_cast<char>(random() % 256);
    // 32-bit FNV-1a over the payload, stored low byte first in bytes 20 to 23. It has to match
    // what Decode computes, or files would be refused at the checksum and the payload parsing
    // would go untested.
    uint32_t h = 2166136261u;
    for (size_t i = kPayload; i < bytes.size(); ++i) h = (h ^ static_cast<uint8_t>(bytes[i])) * 16777619u;
    for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
    GhostRun out;
    std::string why;
    if (!GhostRun::Decode(bytes, out, &why)) {
      ++refused;
      EXPECT_FALSE(why.empty());
      continue;
    }
    for (const GhostSample& s : out.samples) {
      // The size is cast to int because a negative fadeFrom, compared as unsigned, would turn into
      // a huge number and fail.
      ASSERT_LT(s.state, static_cast<int>(out.stateNames.size()));
      ASSERT_LT(s.fadeFrom, static_cast<int>(out.stateNames.size()));
    }
    if (!out.samples.empty()) out.At(out.duration() / 2);
  }
  EXPECT_GT(refused, 0);
}

TEST(GhostRunTest, AMomentBetweenSamplesIsInterpolatedAndStatesAreNotBlendedAcrossAChange) {
  GhostRun run;
  GhostSample a, b, c;
  a.time = 1.0;
  a.position = {0, 0, 0};
  a.state = 0;
  a.stateTime = 0.9f;  // a loop about to come round
  a.parameters[0] = 0.0f;
  b = a;
  b.time = 1.04;
  b.position = {0.4f, 0.2f, 0};
  b.rotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 1, 0));
  b.stateTime = 0.1f;
  b.parameters[0] = 1.0f;
  c = b;
  c.time = 1.08;
  c.state = 1;
  c.stateTime = 0.0f;
  run.samples = {a, b, c};

  const GhostSample mid = run.At(1.02);
  EXPECT_LT(glm::length(mid.position - glm::vec3(0.2f, 0.1f, 0)), 1e-5f);
  EXPECT_NEAR(glm::degrees(glm::angle(mid.rotation)), 10.0f, 0.01f);
  // Half of the way from 0.9 to 1.1 is 1.0, which wraps to 0; plain interpolation from 0.9 to 0.1
  // would give 0.5.
  EXPECT_NEAR(mid.stateTime, 0.0f, 1e-5f) << "forward through the loop's end, not back across it";
  EXPECT_NEAR(mid.parameters[0], 0.5f, 1e-5f);
  // The change lies between 1.04 and 1.08, so the state switches around 1.06: 1.05 is 0.01 from b
  // and 0.03 from c.
  EXPECT_EQ(run.At(1.05).state, 0) << "nearer the sample before the change";
  EXPECT_EQ(run.At(1.07).state, 1);
  EXPECT_EQ(run.At(0.0).position, a.position) << "before the first sample: the first";
  EXPECT_EQ(run.At(9.0).state, 1) << "after the last: the last";

  // A sample exactly at the cut stays. The duration is the last sample's time, 1.04, not the 0.04
  // between first and last.
  run.TruncateAfter(1.04);
  ASSERT_EQ(run.samples.size(), 2u);
  EXPECT_EQ(run.duration(), 1.04);
}

}  // namespace ghost_run_test
