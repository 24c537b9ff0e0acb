// A sound source on an object: one clip (by name, from the generated sounds), volume, pitch,
// looping, play on start, and one-shots layered over it. Optionally spatial: the sound then
// fades with distance from the listener (the main camera) and pans to its side.
//
// The source keeps its own clock: a clip's time advances by the frame's unscaled time times the
// pitch (sound plays in real time, whatever the game's time scale), and a non-looping clip stops
// playing once its length has passed. The clock runs the same headless and with a sound device,
// so game logic that asks isPlaying() does not depend on whether sound is heard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
 public:
  std::string clip;     // name of a generated sound; may be changed at any time, Play uses it
  float volume = 1.0f;  // 0 to 1; applied live
  float pitch = 1.0f;   // playback rate, 0 to 3; applied live
  bool loop = false;
  bool playOnAwake = false;   // play when the source is enabled
  bool mute = false;          // silent, but the clock still runs
  float spatialBlend = 0.0f;  // 0: plain; 1: fades with distance and pans
  float minDistance = 1.0f;   // spatial: full volume within this distance
  float maxDistance = 50.0f;  // spatial: silent beyond this distance

  ~AudioSource() override;

  // Plays `clip` from its start (restarting it if it was playing).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // Holds the clip and the one-shots where they are; UnPause continues from there.
  void Pause();
  void UnPause();
  // Plays a clip once over whatever the source is playing, at volume x volumeScale.
  void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);

  // Something (the clip or a one-shot) is playing and not paused.
  bool isPlaying() const;
  // Paused with something to resume.
  bool isPaused() const;
  // Seconds into the clip being played (0 when stopped); SetTime jumps there.
  float time() const;
  void SetTime(float seconds);
  // Length in seconds of the clip being played, or of `clip` when stopped; 0 if it has none.
  float clipLength() const;
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  // Advances the clock by `unscaledDt` and hands the current levels to the sound device;
  // the scene's audio system calls this once per frame.
  void Advance(float unscaledDt);

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double time = 0;  // seconds into the clip
    float volumeScale = 1.0f;
    bool paused = false;
    AudioMixer::VoiceId id = 0;
  };
  bool CanPlay();
  AudioMixer::VoiceParams Params(const Voice& v, bool looping) const;
  void Release(Voice& v);
  void SpatialLevels(float& gain, float& pan) const;

  bool playing_ = false;  // `main_` holds the clip being played
  Voice main_;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
