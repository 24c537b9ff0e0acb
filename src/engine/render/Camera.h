// A camera: perspective projection from its object's pose. The main camera is the enabled camera
// on an object tagged "MainCamera".
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;

  static Camera* main();
  void Describe(Fields& f) override;
};

}  // namespace engine
