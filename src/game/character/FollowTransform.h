// Keeps its object at a point fixed to another transform (a bone of the character's figure), set
// after the figure is posed each frame: the level clock rides on the character's back this way,
// bending with it when it crouches, crawls or hangs, rather than floating over its head where it
// would hide what lies ahead. Only the position follows; the object keeps its own rotation (the
// clock's digits turn to the camera by themselves).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class FollowTransform : public engine::Component {
 public:
  engine::Ref<engine::Transform> m_Target;
  glm::vec3 m_Offset{0.0f};  // in the target's own space

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  void Follow();
};
