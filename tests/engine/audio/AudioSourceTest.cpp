/*
 * Tests how audio sources start, time, change and end their sounds, and how clips are loaded or
 * refused. Most source tests step a test world frame by frame and watch the source's own state.
 * Others replace the engine's audio device first, either to record what the source asks for or to
 * run against a silent or real mixer device. The device has to be in place before Play, since the
 * voice is started on it. The clip tests call the loader directly and look at its errors, its log
 * and its cache.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"
#include "support/Refused.h"

namespace {

// A device that remembers what sources asked of it.
class RecordingDevice final : public engine::AudioDevice {
 public:
  struct Voice {
    std::string clip;
    VoiceParams params;
    double start = 0;
    bool stopped = false;
  };
  // Stopped voices stay in the map so tests can still inspect them. Adding to a std::map leaves
  // references to its elements valid, which lets a test hold on to one voice while sounds start.
  std::map<VoiceId, Voice> voices;
  VoiceId next = 1;

  bool audible() const override { return true; }
  // Keeps the clip's name rather than the clip, so the pointer must not be null. Ids count up from
  // 1 and are not reused.
  VoiceId Start(std::shared_ptr<const engine::AudioClip> clip, const VoiceParams& p, double start) override {
    voices[next] = {clip->name(), p, start, false};
    return next++;
  }
  void Set(VoiceId id, const VoiceParams& p) override { voices[id].params = p; }
  void Stop(VoiceId id) override { voices[id].stopped = true; }
  int Live() const {
    int n = 0;
    for (auto& [id, v] : voices) n += !v.stopped;
    return n;
  }
};

// The clip has to exist, because Load gives null for an unknown name.
double LengthOf(const std::string& clip) { return engine::AudioClip::Load(clip)->length(); }

class AudioSourceTest : public ::testing::Test {
 protected:
  // Each call makes a new object with its own source, so a loop can ask for a fresh one per case.
  engine::AudioSource& Source() {
    auto& o = world.scene().CreateObject("Speaker");
    return o.AddComponent<engine::AudioSource>();
  }
  // Frames stepped until the source stops playing (capped).
  int FramesUntilSilent(engine::AudioSource& s) {
    int frames = 0;
    // The cap turns a sound that never ends into a wrong frame count instead of a hanging test.
    while (s.isPlaying() && frames < 10000) {
      world.Step();
      ++frames;
    }
    return frames;
  }
  testing_support::TestWorld world;
};

TEST_F(AudioSourceTest, ANonLoopingClipStopsWhenItsLengthHasPassedScaledByPitch) {
  const double length = LengthOf("footstep_1");
  for (float pitch : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    auto& s = Source();
    s.pitch = pitch;
    s.clip = "footstep_1";
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    // Real length is the clip's length divided by pitch, rounded up to whole frames. For example,
    // a 0.5 s clip at pitch 2 with 0.02 s frames takes 0.5 / 2 / 0.02 = 12.5, so 13 frames.
    const int expected = static_cast<int>(std::ceil(length / pitch / world.frameDt));
    EXPECT_NEAR(FramesUntilSilent(s), expected, 1);
    EXPECT_FALSE(s.isPaused());
    // A clip that ran out is back at position zero and does not count as paused.
    EXPECT_EQ(s.time(), 0.0f);
  }
}

TEST_F(AudioSourceTest, TheClockRunsInRealTimeWhateverTheTimeScale) {
  auto& s = Source();
  s.PlayOneShot("footstep_1");
  // If the source used scaled time, the sound would never end here and the count would reach the
  // helper's cap.
  engine::Time::SetTimeScale(0.0f);  // a paused game still hears its button clicks end
  EXPECT_NEAR(FramesUntilSilent(s), std::ceil(LengthOf("footstep_1") / world.frameDt), 1);
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndEachEndsOnItsOwn) {
  auto& s = Source();
  s.clip = "music_tutorial";
  s.loop = true;
  s.Play();
  s.PlayOneShot("ui_scrolling");
  s.PlayOneShot("footstep_1");
  EXPECT_EQ(s.oneShotCount(), 2);
  // Long enough for the shorter one-shot to end while footstep_1 still plays, so this relies on
  // footstep_1 being the longer clip by more than the 0.02 s margin.
  world.StepSeconds(LengthOf("ui_scrolling") + 0.02);
  EXPECT_EQ(s.oneShotCount(), 1);
  world.StepSeconds(LengthOf("footstep_1"));
  EXPECT_EQ(s.oneShotCount(), 0);
  EXPECT_TRUE(s.isPlaying());  // the looping clip goes on
  EXPECT_EQ(s.clip, "music_tutorial");
  s.PlayOneShot("footstep_1");
  // Stop ends the looping clip and any one-shots still layered over it.
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.oneShotCount(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseContinuesFromIt) {
  auto& s = Source();
  s.clip = "music_tutorial";
  s.loop = true;
  s.Play();
  world.StepSeconds(1.0);
  const float held = s.time();
  EXPECT_NEAR(held, 1.0f, 0.02f);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  world.StepSeconds(2.0);
  // Compared exactly, because a paused position must not drift at all during the two seconds.
  EXPECT_EQ(s.time(), held);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  world.StepSeconds(0.5);
  EXPECT_NEAR(s.time(), held + 0.5f, 0.02f);
}

TEST_F(AudioSourceTest, ALoopWrapsAroundAndNeverStops) {
  auto& s = Source();
  s.clip = "rewind_loop";
  s.loop = true;
  s.Play();
  const double length = LengthOf("rewind_loop");
  world.StepSeconds(length * 2.5);
  EXPECT_TRUE(s.isPlaying());
  // After 2.5 lengths the position has wrapped twice and stands half a length into the third pass.
  EXPECT_NEAR(s.time(), length * 0.5, 0.03);
}

TEST_F(AudioSourceTest, DisablingTheSourceStopsItAndADisabledSourceDoesNotStart) {
  auto& s = Source();
  s.clip = "music_tutorial";
  s.Play();
  s.SetEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  // The capture starts after the source was disabled, so the warning it finds comes from the Play
  // call below.
  engine::LogCapture log;
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "disabled"));
}

TEST_F(AudioSourceTest, VolumePitchAndMuteReachThePlayingVoiceLive) {
  // The engine takes ownership of the device; this pointer is kept just to look at what was
  // recorded.
  auto* device = static_cast<RecordingDevice*>(&world.engine().AddService(std::make_unique<RecordingDevice>()));
  auto& s = Source();
  s.clip = "music_tutorial";
  s.volume = 0.5f;
  s.Play();
  // Must hold before the first voice is taken from the map, as an empty map has no first element.
  ASSERT_EQ(device->voices.size(), 1u);
  auto& v = device->voices.begin()->second;
  EXPECT_EQ(v.clip, "music_tutorial");
  EXPECT_FLOAT_EQ(v.params.gain, 0.5f);
  // Plain field writes get a Step before they are checked, whereas Pause and Stop further down are
  // checked right after the call.
  s.volume = 0.25f;
  s.pitch = 1.5f;
  world.Step();
  EXPECT_FLOAT_EQ(v.params.gain, 0.25f);
  EXPECT_FLOAT_EQ(v.params.pitch, 1.5f);
  s.mute = true;
  world.Step();
  EXPECT_EQ(v.params.gain, 0.0f);
  EXPECT_TRUE(s.isPlaying());  // muted sources keep time
  s.volume = 3.0f;             // out of range from code: clamped, never louder than full
  s.mute = false;
  world.Step();
  EXPECT_EQ(v.params.gain, 1.0f);
  s.Pause();
  EXPECT_TRUE(v.params.paused);
  s.Stop();
  EXPECT_TRUE(v.stopped);
}

TEST_F(AudioSourceTest, ASpatialSourceFadesWithDistanceAndPansToItsSide) {
  auto* device = static_cast<RecordingDevice*>(&world.engine().AddService(std::make_unique<RecordingDevice>()));
  auto& ear = world.scene().CreateObject("Ear");
  // The tagged camera serves as the listener. It stays at the origin, so each position below is
  // also the offset from the ear.
  ear.SetTag("MainCamera");
  ear.AddComponent<engine::Camera>();
  auto& s = Source();
  s.spatialBlend = 1.0f;
  s.minDistance = 1.0f;
  s.maxDistance = 20.0f;
  s.clip = "music_tutorial";
  // Looping keeps the same voice alive while the source is moved through all the cases.
  s.loop = true;
  s.Play();
  auto& v = device->voices.begin()->second;
  // Gain is minDistance over distance: 1 / 4 = 0.25 and 1 / 10 = 0.1. At 0.5, inside minDistance,
  // it stays at 1, and at 30, beyond maxDistance, it is 0. Pan is 1 towards +x, -1 towards -x and
  // 0 along z.
  struct Case {
    glm::vec3 at;
    float gain, pan;
  } cases[] = {
      {{0, 0, 0.5f}, 1.0f, 0.0f}, {{4, 0, 0}, 0.25f, 1.0f}, {{-10, 0, 0}, 0.1f, -1.0f}, {{0, 0, 30}, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    s.transform().SetPosition(c.at);
    world.Step();
    EXPECT_NEAR(v.params.gain, c.gain, 1e-4f) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(v.params.pan, c.pan, 1e-4f) << c.at.x << "," << c.at.z;
  }
}

TEST_F(AudioSourceTest, WithoutASoundDeviceTheGameGoesOnSilentAfterOneWarning) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied into a string because a later setenv may invalidate the pointer getenv returned.
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-sound-driver", 1);
  engine::LogCapture log;
  std::unique_ptr<engine::AudioDevice> device = engine::AudioDevice::Open();
  // The variable is restored before the first assertion, so a failing one cannot leave the bad
  // driver name behind for later tests.
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->audible());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("runs silent"));

  // Sources keep time the same way on the silent device.
  world.engine().AddService(std::move(device));
  auto& s = Source();
  s.PlayOneShot("footstep_1");
  EXPECT_NEAR(FramesUntilSilent(s), std::ceil(LengthOf("footstep_1") / world.frameDt), 1);
}

TEST_F(AudioSourceTest, SourcesDriveTheMixerOfARealDevice) {
  // The final 0 keeps a driver that is already set in the environment; dummy is used if there is
  // none.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  auto device = engine::MixerAudioDevice::Open(&error);
  if (!device) GTEST_SKIP() << "no SDL audio here: " << error;
  // Taken before the device is moved into the engine. Moving the unique_ptr does not move the
  // device itself, so the reference stays valid.
  engine::AudioMixer& mixer = device->mixer();
  world.engine().AddService(std::move(device));
  auto& s = Source();
  s.clip = "music_tutorial";
  s.loop = true;
  s.Play();
  s.PlayOneShot("footstep_1");
  EXPECT_EQ(mixer.voiceCount(), 2);
  s.Stop();
  // The device's audio thread does the mixing (rendering from here as well would race it): the
  // stops fade out within its next buffer or two.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The deadline makes a voice that never fades out fail the check below instead of blocking the
  // run.
  while (mixer.voiceCount() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(AudioClipTest, DamagedOrMissingFilesAreRefusedWithTheFileNamed) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Builds a 44-byte WAV header and 4 zero bytes of sample data. The RIFF size is left as
  // underscores.
  auto header = [](uint16_t format, uint16_t channels, uint16_t bits) {
    std::string b = "RIFF____WAVEfmt ";
    // WAV numbers are little-endian, lowest byte first: 44100 is 0xAC44 and is written as 44 AC 00
    // 00.
    auto put32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
    };
    auto put16 = [&](uint16_t v) {
      b += static_cast<char>(v);
      b += static_cast<char>(v >> 8);
    };
    put32(16);
    put16(format);
    put16(channels);
    put32(44100);
    // Bytes per second, then bytes per frame: 16-bit mono gives 44100 * 1 * 16 / 8 = 88200 and 2.
    put32(44100 * channels * bits / 8);
    put16(static_cast<uint16_t>(channels * bits / 8));
    put16(bits);
    b += "data";
    put32(4);
    b += std::string(4, '\0');
    return b;
  };
  // Each entry pairs bad bytes with the reason expected in the error. The last one keeps 36 bytes,
  // which cuts the header just before its "data" tag.
  const Case cases[] = {
      {"not a wav", "hello there, not a sound", "not a RIFF/WAVE"},
      {"compressed", header(3, 1, 32), "not PCM"},
      {"8-bit", header(1, 1, 8), "8-bit"},
      {"six channels", header(1, 6, 16), "6 channels"},
      {"no data", header(1, 1, 16).substr(0, 36), "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(testing_support::Refused<std::runtime_error>(
        [&] { engine::AudioClip::FromWav(c.bytes, "x", "/sounds/x.wav"); }, {"/sounds/x.wav", c.message}));
  }
  engine::LogCapture log;
  testing_support::ExpectLoggedError missing("no_such_sound.wav");
  EXPECT_EQ(engine::AudioClip::Load("no_such_sound"), nullptr);
  EXPECT_EQ(engine::AudioClip::Load("no_such_sound"), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);  // once per name
  EXPECT_TRUE(log.Contains("no_such_sound.wav"));
}

// A run that plays nothing reads only a clip's head: the same format and length, no samples.
TEST(AudioClipTest, ASilentRunKnowsAClipsLengthWithoutItsSamples) {
  // Without this, a clip loaded whole by an earlier test would be returned with its samples, and
  // the emptiness check below would fail.
  engine::AudioClip::ClearCache();
  for (const char* name : {"music_tutorial", "footstep_1"}) {
    SCOPED_TRACE(name);
    auto silent = engine::AudioClip::LoadForSilence(name);
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(silent->samples().empty());
    // The whole load has to come second: the silent entry must not satisfy it, and afterwards the
    // whole clip replaces it for silent requests too.
    auto whole = engine::AudioClip::Load(name);
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->samples().empty());
    EXPECT_EQ(silent->frames(), whole->frames());
    EXPECT_EQ(silent->sampleRate(), whole->sampleRate());
    EXPECT_EQ(silent->channels(), whole->channels());
    EXPECT_EQ(engine::AudioClip::LoadForSilence(name), whole) << "a clip loaded whole is used as it is";
  }
  engine::LogCapture log;
  testing_support::ExpectLoggedError missing("no_such_sound.wav");
  EXPECT_EQ(engine::AudioClip::LoadForSilence("no_such_sound"), nullptr);
  EXPECT_TRUE(log.Contains("no_such_sound.wav"));
}

TEST(AudioClipTest, ASceneNamingAnUnknownSoundIsRefusedAtTheField) {
  testing_support::TestWorld world;
  EXPECT_TRUE(testing_support::Refused<engine::SceneError>(
      [&] {
        // The bad name is caught while the scene loads, before anything plays, and the error has
        // to point to the file, the field and the value.
        world.LoadText(R"({"objects": [{"name": "Radio", "components": [
            {"type": "AudioSource", "clip": "no_such_sound"}]}]})",
                       "radio");
      },
      {"radio.json", "clip", "no_such_sound"}));
}

}  // namespace
