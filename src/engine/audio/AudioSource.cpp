#include "engine/audio/AudioSource.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::AudioSource);

void AudioSource::Describe(Fields& f) {
  f("clip", clip);
  f("volume", volume);
  f("pitch", pitch);
  f("loop", loop);
  f("playOnAwake", playOnAwake);
  f("mute", mute);
  f.Method("Play", [this](const MethodArg&) { Play(); });
  f.Method("Stop", [this](const MethodArg&) { Stop(); });
  f.Method("Pause", [this](const MethodArg&) { Pause(); });
  f.Method("UnPause", [this](const MethodArg&) { UnPause(); });
  f.Method("PlayOneShot", [this](const MethodArg& a) { PlayOneShot(a.String()); });
}

void AudioSource::Play() {
  playing_ = true;
  paused_ = false;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const std::string&, float) {}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
