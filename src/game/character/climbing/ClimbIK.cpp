/*
 * Fits the hands and feet to the climbed wall in two halves joined by a few stored numbers. RunIK
 * casts into the scene from the hand and foot bones and keeps a height correction for each hand
 * and a depth correction for each foot, both relative to the character. OnAnimatorIK does no
 * casting: it eases the weights and adds those corrections to the goals the animation has set.
 * Since the numbers outlive the step that measured them, the IK pass can go on using them while
 * the weights fade after a climb.
 */
#include "game/character/climbing/ClimbIK.h"

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbIK);

namespace math = engine::math;
using engine::AvatarIKGoal;
using engine::HumanBone;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

void ClimbIK::Describe(engine::Fields& f) {
  f("m_DistanceToCast", m_DistanceToCast);
  f("m_HandLayers", m_HandLayers);
  f("DebugCasts", DebugCasts);
  f("m_RunHandIK", m_RunHandIK);
  f("m_HandOffset", m_HandOffset);
  f("m_HandOffsetOnHang", m_HandOffsetOnHang);
  f("m_HandIKSmooth", m_HandIKSmooth);
  f("m_HandCapsuleRadius", m_HandCapsuleRadius);
  f("m_HandCapsuleHeight", m_HandCapsuleHeight);
  f("m_RunFootIK", m_RunFootIK);
  f("m_FeetLayers", m_FeetLayers);
  f("m_RightFootWallOfsset", m_RightFootWallOfsset);
  f("m_LeftFootWallOfsset", m_LeftFootWallOfsset);
  if (f.reading()) {
    f.Require(m_DistanceToCast > 0, "m_DistanceToCast", "must be above 0");
    f.Require(m_HandIKSmooth >= 0, "m_HandIKSmooth", "must not be negative");
    f.Require(m_HandCapsuleRadius > 0, "m_HandCapsuleRadius", "must be above 0");
    // A height of 0 is allowed because the capsule then shrinks to a sphere, while a radius of 0
    // would leave nothing to sweep.
    f.Require(m_HandCapsuleHeight >= 0, "m_HandCapsuleHeight", "must not be negative");
  }
}

void ClimbIK::OnCreate() { m_Animator = GetComponent<engine::Animator>(); }

// Local z is set to 0, which moves the point back to the plane through the character's origin. A
// hand already reaching into the wall would otherwise start its cast inside it. Without an
// animator or the bone, the character's own position stands in.
glm::vec3 ClimbIK::Reference(HumanBone bone, const float* height) const {
  const engine::Transform& t = transform();
  engine::Transform* b = m_Animator ? m_Animator->GetBoneTransform(bone) : nullptr;
  glm::vec3 p = b ? b->position() : t.position();
  if (height) p.y = *height;
  glm::vec3 local = t.InverseTransformPoint(p);
  local.z = 0.0f;
  return t.TransformPoint(local);
}

void ClimbIK::RunIK(const RaycastHit& topHit, int32_t climbingMask, engine::Transform* CurrentLedge) {
  const float top = topHit.point.y;
  // Both hands are probed at the height of the hit on the ledge's top, whatever height the clip
  // holds them at; the feet further down keep their bones' height.
  RightHandReference = Reference(HumanBone::RightHand, &top);
  LeftHandReference = Reference(HumanBone::LeftHand, &top);
  m_HandLayers = climbingMask;
  CastHand(RightHandReference, rDeltaY, CurrentLedge);
  CastHand(LeftHandReference, lDeltaY, CurrentLedge);
  RightFootPosReference = Reference(HumanBone::RightFoot, nullptr);
  LeftFootPosReference = Reference(HumanBone::LeftFoot, nullptr);
  CastFeet();
}

void ClimbIK::CastHand(const glm::vec3& reference, float& delta, engine::Transform* CurrentLedge) {
  if (!CurrentLedge) return;
  const engine::Transform& t = transform();
  const float H = m_HandCapsuleHeight, D = m_DistanceToCast;
  const glm::vec3 half(0.0f, H / 2.0f, 0.0f);
  std::vector<RaycastHit> hits;
  // The upright capsule allows for a ledge a little off the reference height: at the default 0.75
  // m it reaches 0.375 m above and below, plus its radius.
  Physics::CapsuleCastAll(hits, reference - half, reference + half, m_HandCapsuleRadius, t.forward(), D, m_HandLayers,
                          QueryTriggers::Collide);
  std::vector<RaycastHit> down;
  for (const RaycastHit& hit : hits) {
    // Another climbable within reach is passed over, so a neighbouring ledge cannot pull the hand
    // off the held one.
    if (hit.transform.get() != CurrentLedge) continue;
    // Down onto the top, from above the face's contact and a little either side of it in depth.
    const glm::vec3 a = hit.point + math::kUp * D - t.forward() * (H / 2.0f);
    // With the defaults the second sweep starts 1 m above the contact and travels 1.5 m, so it
    // ends 0.5 m below it.
    const glm::vec3 b = a + t.forward() * H;
    Physics::CapsuleCastAll(down, a, b, 0.1f * m_HandCapsuleRadius, -math::kUp, 1.5f * D, m_HandLayers,
                            QueryTriggers::Collide);
    if (DebugCasts && engine::DebugLines::enabled()) {
      const glm::vec4 colour(0.2f, 0.9f, 1.0f, 1.0f);
      engine::DebugLines::Add(a, b, colour);
      engine::DebugLines::Add(a, a - math::kUp * (1.5f * D), colour);
      engine::DebugLines::Add(b, b - math::kUp * (1.5f * D), colour);
    }
    for (const RaycastHit& onTop : down) {
      if (onTop.transform.get() != CurrentLedge) continue;
      // The clip already holds the hand HandOffset().y above the character, so only the difference
      // is kept: a top at 11.6, a character at 10 and an offset of 1.5 give 0.1, and the hand
      // rises 10 cm.
      delta = onTop.point.y - t.position().y - HandOffset().y;
      return;
    }
  }
}

