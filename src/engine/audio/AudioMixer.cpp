/*
 * Turns a table of playing clips into one interleaved output buffer. Start adds a voice, while Set
 * and Stop only change its parameters or flag it; the next Mix acts on that, moving gains toward
 * the levels from Targets, resampling each clip into the buffer and dropping voices that have
 * faded out. Render adds to the caller's buffer, and RenderS16 mixes into a cleared scratch buffer
 * and converts. The calls that touch voices take the mutex themselves and it is not recursive, so
 * Mix must not call them.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

// A rate of at least 1 keeps this division and the one in Mix finite. At 48000 Hz the step is 1 /
// (0.004 * 48000) = 1/192, so a full swing from 0 to 1 takes 192 frames.
AudioMixer::AudioMixer(int outputRate, int outputChannels)
    : outputRate_(std::max(1, outputRate)),
      outputChannels_(std::clamp(outputChannels, 1, 2)),
      rampStep_(1.0f / (kRampSeconds * static_cast<float>(std::max(1, outputRate)))) {}

// Panning only lowers the far side: gain 0.8 with pan 0.5 gives 0.8 * 0.5 = 0.4 on the left and
// 0.8 on the right.
void AudioMixer::Targets(const Voice& v, float& l, float& r) const {
  if (v.stopping || v.params.paused) {
    l = r = 0;
    return;
  }
  const float g = std::clamp(v.params.gain, 0.0f, 1.0f);
  const float pan = std::clamp(v.params.pan, -1.0f, 1.0f);
  // Balance rather than equal power: a centred sound keeps its full level on both sides.
  l = g * std::min(1.0f, 1.0f - pan);
  r = g * std::min(1.0f, 1.0f + pan);
}

AudioMixer::VoiceId AudioMixer::Start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                                      double startSeconds) {
  // Refusing an empty clip here keeps the fmod calls, below and in Mix, from dividing by zero
  // frames.
  if (!clip || clip->frames() == 0) return 0;
  std::lock_guard lock(mutex_);
  Voice v{nextId_++, std::move(clip), params, 0.0, 0, 0};
  v.position = std::max(0.0, startSeconds) * v.clip->sampleRate();
  // Starting 5 s into a looping 2 s clip begins at 1 s. Without loop, a start past the end is kept
  // and the first Mix ends the voice.
  if (v.params.loop) v.position = std::fmod(v.position, static_cast<double>(v.clip->frames()));
  // Clips carry their own attack, so a voice starts at its level; only a resumed or
  // mid-clip start fades in.
  if (startSeconds <= 0) Targets(v, v.gainL, v.gainR);
  voices_.push_back(std::move(v));
  // 0 means no voice, so the counter skips it when it wraps around.
  if (nextId_ == 0) nextId_ = 1;
  return voices_.back().id;
}

void AudioMixer::Set(VoiceId id, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) v.params = params;
}

// The voice stays in the table, still sounding, until Mix has ramped it to zero and erased it.
void AudioMixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) v.stopping = true;
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) v.stopping = true;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) return !v.stopping;
  return false;
}

double AudioMixer::Position(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) return v.position / v.clip->sampleRate();
  return 0;
}

int AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

void AudioMixer::Render(float* out, int frames) {
  std::lock_guard lock(mutex_);
  Mix(out, frames);
}

void AudioMixer::Mix(float* out, int frames) {
  const int oc = outputChannels_;
  for (auto& v : voices_) {
    const AudioClip& clip = *v.clip;
    const int16_t* s = clip.samples().data();
    const int cc = clip.channels();
    const int64_t n = clip.frames();
    // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output advances 0.5,
    // so every second output frame falls between two clip frames and is interpolated.
    const double step = std::clamp(v.params.pitch, 0.0f, 3.0f) * static_cast<double>(clip.sampleRate()) / outputRate_;
    float tl, tr;
    Targets(v, tl, tr);
    for (int i = 0; i < frames; ++i) {
      // Ramp toward the target level so that every change is a short fade, not a step.
      v.gainL += std::clamp(tl - v.gainL, -rampStep_, rampStep_);
      v.gainR += std::clamp(tr - v.gainR, -rampStep_, rampStep_);
      const bool silent = v.gainL == 0 && v.gainR == 0;
      if (silent && (v.stopping || v.params.paused)) break;  // held (paused) or finished (stopped)
      if (v.position >= n) {
        if (!v.params.loop) {
          v.stopping = true;
          v.gainL = v.gainR = 0;
          break;
        }
        v.position = std::fmod(v.position, static_cast<double>(n));
      }
      const int64_t i0 = static_cast<int64_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i0));
      // The sample after the last one is the first when looping, silence otherwise.
      const int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.params.loop ? 0 : -1);
      auto at = [&](int64_t frame, int ch) -> float {
        return frame < 0 ? 0.0f : s[frame * cc + ch] * (1.0f / 32768.0f);
      };
      float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * frac;
      float r = cc == 2 ? at(i0, 1) + (at(i1, 1) - at(i0, 1)) * frac : l;
      l *= v.gainL;
      r *= v.gainR;
      if (oc == 2) {
        out[2 * i] += l;
        out[2 * i + 1] += r;
      } else {
        // One channel gets the average of both sides, so a centred mono clip keeps its level.
        out[i] += 0.5f * (l + r);
      }
      v.position += step;
    }
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return v.stopping && v.gainL == 0 && v.gainR == 0; }),
                voices_.end());
}

void AudioMixer::RenderS16(int16_t* out, int frames) {
  // The scratch buffer is the mixer's own, shared by every caller: it is used under the lock.
  std::lock_guard lock(mutex_);
  const size_t n = static_cast<size_t>(frames) * outputChannels_;
  if (scratch_.size() < n) scratch_.resize(n);
  std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  Mix(scratch_.data(), frames);
  // Clamping before scaling makes loud overlapping voices saturate instead of overflowing 16 bits.
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<int16_t>(std::lround(std::clamp(scratch_[i], -1.0f, 1.0f) * 32767.0f));
}

}  // namespace engine
