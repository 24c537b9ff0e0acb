// The rewind lab's stand-in for the character: walks its object round a loop of points at a
// steady speed through its kinematic rigid body (so that triggers see it pass), turning to face
// where it goes. It always heads from where it stands to the next point, so after a rewind has
// put it somewhere else it walks on from there. It stands still while a rewind plays.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody;
}

class LabWalker : public engine::Component {
 public:
  std::vector<glm::vec3> points;  // world positions, walked in order and round again
  float speed = 2.5f;             // metres per second
  float turnSpeed = 360.0f;       // degrees per second
  int next = 0;                   // the point walked to

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnPhysicsStep() override;

 private:
  engine::Ref<engine::Rigidbody> body_;
};
