/*
 * Plays one main clip with one-shots layered over it, keeping a clock for each that decides when
 * it ends; the device is only told what to sound. Play, PlayOneShot and SetTime start device
 * voices. Advance then moves the clocks, ends what has run out and sends fresh levels from Params
 * for the rest. A voice id of 0 means the device holds nothing for that entry, and its clock runs
 * all the same. OnEnable puts the source on the AudioSystem's list before it may play, and
 * OnDisable stops everything before taking it off.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::AudioSource);

namespace {
// A run that is heard needs the samples; a silent one only the length, which keeps the clock.
std::shared_ptr<const AudioClip> ClipNamed(const std::string& name) {
  AudioDevice* d = AudioDevice::Current();
  return d && d->audible() ? AudioClip::Load(name) : AudioClip::LoadForSilence(name);
}
}  // namespace

// The device's voices outlive this object unless stopped, and a looping one would play on with
// nothing left to steer it.
AudioSource::~AudioSource() {
  Release(main_);
  for (auto& v : oneShots_) Release(v);
}

void AudioSource::Describe(Fields& f) {
  f("clip", clip);
  f("volume", volume);
  f("pitch", pitch);
  f("loop", loop);
  f("playOnAwake", playOnAwake);
  f("mute", mute);
  f("spatialBlend", spatialBlend);
  f("minDistance", minDistance);
  f("maxDistance", maxDistance);
  // These checks cover values being read in; code can still set the public fields to anything,
  // which is why Params clamps volume and pitch again.
  if (f.reading()) {
    f.Require(clip.empty() || AudioClip::Exists(clip), "clip",
              "no generated sound named \"" + clip + "\" (" + AudioClip::PathOf(clip) + ")");
    f.Require(volume >= 0 && volume <= 1, "volume", "must be between 0 and 1");
    f.Require(pitch >= 0 && pitch <= 3, "pitch", "must be between 0 and 3");
    f.Require(spatialBlend >= 0 && spatialBlend <= 1, "spatialBlend", "must be between 0 and 1");
    f.Require(minDistance > 0 && maxDistance > minDistance, "maxDistance", "needs 0 < minDistance < maxDistance");
  }
  f.Method("Play", [this](const MethodArg&) { Play(); });
  f.Method("Stop", [this](const MethodArg&) { Stop(); });
  f.Method("Pause", [this](const MethodArg&) { Pause(); });
  f.Method("UnPause", [this](const MethodArg&) { UnPause(); });
  f.Method("PlayOneShot", [this](const MethodArg& a) { PlayOneShot(a.String()); });
}

void AudioSource::Release(Voice& v) {
  if (v.id)
    if (AudioDevice* d = AudioDevice::Current()) d->Stop(v.id);
  v.id = 0;
}

void AudioSource::SpatialLevels(float& gain, float& pan) const {
  gain = 1;
  pan = 0;
  if (spatialBlend <= 0) return;
  const Transform* listener = scene().System<AudioSystem>().Listener();
  if (!listener) return;
  const Transform& ear = *listener;
  const glm::vec3 d = transform().position() - ear.position();
  const float dist = glm::length(d);
  float g3 = 1;
  if (dist >= maxDistance)
    g3 = 0;
  else if (dist > minDistance)
    g3 = minDistance / dist;  // inverse-distance fall-off
  // Pan is the sideways part of the direction to the source: 1 directly right of the listener, 0
  // straight ahead or behind. The distance test avoids dividing by zero when both are at the same
  // place.
  float p3 = dist > 1e-4f ? glm::dot(d / dist, ear.right()) : 0.0f;
  gain = 1 + (g3 - 1) * spatialBlend;
  pan = p3 * spatialBlend;
}

AudioMixer::VoiceParams AudioSource::Params(const Voice& v, bool looping) const {
  AudioMixer::VoiceParams p;
  float spatialGain, pan;
  SpatialLevels(spatialGain, pan);
  // Muting sends gain 0 rather than a pause, so the device's voice keeps moving along with the
  // clock. The clamp comes before the distance gain: volume 0.8 at scale 2 counts as 1, and then
  // still fades with distance.
  p.gain = mute ? 0.0f : std::clamp(volume * v.volumeScale, 0.0f, 1.0f) * spatialGain;
  p.pitch = std::clamp(pitch, 0.0f, 3.0f);
  p.pan = pan;
  p.loop = looping;
  p.paused = v.paused;
  return p;
}

bool AudioSource::CanPlay() {
  if (!enabled() || !object().activeInHierarchy()) {
    Log::Warning("AudioSource on \"" + object().name() + "\" is disabled and cannot play");
    return false;
  }
  // A source asked to play before its own creation step has run (another component's
  // creation step came first) still has to be advanced from now on.
  scene().System<AudioSystem>().Add(*this);
  return true;
}

void AudioSource::Play() {
  if (!CanPlay()) return;
  // The old voice must be released before main_ is overwritten, since main_ holds the only copy of
  // its id. This also means that Play with an empty clip name ends what was playing; one-shots go
  // on.
  Release(main_);
  main_ = Voice{};
  main_.clip = clip.empty() ? nullptr : ClipNamed(clip);
  playing_ = main_.clip != nullptr;
  if (!playing_) return;
  if (AudioDevice* d = AudioDevice::Current()) main_.id = d->Start(main_.clip, Params(main_, loop), 0);
}

void AudioSource::Stop() {
  Release(main_);
  main_ = Voice{};
  playing_ = false;
  for (auto& v : oneShots_) Release(v);
  oneShots_.clear();
}

// The paused flag holds the clock in Advance even without a device. Sending the parameters now
// silences the voice without waiting for the next frame.
void AudioSource::Pause() {
  AudioDevice* d = AudioDevice::Current();
  auto hold = [&](Voice& v, bool looping) {
    v.paused = true;
    if (d && v.id) d->Set(v.id, Params(v, looping));
  };
  if (playing_) hold(main_, loop);
  for (auto& v : oneShots_) hold(v, false);
}

void AudioSource::UnPause() {
  AudioDevice* d = AudioDevice::Current();
  auto resume = [&](Voice& v, bool looping) {
    v.paused = false;
    if (d && v.id) d->Set(v.id, Params(v, looping));
  };
  if (playing_) resume(main_, loop);
  for (auto& v : oneShots_) resume(v, false);
}

// A new one-shot starts unpaused, so it is heard even while the main clip is held by Pause.
void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
  if (!CanPlay()) return;
  Voice v;
  v.clip = clipName.empty() ? nullptr : ClipNamed(clipName);
  if (!v.clip) return;
  v.volumeScale = std::max(0.0f, volumeScale);
  if (AudioDevice* d = AudioDevice::Current()) v.id = d->Start(v.clip, Params(v, false), 0);
  oneShots_.push_back(std::move(v));
}

bool AudioSource::isPlaying() const {
  if (playing_ && !main_.paused) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.paused; });
}

// One running voice is enough to make this false, even if the main clip is paused.
bool AudioSource::isPaused() const {
  if (isPlaying()) return false;
  return (playing_ && main_.paused) ||
         std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.paused; });
}

float AudioSource::time() const { return playing_ ? static_cast<float>(main_.time) : 0.0f; }

void AudioSource::SetTime(float seconds) {
  if (!playing_) return;
  const double len = main_.clip->length();
  double t = std::max(0.0, static_cast<double>(seconds));
  // In a 2 s clip, a jump to 5 s lands at 1 s when looping and at the end, 2 s, otherwise; the
  // next Advance then finishes it.
  t = loop ? std::fmod(t, len) : std::min(t, len);
  main_.time = t;
  // The device interface has no seek, so the voice is replaced by one starting at t. Params
  // carries the paused flag over, so a held clip stays held.
  Release(main_);
  if (AudioDevice* d = AudioDevice::Current()) main_.id = d->Start(main_.clip, Params(main_, loop), t);
}

float AudioSource::clipLength() const {
  // The clip name may have changed since Play, so the length comes from the clip actually held.
  if (playing_) return static_cast<float>(main_.clip->length());
  if (clip.empty() || !AudioClip::Exists(clip)) return 0.0f;
  auto c = ClipNamed(clip);
  return c ? static_cast<float>(c->length()) : 0.0f;
}

void AudioSource::Advance(float unscaledDt) {
  if (!playing_ && oneShots_.empty()) return;  // most sources of a level, most of the time
  // The clock moves at the playback rate: a 0.02 s frame at pitch 1.5 adds 0.03 s of clip time.
  const double step = static_cast<double>(std::max(0.0f, unscaledDt)) * std::clamp(pitch, 0.0f, 3.0f);
  AudioDevice* d = AudioDevice::Current();
  if (playing_) {
    if (!main_.paused) main_.time += step;
    const double len = main_.clip->length();
    if (main_.time >= len) {
      if (loop) {
        // Keeping the remainder avoids drift: 2.1 s in a 2 s loop becomes 0.1 s. The mixer wraps
        // its own position, so no restart is needed.
        main_.time = std::fmod(main_.time, len);
      } else {
        Release(main_);
        main_ = Voice{};
        playing_ = false;
      }
    }
    if (playing_ && d && main_.id) d->Set(main_.id, Params(main_, loop));
  }
  for (auto& v : oneShots_) {
    if (!v.paused) v.time += step;
    if (v.time >= v.clip->length())
      Release(v);
    else if (d && v.id)
      d->Set(v.id, Params(v, false));
  }
  // This is the same test that released the voices above, so no entry is dropped while its id is
  // still live.
  std::erase_if(oneShots_, [](const Voice& v) { return v.time >= v.clip->length(); });
}

void AudioSource::OnEnable() {
  scene().System<AudioSystem>().Add(*this);
  if (playOnAwake) Play();
}

// Stop also forgets the position and the one-shots, so enabling the source again resumes nothing;
// it starts afresh only with playOnAwake.
void AudioSource::OnDisable() {
  Stop();
  scene().System<AudioSystem>().Remove(*this);
}

}  // namespace engine
