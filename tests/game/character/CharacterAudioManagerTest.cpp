/*
 * Drives a character's audio manager in a small test world whose only object carries two audio
 * sources, wired up as its voice player and its effect player. The fixture steps once so that the
 * manager has started, then caches the manager and both sources. Each test winds the fixed-step
 * clock forward before it asks for sounds, since requests near the start are dropped, and then
 * reads the result off the sources: clip, pitch, volume or whether one is playing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/MethodArg.h"
#include "engine/core/Time.h"
#include "game/character/CharacterAudioManager.h"
#include "support/TestWorld.h"

namespace {

using Varnhal::ThirdPersonSystem::CharacterAudioManager;

class CharacterAudioManagerTest : public ::testing::Test {
 protected:
  CharacterAudioManagerTest() {
    world.LoadText(R"({"objects": [{"name": "Character", "components": [
        {"type": "AudioSource", "id": "voice"}, {"type": "AudioSource", "id": "effect"},
        {"type": "CharacterAudioManager", "m_VoiceSource": "voice", "m_EffectSource": "effect"}]}]})");
    world.Step();  // the character has started
    audio = world.scene().FindObjectOfType<CharacterAudioManager>();
    // The index ties each source to its role: the scene text lists the voice player first and the
    // effect player second.
    auto sources = audio->object().GetComponents<engine::AudioSource>();
    voice = sources[0];
    effect = sources[1];
  }
  // Steps until the fixed-step clock reads `seconds`.
  void ClockTo(double seconds) {
    while (engine::Time::fixedTime() < seconds - 1e-4) world.Step();
    // The clock only runs forward, so the times given within one test must rise. For a time
    // already passed the loop does nothing and this check fails.
    ASSERT_NEAR(engine::Time::fixedTime(), seconds, 0.011);
  }
  testing_support::TestWorld world;
  CharacterAudioManager* audio = nullptr;
  engine::AudioSource* voice = nullptr;
  engine::AudioSource* effect = nullptr;
};

TEST_F(CharacterAudioManagerTest, NothingPlaysUntilTheClockIsASecondPastTheStartUpMark) {
  EXPECT_EQ(audio->initializedTime, 1.0f);
  // The mark is 1.0 and a further second must pass, so the limit is 2.0: a request at 1.5 is
  // dropped and one at 2.5 plays.
  ClockTo(1.5);
  audio->PlayEffectSound("footstep_1");
  EXPECT_FALSE(effect->isPlaying());
  ClockTo(2.5);
  audio->PlayEffectSound("footstep_1");
  EXPECT_TRUE(effect->isPlaying());
  EXPECT_EQ(effect->clip, "footstep_1");
}

TEST_F(CharacterAudioManagerTest, VoicesCloserThanTheGapAreDroppedEffectsAreNot) {
  struct Case {
    double gap;
    bool secondPlays;
  } cases[] = {{0.2, false}, {0.4, true}};
  // The rounds ask at 3.0 and 3.2, then at 5.0 and 5.4. The two seconds between rounds keep the
  // first voice of the second round clear of the gap.
  double at = 3.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    ClockTo(at);
    audio->PlayVoiceSound("voice_jump");
    EXPECT_EQ(voice->clip, "voice_jump");
    EXPECT_NEAR(audio->lastTimeVoicePlayed, at, 0.011);
    ClockTo(at + c.gap);
    audio->PlayVoiceSound("voice_hurt");
    // A dropped request leaves the source untouched, so the earlier clip's name is still there.
    EXPECT_EQ(voice->clip, c.secondPlays ? "voice_hurt" : "voice_jump");
    at += 2;
  }
  // Effects have no gap: both play, the second over the first.
  audio->PlayEffectSound("land");
  audio->PlayEffectSound("footstep_2");
  EXPECT_EQ(effect->clip, "footstep_2");
}

TEST_F(CharacterAudioManagerTest, EachClipGetsItsOwnPitchAndVolumeWithinTenPercent) {
  ClockTo(2.5);
  std::vector<float> pitches;
  for (int i = 0; i < 20; ++i) {
    audio->PlayEffectSound("footstep_3");
    EXPECT_GE(effect->pitch, 0.9f);
    EXPECT_LE(effect->pitch, 1.1f);
    EXPECT_GE(effect->volume, 0.9f);
    EXPECT_LE(effect->volume, 1.1f);
    pitches.push_back(effect->pitch);
  }
  // Sorted, the ends are the lowest and highest pitch of the twenty plays.
  std::sort(pitches.begin(), pitches.end());
  EXPECT_GT(pitches.back() - pitches.front(), 0.1f);  // they vary
}

TEST_F(CharacterAudioManagerTest, AnimationEventsPlayClipsByName) {
  ClockTo(2.5);
  EXPECT_TRUE(audio->InvokeMethod("PlayEffectSound", engine::MethodArg("footstep_4")));
  EXPECT_EQ(effect->clip, "footstep_4");
  EXPECT_TRUE(audio->InvokeMethod("PlayVoiceSound", engine::MethodArg("voice_roll")));
  EXPECT_EQ(voice->clip, "voice_roll");
  audio->m_VoiceSource = nullptr;  // a missing voice player skips the sound
  audio->PlayVoiceSound("voice_death");
  EXPECT_EQ(voice->clip, "voice_roll");
}

}  // namespace
