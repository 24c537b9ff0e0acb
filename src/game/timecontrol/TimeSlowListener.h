// Put on a rigid body that must hold still while slow motion is on. Every physics step, while
// slow motion is on, it holds the world gravity at zero and freezes its body's position; while
// it is off, it gives the world its gravity back and clears every constraint of its body. Every
// listener does this every step, so the world gravity is zero for the whole scene while slow
// motion is on.
//
// The gravity to give back is the world's before the listener's first frame. A listener that
// starts while slow motion is already on (spawned during it) finds the world weightless: it takes
// the gravity another listener remembered, and starts slow, so that it does not hold the world
// weightless after slow motion ends.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
}

class TimeSlowListener : public engine::Component {
 public:
  bool isSlow = false;
  glm::vec3 m_OriginalGravity{0.0f};
  engine::Ref<engine::Rigidbody> m_RB;

  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
};
