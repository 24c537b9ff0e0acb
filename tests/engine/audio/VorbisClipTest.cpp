// Clips shipped as Ogg/Vorbis (the browser build's sounds): decoded whole, as long as the WAV they
// were encoded from, and a damaged file refused with its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"
#include "support/LogExpectations.h"
#include "support/TestWorld.h"

namespace {

// tone.ogg: 0.25 s of stereo at 44.1 kHz (11025 frames), 440 Hz on the left, 660 Hz on the right,
// encoded with oggenc -q 3.
constexpr int64_t kToneFrames = 11025;

class VorbisClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.file("audio"));
    std::filesystem::copy_file(std::string(RETRO_SOURCE_ASSETS) + "/../tests/engine/audio/tone.ogg",
                               dir.file("audio/tone.ogg"));
    engine::Assets::SetGeneratedRoot(dir.path());
    engine::AudioClip::ClearCache();
  }
  void TearDown() override {
    engine::Assets::SetGeneratedRoot("");
    engine::AudioClip::ClearCache();
  }
  testing_support::TempDir dir;
};

TEST_F(VorbisClipTest, DecodesToTheLengthAndChannelsItWasMadeFrom) {
  ASSERT_TRUE(engine::AudioClip::Exists("tone"));
  EXPECT_EQ(engine::AudioClip::PathOf("tone"), dir.file("audio/tone.ogg"));

  // Read for a silent run first (length only), then whole.
  auto silent = engine::AudioClip::LoadForSilence("tone");
  ASSERT_TRUE(silent);
  EXPECT_EQ(silent->frames(), kToneFrames);
  EXPECT_TRUE(silent->samples().empty());

  auto clip = engine::AudioClip::Load("tone");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->sampleRate(), 44100);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), kToneFrames);
  ASSERT_EQ(clip->samples().size(), static_cast<size_t>(kToneFrames * 2));
  // The tones themselves: amplitude 8000 in the middle of the clip, on both sides.
  int16_t left = 0, right = 0;
  for (int64_t i = kToneFrames / 4; i < kToneFrames * 3 / 4; ++i) {
    left = std::max<int16_t>(left, clip->samples()[static_cast<size_t>(2 * i)]);
    right = std::max<int16_t>(right, clip->samples()[static_cast<size_t>(2 * i + 1)]);
  }
  EXPECT_NEAR(left, 8000, 800);
  EXPECT_NEAR(right, 8000, 800);
}

TEST_F(VorbisClipTest, AWavOfTheSameNameComesFirst) {
  // A WAV of 100 silent mono frames beside the Ogg.
  std::string wav = "RIFF";
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  u32(36 + 200);
  wav += "WAVEfmt ";
  u32(16);
  wav += std::string("\x01\x00\x01\x00", 4);
  u32(44100);
  u32(88200);
  wav += std::string("\x02\x00\x10\x00", 4);
  wav += "data";
  u32(200);
  wav += std::string(200, '\0');
  std::ofstream(dir.file("audio/tone.wav"), std::ios::binary) << wav;
  auto clip = engine::AudioClip::Load("tone");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 100);
}

TEST_F(VorbisClipTest, ADamagedFileIsRefusedWithItsName) {
  std::string bytes = *engine::Assets::ReadText(dir.file("audio/tone.ogg"));
  bytes.resize(bytes.size() / 3);
  for (size_t i = 40; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  std::ofstream(dir.file("audio/broken.ogg"), std::ios::binary) << bytes;
  std::ofstream(dir.file("audio/empty.ogg"), std::ios::binary) << "OggS";
  for (const char* name : {"broken", "empty"}) {
    testing_support::ExpectLoggedError e(std::string(name) + ".ogg");
    EXPECT_FALSE(engine::AudioClip::LoadForSilence(name)) << name;
  }
}

}  // namespace
