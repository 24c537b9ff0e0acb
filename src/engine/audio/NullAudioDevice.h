// The silent sound device: headless runs, and windowed runs where no sound device opens. It
// plays nothing; sources still keep their playing state and clip time.
#pragma once

#include "engine/audio/AudioDevice.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
 public:
  bool audible() const override { return false; }
  VoiceId Start(std::shared_ptr<const AudioClip>, const VoiceParams&, double) override { return 0; }
  void Set(VoiceId, const VoiceParams&) override {}
  void Stop(VoiceId) override {}
};

}  // namespace engine
