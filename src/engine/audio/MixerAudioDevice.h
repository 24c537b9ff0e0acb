// The sound device of a windowed run: SDL2_mixer opens the platform's audio output and our
// AudioMixer fills it (through the mixer's music hook), which gives every voice its own live
// pitch, gain and pan.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class MixerAudioDevice final : public AudioDevice {
 public:
  // Opens the default output; null with the reason when there is none.
  static std::unique_ptr<MixerAudioDevice> Open(std::string* error);
  ~MixerAudioDevice() override;

  bool audible() const override { return true; }
  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds) override;
  void Set(VoiceId id, const VoiceParams& params) override;
  void Stop(VoiceId id) override;

  AudioMixer& mixer() { return *mixer_; }

 private:
  MixerAudioDevice() = default;
  static void Fill(void* self, unsigned char* stream, int bytes);

  std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace engine
