// The sources of a scene, advanced once per frame after every late-frame hook (so the
// listener, the main camera, has its final pose), in the order they were enabled.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class AudioSource;
class Transform;

class AudioSystem final : public SceneSystem {
 public:
  void Add(AudioSource& source);
  void Remove(AudioSource& source);
  const std::vector<AudioSource*>& sources() const { return sources_; }
  // Where spatial sources are heard from: the scene's main camera (looked up once a frame).
  Transform* Listener();

  void AfterLateFrame() override;

 private:
  std::vector<AudioSource*> sources_;
  Ref<Transform> listener_;
  int64_t listenerFrame_ = -1;
};

}  // namespace engine
