// A time effect: the full-screen look and the sound of rewinding or slow motion, faded in and out.
// It ramps a blend weight from 0 up to 0.5 while activating and back down while deactivating, at
// `speed` per second of frame time, and plays three clips on its own audio source: clip 0 once
// when it starts, clip 1 in a loop while it is on, clip 2 once when it ends. Activating switches
// its object on; once fully off it switches its object off.
//
// The weight is what a screen-space post-process volume on the object (`_effect`) will be given;
// until the renderer has such volumes it is only kept here (weight()).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/timecontrol/ETimeEffectState.h"

namespace engine {
class AudioSource;
}

class TimeEffect : public engine::Component {
 public:
  ETimeEffectState currentState = ETimeEffectState::NOT_ACTIVE;
  float speed = 0.1f;        // ramp progress per second
  float scaleFactor = 0.0f;  // progress of the current ramp, 0 to 1 and beyond
  engine::Ref<engine::AudioSource> myAudioSource;
  engine::Ref<engine::Component> _effect;  // the post-process volume driven by the weight
  std::vector<std::string> clipsToPlay;    // start, loop, end

  // NOT_ACTIVE, and the object's own audio source. Called by the controller that owns the effect
  // before its first frame.
  void Initialize();
  // A request for the current state is ignored.
  void SwitchToState(ETimeEffectState nextState);
  void MakeItActive() { SwitchToState(ETimeEffectState::ACTIVATING); }
  void DeactivateIt() { SwitchToState(ETimeEffectState::DEACTIVATING); }

  // The blend weight the ramp has reached: 0 to 0.5.
  float weight() const { return weight_; }

  void Describe(engine::Fields& f) override;
  void OnFrame() override;

 private:
  void Play(size_t clip, bool loop);

  float weight_ = 0.0f;
};
