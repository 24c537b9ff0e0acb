// A sound source on an object: one clip (by name, from the generated sounds), volume, pitch,
// looping, play on start, and one-shots layered over it.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool playing_ = false;
  bool paused_ = false;
};

}  // namespace engine
