// The sources of a scene, advanced once per frame after every late-frame hook (so the
// listener, the main camera, has its final pose), in the order they were enabled.
#pragma once

#include <vector>

#include "engine/core/SceneSystem.h"

namespace engine {

class AudioSource;

class AudioSystem final : public SceneSystem {
 public:
  void Add(AudioSource& source);
  void Remove(AudioSource& source);
  const std::vector<AudioSource*>& sources() const { return sources_; }

  void AfterLateFrame() override;

 private:
  std::vector<AudioSource*> sources_;
};

}  // namespace engine
