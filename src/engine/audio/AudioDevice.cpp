/*
 * Looks up the running engine's sound device, or opens one for a new run, trying the mixer first
 * so that the caller gets a device either way.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {

AudioDevice* AudioDevice::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetService<AudioDevice>() : nullptr;
}

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  std::string error;
  if (auto device = MixerAudioDevice::Open(&error)) return device;
  Log::Warning("audio: no sound device (" + error + "); the game runs silent");
  return std::make_unique<NullAudioDevice>();
}

}  // namespace engine
