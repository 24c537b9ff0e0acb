// A full-screen post-process volume: a look applied over the whole picture with a blend weight
// from 0 (no effect) to 1 (the full look). The time effects fade a volume's weight in and out
// and switch its object on and off. Volumes on active objects blend in scene order:
// the result starts neutral and each volume moves it toward its own look by its weight.
//
// In files: "look": "rewind" or "slowmotion" starts from that look; any of the look's fields
// given beside it ("saturation", "tint", "vignette", ...) adjust it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/PostLook.h"

namespace engine {

class PostProcessVolume : public Component {
 public:
  float weight = 1.0f;
  std::string look = "neutral";
  PostLook settings;
  int priority = 0;  // higher blends later (on top)

  // Starts from a named look; false (nothing changed) for an unknown name.
  bool SetLook(const std::string& name);

  // The blended look of these volumes (disabled ones and inactive objects skipped).
  static PostLook Blend(const std::vector<PostProcessVolume*>& volumes);
  // The blended look of the active scene's volumes.
  static PostLook ActiveLook();

  void Describe(Fields& f) override;
};

}  // namespace engine
