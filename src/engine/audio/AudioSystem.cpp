#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

// After the cameras (which rank lower), so spatial sources hear the listener's final pose.
ENGINE_REGISTER_SCENE_SYSTEM(engine::AudioSystem, 950);

void AudioSystem::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioSystem::Remove(AudioSource& source) { std::erase(sources_, &source); }

Transform* AudioSystem::Listener() {
  const int64_t frame = Time::frameCount();
  if (frame != listenerFrame_) {
    listenerFrame_ = frame;
    listener_.reset();
    for (SceneObject* o : scene().FindObjectsWithTag("MainCamera"))
      if (auto* c = o->GetComponent<Camera>(); c && c->isActiveAndEnabled()) {
        listener_ = &o->transform();
        break;
      }
  }
  return listener_.get();
}

void AudioSystem::AfterLateFrame() {
  listenerFrame_ = -1;  // the camera has its final pose for the frame now
  const float dt = Time::unscaledDeltaTime();
  for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Advance(dt);
}

}  // namespace engine
