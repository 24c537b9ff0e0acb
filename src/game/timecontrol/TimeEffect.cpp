#include "game/timecontrol/TimeEffect.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

ENGINE_REGISTER_COMPONENT(TimeEffect);

namespace {
constexpr float kFullWeight = 0.5f;
}

void TimeEffect::Describe(engine::Fields& f) {
  f("speed", speed);
  f("myAudioSource", myAudioSource);
  f("_effect", _effect);
  f("clipsToPlay", clipsToPlay);
  f.Method("MakeItActive", [this](const engine::MethodArg&) { MakeItActive(); });
  f.Method("DeactivateIt", [this](const engine::MethodArg&) { DeactivateIt(); });
}

void TimeEffect::Initialize() {
  currentState = ETimeEffectState::NOT_ACTIVE;
  if (auto* audio = GetComponent<engine::AudioSource>()) myAudioSource = audio;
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
  if (nextState == currentState) return;
  currentState = nextState;
  scaleFactor = 0.0f;
  switch (nextState) {
    case ETimeEffectState::ACTIVATING:
      object().SetActive(true);
      Play(0, false);
      break;
    case ETimeEffectState::ACTIVE:
      Play(1, true);
      break;
    case ETimeEffectState::DEACTIVATING:
      Play(2, false);
      break;
    case ETimeEffectState::NOT_ACTIVE:
      if (engine::AudioSource* audio = myAudioSource.get()) audio->Stop();
      object().SetActive(false);
      break;
  }
}

void TimeEffect::OnFrame() {
  switch (currentState) {
    case ETimeEffectState::ACTIVATING:
      scaleFactor += speed * engine::Time::deltaTime();
      weight_ = engine::math::Lerp(0.0f, kFullWeight, scaleFactor);
      if (scaleFactor >= 1.0f) SwitchToState(ETimeEffectState::ACTIVE);
      break;
    case ETimeEffectState::DEACTIVATING:
      // Ramps down from full weight, even when the way up was cut short.
      scaleFactor += speed * engine::Time::deltaTime();
      weight_ = kFullWeight - engine::math::Lerp(0.0f, kFullWeight, scaleFactor);
      if (scaleFactor >= 1.0f) SwitchToState(ETimeEffectState::NOT_ACTIVE);
      break;
    case ETimeEffectState::ACTIVE:
    case ETimeEffectState::NOT_ACTIVE:
      break;
  }
}
