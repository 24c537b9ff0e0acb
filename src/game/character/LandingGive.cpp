/*
 * Turns the height of a fall into a short sink of the hips. The physics-step hook follows the
 * grounded flag, tracks the highest point in the air and, on touch-down, sets the dip and restarts
 * its time. The IK pass asks sinkNow for the present depth, which it derives from dip and time
 * without changing them, so the pose does not affect the timing.
 */
#include "game/character/LandingGive.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/FallAbility.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::LandingGive);

void LandingGive::Describe(engine::Fields& f) {
  f("m_MediumHeight", m_MediumHeight);
  f("m_LightDip", m_LightDip);
  f("m_MediumDip", m_MediumDip);
  f("m_MaxDip", m_MaxDip);
  f("m_SinkTime", m_SinkTime);
  f("m_RiseTime", m_RiseTime);
  if (f.reading()) {
    f.Require(m_MediumHeight >= 0, "m_MediumHeight", "must not be negative");
    f.Require(m_LightDip >= 0, "m_LightDip", "must not be negative");
    f.Require(m_MediumDip >= 0, "m_MediumDip", "must not be negative");
    f.Require(m_MaxDip >= 0, "m_MaxDip", "must not be negative");
    f.Require(m_SinkTime > 0, "m_SinkTime", "must be above 0");
    f.Require(m_RiseTime > 0, "m_RiseTime", "must be above 0");
  }
}

void LandingGive::OnCreate() { m_Animator = GetComponent<engine::Animator>(); }

float LandingGive::DipFor(float height) const {
  if (height < m_MediumHeight) return m_LightDip;
  const auto* fall = GetComponent<FallAbility>();
  const float hard = fall ? fall->m_HeightToHardLand : 6.0f;
  // The hard landing's own clip squats deep enough.
  if (height >= hard) return 0;
  // With the default fields and a hard landing at 6 m, a 3.6 m fall gives t = 2.4 / 4.8 = 0.5 and
  // a dip of 0.125 m.
  const float t = hard > m_MediumHeight ? (height - m_MediumHeight) / (hard - m_MediumHeight) : 1.0f;
  return engine::math::Lerp(m_MediumDip, m_MaxDip, engine::math::Clamp01(t));
}

void LandingGive::FixedUpdateModifier() {
  if (!m_System || Globals::s_Rewinding) {
    m_Dip = 0;
    // Counting as grounded makes the first airborne step after a rewind start a new peak, rather
    // than measure from a height reached before it.
    m_WasGrounded = true;
    return;
  }
  const float y = transform().position().y;
  const bool grounded = m_System->IsGrounded;
  if (!grounded) {
    // The first step in the air restarts the peak at the present height; later ones can only raise
    // it, so a jump is measured from its top.
    m_Highest = m_WasGrounded ? y : std::max(m_Highest, y);
    m_Dip = 0;  // off again before the legs straightened: the next landing gives anew
  } else if (!m_WasGrounded) {
    m_Dip = DipFor(m_Highest - y);
    m_Time = 0;
  } else if (m_Dip > 0) {
    m_Time += engine::Time::fixedDeltaTime();
    // A dip of 0 marks that no landing is under way.
    if (m_Time >= m_SinkTime + m_RiseTime) m_Dip = 0;
  }
  m_WasGrounded = grounded;
}

float LandingGive::sinkNow() const {
  if (m_Dip <= 0) return 0;
  // Down fast, up eased: a smooth step each way, so the hips never jerk.
  const float down = engine::math::Clamp01(m_Time / m_SinkTime);
  // The rise starts when the sink is complete. With the default times and a dip of 0.16, the depth
  // is 0.16 at 0.07 s, 0.08 at 0.22 s and 0 at 0.37 s.
  const float up = engine::math::Clamp01((m_Time - m_SinkTime) / m_RiseTime);
  auto smooth = [](float s) { return s * s * (3 - 2 * s); };
  return m_Dip * (smooth(down) - smooth(up));
}

void LandingGive::OnAnimatorIK(int layer) {
  const float sink = sinkNow();
  if (layer != 0 || !m_Animator || sink <= 0) return;
  // Added to the offset already there, so a shift of the hips set by another hook is kept.
  m_Animator->SetIKHipsOffset(m_Animator->GetIKHipsOffset() - engine::math::kUp * sink);
  // The feet stay where the animation has them, so the knees take the sink.
  for (engine::AvatarIKGoal foot : {engine::AvatarIKGoal::LeftFoot, engine::AvatarIKGoal::RightFoot}) {
    // Only the weights are raised, the goals stay as they are. FootPlanting leaves alone a foot
    // whose position weight it finds above 0.
    m_Animator->SetIKPositionWeight(foot, 1.0f);
    m_Animator->SetIKRotationWeight(foot, 1.0f);
  }
}

}  // namespace Varnhal::ThirdPersonSystem