void ClimbIK::CastFeet() {
  const engine::Transform& t = transform();
  glm::vec3 ahead = t.forward();
  ahead.y = 0.0f;
  // Facing straight up or down there is no way along the floor to cast.
  if (glm::dot(ahead, ahead) < 1e-8f) return;
  const auto cast = [&](const glm::vec3& from, float wallOffset, float& delta) {
    RaycastHit hit;
    if (!Physics::SphereCast(from, 0.1f, ahead, hit, m_DistanceToCast, m_FeetLayers, QueryTriggers::Collide)) return;
    // The reference lies at local depth 0, so this is the foot's whole way to the wall. A wall
    // squarely 0.6 m ahead with an offset of 0.48 gives 0.12.
    delta = t.InverseTransformPoint(hit.point + hit.normal * wallOffset).z;
  };
  cast(RightFootPosReference, m_RightFootWallOfsset, rFootDelta);
  cast(LeftFootPosReference, m_LeftFootWallOfsset, lFootDelta);
}

// Moves the goal in the character's space and writes it back in the world's. The side mirrors x,
// so a positive x offset brings both hands inward. The offset's y is absent here because CastHand
// has already taken it off deltaY.
void ClimbIK::SetIK(AvatarIKGoal goal, float deltaY, float side) {
  const engine::Transform& t = transform();
  const glm::vec3 l = t.InverseTransformPoint(m_Animator->GetIKPosition(goal));
  const glm::vec3& o = HandOffset();
  const glm::vec3 carried = m_System ? m_System->DeltaPos : glm::vec3(0.0f);
  m_Animator->SetIKPosition(goal, t.TransformPoint(glm::vec3(l.x + side * o.x, l.y + deltaY, l.z + o.z)) + carried);
}

// The correction is added to the clip's own depth, so the foot keeps the movement the animation
// gives it.
void ClimbIK::SetFootIKPos(AvatarIKGoal goal, float footDelta) {
  const engine::Transform& t = transform();
  const glm::vec3 l = t.InverseTransformPoint(m_Animator->GetIKPosition(goal));
  const glm::vec3 carried = m_System ? m_System->DeltaPos : glm::vec3(0.0f);
  m_Animator->SetIKPosition(goal, t.TransformPoint(glm::vec3(l.x, l.y, l.z + footDelta)) + carried);
}

void ClimbIK::OnAnimatorIK(int layer) {
  if (layer != 0 || !m_Animator) return;
  const float dt = engine::Time::fixedDeltaTime();
  const bool climbing = m_System && dynamic_cast<ClimbingAbility*>(m_System->ActiveAbility()) != nullptr;
  constexpr float kFootEaseTime = 0.15f;  // seconds from off the wall to on it, and back
  // A steady rate, unlike the hands' easing: at a 0.02 s step the weight moves 0.133 a pass and
  // goes from 0 to 1 in 8 passes. Going into free hang lets go of the wall as gently as leaving
  // the climb does.
  footWeight = math::MoveTowards(footWeight, climbing && m_RunFootIK && !onHang ? 1.0f : 0.0f, dt / kFootEaseTime);
  if (footWeight > 0.0f) {
    m_Animator->SetIKPositionWeight(AvatarIKGoal::RightFoot, footWeight);
    m_Animator->SetIKPositionWeight(AvatarIKGoal::LeftFoot, footWeight);
    SetFootIKPos(AvatarIKGoal::RightFoot, rFootDelta);
    SetFootIKPos(AvatarIKGoal::LeftFoot, lFootDelta);
  }
  if (climbing) {
    handWeight = math::Lerp(handWeight, 1.0f, m_HandIKSmooth * dt);
  } else {
    handWeight = math::Lerp(handWeight, 0.0f, 5.0f * dt);
    // A Lerp toward 0 only shrinks the weight by a share each pass, so this cut-off is what ends
    // the fade and leaves the hand goals to the animation.
    if (math::Approximately(handWeight, 0.0f)) return;
  }
  if (!m_RunHandIK) return;
  if (ApplyRightHandIK) {
    m_Animator->SetIKPositionWeight(AvatarIKGoal::RightHand, rightHandWeight * handWeight);
    SetIK(AvatarIKGoal::RightHand, rDeltaY, -1.0f);
    rightHandWeight = math::Lerp(rightHandWeight, 1.0f, m_HandIKSmooth * dt);
  } else {
    // The weight goes on falling while the right hand is not placed, so when placement returns the
    // hand blends in from there and does not snap to the ledge.
    rightHandWeight = math::Lerp(rightHandWeight, 0.0f, m_HandIKSmooth * dt);
  }
  if (ApplyLeftHandIK) {
    m_Animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, handWeight);
    SetIK(AvatarIKGoal::LeftHand, lDeltaY, 1.0f);
  }
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
