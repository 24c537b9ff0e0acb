// The software mixer behind the sound device: a table of voices, each a clip being played at
// its own gain, pitch, pan and loop flag, mixed into the device's buffer. Parameters change
// live; gain changes, pauses and stops ramp over a few milliseconds so that they never click.
//
// Voices are started and steered from the main thread and mixed on the audio thread; every
// call takes the mixer's lock for a short, bounded time, and everything the mixer holds (its
// voices, its scratch buffer) is touched only under it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class AudioClip;

class AudioMixer {
 public:
  struct VoiceParams {
    float gain = 1.0f;   // linear, 0 to 1
    float pitch = 1.0f;  // playback rate, 0 to 3
    float pan = 0.0f;    // -1 left to 1 right
    bool loop = false;
    bool paused = false;
  };
  using VoiceId = uint32_t;  // 0 is no voice

  AudioMixer(int outputRate, int outputChannels);

  int outputRate() const { return outputRate_; }
  int outputChannels() const { return outputChannels_; }

  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, double startSeconds = 0);
  void Set(VoiceId id, const VoiceParams& params);
  void Stop(VoiceId id);
  void StopAll();
  // False once a non-looping voice has played to its end or has been stopped.
  bool IsPlaying(VoiceId id) const;
  double Position(VoiceId id) const;  // seconds into its clip
  int voiceCount() const;

  // Mixes `frames` frames (interleaved, outputChannels() values each) over the buffer's contents.
  void Render(float* out, int frames);
  // Fills a 16-bit buffer with the mix, clamped to full scale.
  void RenderS16(int16_t* out, int frames);

  static constexpr float kRampSeconds = 0.004f;

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const AudioClip> clip;
    VoiceParams params;
    double position;     // clip frames
    float gainL, gainR;  // current, ramping toward the target
    bool stopping = false;
  };
  void Targets(const Voice& v, float& l, float& r) const;
  void Mix(float* out, int frames);  // with the lock held

  int outputRate_;
  int outputChannels_;
  float rampStep_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  std::vector<float> scratch_;
};

}  // namespace engine
