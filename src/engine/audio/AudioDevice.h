// The sound output of the engine, a process-wide service: sources start and steer voices on it.
// Two kinds exist: the SDL2_mixer device (MixerAudioDevice) and the silent one
// (NullAudioDevice), used headless and when no sound device opens. Sources keep their own
// playing state and clock either way, so the game behaves the same with or without sound.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"

namespace engine {

class AudioDevice : public EngineService {
 public:
  using VoiceId = AudioMixer::VoiceId;
  using VoiceParams = AudioMixer::VoiceParams;

  // The running engine's device, or null when it has none (tests, tools).
  static AudioDevice* Current();
  // For a windowed run: the SDL2_mixer device, or, when none opens, the silent device (the
  // reason is logged once, as a warning).
  static std::unique_ptr<AudioDevice> Open();

  // True when voices are heard (a real device is open).
  virtual bool audible() const = 0;
  virtual VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds) = 0;
  virtual void Set(VoiceId id, const VoiceParams& params) = 0;
  virtual void Stop(VoiceId id) = 0;
};

}  // namespace engine
