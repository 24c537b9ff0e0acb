/*
 * Fades a post-process volume in and out and keeps the sound in step. After Initialize has found
 * the components, SwitchToState starts a phase: it resets the ramp and changes the audio. OnFrame
 * advances the ramp and, once a fade is complete, calls SwitchToState itself, so a caller requests
 * just the two fades.
 */
#include "game/timecontrol/TimeEffect.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/PostProcessVolume.h"

ENGINE_REGISTER_COMPONENT(TimeEffect);

namespace {
constexpr float kFullWeight = 0.5f;
}

void TimeEffect::Describe(engine::Fields& f) {
  f("speed", speed);
  f("myAudioSource", myAudioSource);
  f("_effect", _effect);
  f("clipsToPlay", clipsToPlay);
  if (f.reading()) {
    // At zero or NaN the ramp would never reach 1 and a fade would never end.
    f.Require(std::isfinite(speed) && speed > 0, "speed", "must be a positive rate per second");
    // None is valid because Play ignores an index past the end: the effect is then silent.
    f.Require(clipsToPlay.empty() || clipsToPlay.size() == 3, "clipsToPlay",
              "needs three clips (start, loop, end) or none, has " + std::to_string(clipsToPlay.size()));
    for (size_t i = 0; i < clipsToPlay.size(); ++i)
      f.Require(engine::AudioClip::Exists(clipsToPlay[i]), "clipsToPlay",
                "entry " + std::to_string(i) + ": no generated sound named \"" + clipsToPlay[i] + "\"");
  }
  f.Method("MakeItActive", [this](const engine::MethodArg&) { MakeItActive(); });
  f.Method("DeactivateIt", [this](const engine::MethodArg&) { DeactivateIt(); });
}

void TimeEffect::Initialize() {
  // Set directly, as SwitchToState would also stop the audio and deactivate the object.
  currentState = ETimeEffectState::NOT_ACTIVE;
  if (auto* audio = GetComponent<engine::AudioSource>()) myAudioSource = audio;
  if (auto* volume = GetComponent<engine::PostProcessVolume>()) _effect = volume;
  // An effect that is off shows nothing, whatever weight the volume was given in the file.
  SetWeight(0.0f);
}

void TimeEffect::SetWeight(float w) {
  // Kept even without a volume, so weight() still reports the ramp.
  weight_ = w;
  if (engine::PostProcessVolume* volume = _effect.get()) volume->weight = w;
}

void TimeEffect::Play(size_t clip, bool loop) {
  engine::AudioSource* audio = myAudioSource.get();
  if (!audio || clip >= clipsToPlay.size()) return;
  // A new clip replaces the one playing.
  audio->clip = clipsToPlay[clip];
  audio->loop = loop;
  audio->Play();
}

void TimeEffect::SwitchToState(ETimeEffectState nextState) {
  // A repeated request would otherwise restart the clip and the ramp.
  if (nextState == currentState) return;
  currentState = nextState;
  scaleFactor = 0.0f;
  switch (nextState) {
    case ETimeEffectState::ACTIVATING:
      object().SetActive(true);
      Play(0, false);
      break;
    case ETimeEffectState::ACTIVE: Play(1, true); break;
    case ETimeEffectState::DEACTIVATING: Play(2, false); break;
    case ETimeEffectState::NOT_ACTIVE:
      // Cuts off an end clip that outlasts the fade.
      if (engine::AudioSource* audio = myAudioSource.get()) audio->Stop();
      object().SetActive(false);
      break;
  }
}

void TimeEffect::OnFrame() {
  switch (currentState) {
    case ETimeEffectState::ACTIVATING:
      scaleFactor += speed * engine::Time::deltaTime();
      // At scaleFactor 0.4 the weight is 0.2 here, and 0.3 on the way down.
      SetWeight(engine::math::Lerp(0.0f, kFullWeight, scaleFactor));
      // Checked after the weight is set, because the switch zeroes scaleFactor.
      if (scaleFactor >= 1.0f) SwitchToState(ETimeEffectState::ACTIVE);
      break;
    case ETimeEffectState::DEACTIVATING:
      // Ramps down from full weight, even when the way up was cut short.
      scaleFactor += speed * engine::Time::deltaTime();
      SetWeight(kFullWeight - engine::math::Lerp(0.0f, kFullWeight, scaleFactor));
      if (scaleFactor >= 1.0f) SwitchToState(ETimeEffectState::NOT_ACTIVE);
      break;
    // Both hold the last weight until the next request.
    case ETimeEffectState::ACTIVE:
    case ETimeEffectState::NOT_ACTIVE: break;
  }
}
