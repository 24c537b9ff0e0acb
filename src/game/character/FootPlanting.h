// Feet that stay where they were put: while the locomotion clips say a foot is down
// ("LeftFootContact", "RightFootContact" above one half), it is held by IK at the place it came
// down on, so the figure does not slide over the ground where the clip's stride and the body's
// speed disagree (a turn, a start, a stop). A foot takes the hold at once (it is held where it
// is) and, lifted, eases back to the clip's over m_BlendTime; one held more than m_MaxStretch
// from where the clip has it (the body carried off, a push) lets go the same way and is not held
// again until it next lifts. Only while the character stands on the ground; the body's path is
// never changed.
#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/character/Modifier.h"

namespace engine {
class Animator;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {

class FootPlanting : public Modifier {
 public:
  float m_BlendTime = 0.08f;  // seconds
  float m_MaxStretch = 0.3f;  // metres

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnAnimatorIK(int layer) override;

  // A held foot's place and turn in the frame of the ground it came down on (the world's when
  // that is gone), so it rides a moving platform.
  struct Foot {
    bool planted = false;
    bool stretched = false;  // let go for reaching too far, until the foot next lifts
    engine::Ref<engine::Transform> ground;
    glm::vec3 at{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float weight = 0;
  };
  const Foot& foot(int side) const { return m_Feet[side]; }

 private:
  engine::Animator* m_Animator = nullptr;
  std::array<Foot, 2> m_Feet{};
};

}  // namespace Varnhal::ThirdPersonSystem
