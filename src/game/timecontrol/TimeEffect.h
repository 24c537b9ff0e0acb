// A time effect: the full-screen look and the sound of rewinding or slow motion, faded in and out.
// It ramps a blend weight from 0 up to 0.5 while activating and back down while deactivating, at
// `speed` per second of frame time, and plays three clips on its own audio source: clip 0 once
// when it starts, clip 1 in a loop while it is on, clip 2 once when it ends. Activating switches
// its object on; once fully off it switches its object off.
//
// The weight drives the full-screen post-process volume on the effect's object (`_effect`): the
// volume carries the look ("rewind" or "slowmotion"), the effect only says how much of it shows.
// A volume at weight 0.5 shows half of its look, so the looks are tuned to read at half weight.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/timecontrol/ETimeEffectState.h"

namespace engine {
class AudioSource;
class PostProcessVolume;
}  // namespace engine

class TimeEffect : public engine::Component {
 public:
  ETimeEffectState currentState = ETimeEffectState::NOT_ACTIVE;
  float speed = 0.1f;        // ramp progress per second
  float scaleFactor = 0.0f;  // progress of the current ramp, 0 to 1 and beyond
  engine::Ref<engine::AudioSource> myAudioSource;
  engine::Ref<engine::PostProcessVolume> _effect;  // the volume whose weight the ramp drives
  std::vector<std::string> clipsToPlay;            // start, loop, end

  // NOT_ACTIVE, the object's own audio source and post-process volume (the ones set in the file
  // when the object has none), and the volume at weight 0. Called by the controller that owns
  // the effect before its first frame.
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
  void SetWeight(float w);

  float weight_ = 0.0f;
};
