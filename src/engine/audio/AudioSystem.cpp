#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"

namespace engine {

// After the cameras (which rank lower), so spatial sources hear the listener's final pose.
ENGINE_REGISTER_SCENE_SYSTEM(engine::AudioSystem, 950);

void AudioSystem::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Remove(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::AfterLateFrame() {
  const float dt = Time::unscaledDeltaTime();
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
}

}  // namespace engine
