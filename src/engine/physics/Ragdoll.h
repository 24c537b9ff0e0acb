// A ragdoll for a humanoid character: over the bone objects under the character (named as its
// skeleton names them: Hips, Spine, Chest, Neck, Head, LeftUpperArm, LeftLowerArm, LeftHand, ...,
// RightFoot) it builds rigid bodies with colliders sized from the bones, joined to their parent
// bodies by cone-twist joints (spine, neck, shoulders, hips) and hinges (elbows bend forward, knees
// backward). The bodies are kinematic, following the animated bones, until EnableRagdoll lets them
// fall; DisableRagdoll makes them kinematic again. Ragdoll bodies never collide with one another or
// with the colliders on the character's own object (its capsule). The bone objects take the
// character's layer.
//
// Bodies, in `bodies()` order, the pelvis first: Hips (box), Spine (or Chest when there is no Spine;
// a box up to the neck), Head (sphere), LeftUpperArm, LeftLowerArm, RightUpperArm, RightLowerArm,
// LeftUpperLeg, LeftLowerLeg, RightUpperLeg, RightLowerLeg (capsules). A bone that already carries a
// Rigidbody, a collider or a joint keeps it. A missing bone leaves out its body and those hanging
// from it. `totalMass` (kg) is shared among the bodies in a human's proportions.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
class Collider;

class Ragdoll : public Component {
 public:
  float totalMass = 60.0f;

  const std::vector<Ref<Rigidbody>>& bodies() const { return bodies_; }
  const std::vector<Ref<Collider>>& colliders() const { return colliders_; }
  bool built() const { return built_; }
  bool ragdollActive() const { return active_; }

  // Made at creation; call again after the skeleton changed (bodies already made are kept).
  void Build();
  // The bodies fall from where the bones are, all moving at `velocity`.
  void EnableRagdoll(const glm::vec3& velocity = glm::vec3(0.0f));
  void DisableRagdoll();

  void Describe(Fields& f) override;
  void OnCreate() override;

 private:
  std::vector<Ref<Rigidbody>> bodies_;
  std::vector<Ref<Collider>> colliders_;
  bool built_ = false;
  bool active_ = false;
};

}  // namespace engine
