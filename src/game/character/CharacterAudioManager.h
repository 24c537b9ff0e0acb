// The character's voice and effect player: each clip plays with a random pitch and volume
// (0.9 to 1.1), voices keep a minimum gap between them so they do not pile up, and nothing
// plays until the fixed-step clock has passed the start-up mark by more than a second (the
// first frames of a level are silent).
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

namespace Varnhal::ThirdPersonSystem {

class CharacterAudioManager : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> m_VoiceSource;
  engine::Ref<engine::AudioSource> m_EffectSource;
  float m_DelayBetweenVoices = 0.3f;  // seconds of the fixed-step clock
  double lastTimeVoicePlayed = 0.0;   // fixed-step clock of the last voice accepted
  double initializedTime = 0.0;       // the start-up mark; 1 once the character has started

  void PlayVoiceSound(const std::string& clip);
  void PlayEffectSound(const std::string& clip);

  void Describe(engine::Fields& f) override;
  void OnStart() override;

 protected:
  void PlaySoundClip(const std::string& clip, engine::AudioSource* source);

 private:
  float Random(float lo, float hi);
  uint32_t random_ = 0x2545F491u;  // a fixed seed: headless runs repeat exactly
};

}  // namespace Varnhal::ThirdPersonSystem
