/*
 * Plays clips by name, for voices and for effects, each through its own source. Both play methods
 * end in PlaySoundClip, which checks the start-up mark and then rolls pitch and volume. The rolls
 * come from one shared generator, so the order of voices and effects decides which values a clip
 * gets. Voices pass a gap test on the fixed-step clock first.
 */
#include "game/character/CharacterAudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::CharacterAudioManager);

void CharacterAudioManager::Describe(engine::Fields& f) {
  f("m_VoiceSource", m_VoiceSource);
  f("m_EffectSource", m_EffectSource);
  f("m_DelayBetweenVoices", m_DelayBetweenVoices);
  if (f.reading()) f.Require(m_DelayBetweenVoices >= 0, "m_DelayBetweenVoices", "must not be negative");
  // Animation events play footsteps and grunts by clip name.
  f.Method("PlayVoiceSound", [this](const engine::MethodArg& a) { PlayVoiceSound(a.String()); });
  f.Method("PlayEffectSound", [this](const engine::MethodArg& a) { PlayEffectSound(a.String()); });
}

// With the test in PlaySoundClip, a mark of 1 lets sound through once the fixed clock is above 2
// seconds; 0 stands for not started.
void CharacterAudioManager::OnStart() { initializedTime = 1.0f; }

// Each call advances random_. The state must not be zero, since the shifts would keep it there;
// from a nonzero seed they never reach it.
float CharacterAudioManager::Random(float lo, float hi) {
  // xorshift32: the same sequence on every platform.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // Dropping 8 bits leaves 24, which a float holds exactly; the largest, 16777215, gives 1, so
  // `hi` itself can come out.
  const float u = static_cast<float>(random_ >> 8) * (1.0f / 16777215.0f);  // [0, 1]
  return lo + (hi - lo) * u;
}

void CharacterAudioManager::PlaySoundClip(const std::string& clip, engine::AudioSource* source) {
  const double clock = engine::Time::fixedTime();
  if (initializedTime == 0.0f || clock - initializedTime <= 1.0f) return;
  if (!source || clip.empty()) return;
  source->pitch = Random(0.9f, 1.1f);
  // Above 1 the source plays at full volume: the range mostly varies the quieter side.
  source->volume = Random(0.9f, 1.1f);
  source->clip = clip;
  source->Play();
}

void CharacterAudioManager::PlayVoiceSound(const std::string& clip) {
  const double clock = engine::Time::fixedTime();
  // The gap counts from the last voice that passed this test, whether or not PlaySoundClip then
  // played it.
  if (clock - lastTimeVoicePlayed > m_DelayBetweenVoices) {
    lastTimeVoicePlayed = clock;
    PlaySoundClip(clip, m_VoiceSource.get());
  }
}

void CharacterAudioManager::PlayEffectSound(const std::string& clip) { PlaySoundClip(clip, m_EffectSource.get()); }

}  // namespace Varnhal::ThirdPersonSystem
