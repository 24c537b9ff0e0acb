/*
 * Decides for each foot, in the base layer's IK pass, whether it is held, let go for stretching or
 * easing back to the clip. The animator's contact parameters and the character system's ground
 * state drive the choice, and the result returns to the animator as IK goals and weights. The hold
 * is kept in the ground's space and turned back to world space on each pass. Without a system from
 * the ModifierManager no foot is planted.
 */
#include "game/character/FootPlanting.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::FootPlanting);

void FootPlanting::Describe(engine::Fields& f) {
  f("m_BlendTime", m_BlendTime);
  f("m_MaxStretch", m_MaxStretch);
  if (f.reading()) {
    f.Require(m_BlendTime > 0, "m_BlendTime", "must be above 0");
    f.Require(m_MaxStretch > 0, "m_MaxStretch", "must be above 0");
  }
}

void FootPlanting::OnCreate() { m_Animator = GetComponent<engine::Animator>(); }

void FootPlanting::OnAnimatorIK(int layer) {
  if (layer != 0 || !m_Animator) return;
  constexpr engine::AvatarIKGoal kGoal[2] = {engine::AvatarIKGoal::LeftFoot, engine::AvatarIKGoal::RightFoot};
  constexpr const char* kContact[2] = {"LeftFootContact", "RightFootContact"};
  // A rewind counts as being off the ground, so it drops both holds.
  const bool onGround = m_System && m_System->IsGrounded && !Globals::s_Rewinding;
  // The weight a released foot loses per pass: with a step of 0.02 s and m_BlendTime 0.08 it is
  // 0.25, so the hold is gone after four passes.
  const float rate = engine::Time::fixedDeltaTime() / m_BlendTime;
  for (int side = 0; side < 2; ++side) {
    Foot& foot = m_Feet[side];
    const engine::AvatarIKGoal goal = kGoal[side];
    const glm::vec3 animated = m_Animator->GetIKPosition(goal);
    const bool down =
        onGround && m_Animator->HasParameter(kContact[side]) && m_Animator->GetFloat(kContact[side]) > 0.5f;
    // The place is taken only on the pass where the foot comes down; taking it again later would
    // let the foot slide along with the clip.
    if (down && !foot.planted && !foot.stretched) {
      foot.planted = true;
      foot.ground = m_System->GroundHitInfo.transform;
      const engine::Transform* ground = foot.ground.get();
      foot.at = ground ? ground->InverseTransformPoint(animated) : animated;
      foot.rotation =
          ground ? glm::inverse(ground->rotation()) * m_Animator->GetIKRotation(goal) : m_Animator->GetIKRotation(goal);
    }
    const engine::Transform* ground = foot.ground.get();
    // Worked out for a released foot too, because it eases away from its last hold while its
    // weight runs down.
    const glm::vec3 at = ground ? ground->TransformPoint(foot.at) : foot.at;
    const glm::quat rotation = ground ? ground->rotation() * foot.rotation : foot.rotation;
    // Stretched too far, the foot goes back to the clip's until it next comes down.
    if (glm::length(at - animated) > m_MaxStretch) foot.stretched = true;
    // Cleared only when contact ends; otherwise an overstretched foot would be planted again on
    // the next pass of the same stride.
    if (!down) foot.stretched = false;
    if (!down || foot.stretched) foot.planted = false;
    // In the air the weight drops at once, with no easing, so the legs are not pulled back to the
    // ground.
    if (!onGround) foot.weight = 0;
    // Held where it is at that moment, a foot takes the hold at once; let go, it eases back.
    foot.weight = foot.planted ? 1.0f : std::max(0.0f, foot.weight - rate);
    if (foot.weight <= 0) continue;
    // Another hook (the climbing) that placed this foot keeps it.
    if (m_Animator->GetIKPositionWeight(goal) > 0) continue;
    m_Animator->SetIKPosition(goal, at);
    m_Animator->SetIKRotation(goal, rotation);
    m_Animator->SetIKPositionWeight(goal, foot.weight);
    m_Animator->SetIKRotationWeight(goal, foot.weight);
  }
}

}  // namespace Varnhal::ThirdPersonSystem
