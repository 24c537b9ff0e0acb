// Hands on the ledge and feet on the wall while the character hangs. The ledge ability measures
// through RunIK, on every step it snaps the character to the ledge: where the held ledge's top
// lies under each hand and where the wall lies in front of each foot. In the animator's IK pass
// (base layer only) the hand weight blends in while a ledge ability is active and fades out at
// 5 per second after it leaves; the hand goals move by the measured height corrections and, when
// braced, the feet by the measured depth corrections. Free hang places no feet, and looking back
// fades the right hand out while the left stays on the ledge. A hand over a gap keeps the last
// correction it had.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/animation/AvatarIKGoal.h"
#include "engine/animation/HumanBone.h"
#include "game/character/Modifier.h"
#include "game/character/climbing/ClimbIKHooks.h"
#include "game/events/Layers.h"

namespace engine {
class Animator;
}

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbIK : public Modifier, public ClimbIKHooks {
 public:
  float m_DistanceToCast = 1.0f;  // metres: reach of the hand and foot casts
  int32_t m_HandLayers = 0;       // replaced by the ledge ability's climbable mask on every RunIK
  bool DebugCasts = true;
  bool m_RunHandIK = true;
  glm::vec3 m_HandOffset{0.0f, 1.5f, 0.0f};        // braced: x sideways, y the clip's hand height, z depth
  glm::vec3 m_HandOffsetOnHang{0.0f, 1.5f, 0.0f};  // the same in free hang
  float m_HandIKSmooth = 3.0f;                     // per second
  float m_HandCapsuleRadius = 0.01f;
  float m_HandCapsuleHeight = 0.75f;
  bool m_RunFootIK = true;
  int32_t m_FeetLayers = Layers::Footing;
  float m_RightFootWallOfsset = 0.48f;
  float m_LeftFootWallOfsset = 0.48f;

  bool onHang = false;
  bool ApplyLeftHandIK = true;
  bool ApplyRightHandIK = true;
  float handWeight = 0.0f;
  float rightHandWeight = 1.0f;
  // The feet's hold on the wall, eased in and out: let go in one frame, a foot on the wall would
  // spring back to where the animation has it.
  float footWeight = 0.0f;
  glm::vec3 RightHandReference{0.0f}, LeftHandReference{0.0f};
  glm::vec3 RightFootPosReference{0.0f}, LeftFootPosReference{0.0f};
  float rDeltaY = 0.0f, lDeltaY = 0.0f;
  float rFootDelta = 0.0f, lFootDelta = 0.0f;
  engine::Animator* m_Animator = nullptr;

  bool OnHang() const { return onHang; }

  // ClimbIKHooks.
  void SetOnHang(bool hang) override { onHang = hang; }
  void SetApplyRightHandIK(bool apply) override { ApplyRightHandIK = apply; }
  void RunIK(const engine::RaycastHit& topHit, int32_t climbingMask, engine::Transform* CurrentLedge) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnAnimatorIK(int layer) override;

 private:
  // Where the bone is, at `height` (or its own height) on the character's vertical plane.
  glm::vec3 Reference(engine::HumanBone bone, const float* height) const;
  void CastHand(const glm::vec3& reference, float& delta, engine::Transform* CurrentLedge);
  void CastFeet();
  const glm::vec3& HandOffset() const { return onHang ? m_HandOffsetOnHang : m_HandOffset; }
  void SetIK(engine::AvatarIKGoal goal, float deltaY, float side);
  void SetFootIKPos(engine::AvatarIKGoal goal, float footDelta);
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
