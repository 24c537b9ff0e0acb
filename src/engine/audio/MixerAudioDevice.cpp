/*
 * Opens 16-bit output through SDL2_mixer and lets its music hook pull sound from one AudioMixer.
 * Open builds that mixer with the rate and channel count the device actually gave, Fill renders
 * from it on SDL's audio thread, and Start, Set and Stop pass straight through to it.
 */
#include "engine/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine {

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // 16-bit stereo at 44.1 kHz (the rate of our clips); the mixer resamples if the device
  // insists on another rate or channel count.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS || channels < 1 || channels > 2) {
    if (error) *error = "the sound device offers no 16-bit mono or stereo output";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
  device->mixer_ = std::make_unique<AudioMixer>(rate, channels);
  // Hooked last, because the audio thread may call Fill at once and Fill needs mixer_ in place.
  Mix_HookMusic(&MixerAudioDevice::Fill, device.get());
  return device;
}

MixerAudioDevice::~MixerAudioDevice() {
  // Unhooked first: mixer_ is destroyed after this body, and no callback may reach it then.
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioDevice::Fill(void* self, unsigned char* stream, int bytes) {
  auto* device = static_cast<MixerAudioDevice*>(self);
  // Each sample takes two bytes, so 4096 bytes of stereo are 4096 / (2 * 2) = 1024 frames.
  const int frames = bytes / (2 * device->mixer_->outputChannels());
  device->mixer_->RenderS16(reinterpret_cast<int16_t*>(stream), frames);
}

AudioDevice::VoiceId MixerAudioDevice::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                                             double startSeconds) {
  return mixer_->Start(std::move(clip), params, startSeconds);
}

void MixerAudioDevice::Set(VoiceId id, const VoiceParams& params) { mixer_->Set(id, params); }
void MixerAudioDevice::Stop(VoiceId id) { mixer_->Stop(id); }

}  // namespace engine
