// Sets the playback speed of a hazard's animation once, before its first frame, so hammers of
// one design can swing at different paces.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

class HammerSpeed : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  float normSpeed = 1.0f;

  void Describe(engine::Fields& f) override;
  void OnStart() override;
};
