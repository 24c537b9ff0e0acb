/*
 * Tests whether the character can lower itself over the edge in front of it, then runs the move.
 * TryEnterAbility chains the face ray, the body-room check and the question to the ledge ability,
 * and on success leaves the start point in m_PositionFromLedge with the character already turned.
 * OnEnterAbility relies on that stored point, so it must follow a successful test. While the move
 * runs, gravity and the capsule are off and the start point rides along with the ground;
 * OnExitAbility gives both back.
 */
#include "game/character/climbing/DropToClimbAbility.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::DropToClimbAbility);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;

// After the first tenth of a second nothing else in this class moves the body, so root motion has
// to drive the turn and the vertical travel as well.
DropToClimbAbility::DropToClimbAbility() {
  m_EnterState = "Climb.Drop to Ledge Bellow";
  m_TransitionDuration = 0.2f;
  m_FinishOnAnimationEnd = true;
  m_UseRootMotion = true;
  m_UseRotationRootMotion = true;
  m_UseVerticalRootMotion = true;
}

void DropToClimbAbility::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_DroppableLayer", m_DroppableLayer);
  f("m_DistanceToCast", m_DistanceToCast);
  f("m_MaxHeightBellow", m_MaxHeightBellow);
  f("m_OffseFromLedge", m_OffseFromLedge);
  if (f.reading()) {
    // This distance is both how far ahead the ray starts and how long it is, so zero would leave
    // no ray to cast.
    f.Require(m_DistanceToCast > 0, "m_DistanceToCast", "must be above 0");
    f.Require(m_MaxHeightBellow >= 0, "m_MaxHeightBellow", "must not be negative");
  }
}

bool DropToClimbAbility::CastBellow(engine::RaycastHit& hit) const {
  const engine::Transform& t = transform();
  // With the feet at (0, 2, 0), facing +z and the default distances, the ray starts at (0, 1.9,
  // 0.3) and ends at (0, 1.9, 0), straight below the root.
  const glm::vec3 origin = t.position() + t.forward() * m_DistanceToCast + math::kDown * m_MaxHeightBellow;
  if (!Physics::Raycast(origin, -t.forward(), hit, m_DistanceToCast, m_DroppableLayer, QueryTriggers::Collide))
    return false;
  // Only an upper limit: faces that lean outward over the drop pass too, while slopes facing up
  // are rejected.
  if (!(hit.normal.y < 0.1f)) return false;
  // Room for the body to hang in front of the face.
  const float h = BuiltCapsuleHeight();
  // The 0.1 m capsule is centred 0.15 m out, which keeps it 0.05 m clear of a vertical face;
  // nearer, the face itself would count as an obstacle.
  const glm::vec3 p = hit.point - glm::vec3(0.0f, 0.1f, 0.0f) + hit.normal * 0.15f;
  return !Physics::CheckCapsule(p, p - glm::vec3(0.0f, h - 0.15f, 0.0f), 0.1f, Physics::kAllLayers,
                                QueryTriggers::Ignore);
}

bool DropToClimbAbility::HangFoundBelow(const engine::RaycastHit& face) const {
  ClimbingAbility* climbing = m_System ? m_System->FindAbility<ClimbingAbility>() : nullptr;
  if (!climbing) return true;
  // Hanging there: out from the face by the hold's offset, as far below the floor, facing the face.
  glm::vec3 into = -face.normal;
  into.y = 0.0f;
  // A face pointing straight down passes the slope test but has no horizontal direction to
  // normalize.
  if (glm::length(into) < 1e-4f) return false;
  into = glm::normalize(into);
  const glm::vec3& offset = climbing->CharacterOffset();
  glm::vec3 root = face.point - into * offset.z;
  root.y = transform().position().y - offset.y;
  return climbing->FindsLedgeFrom(root, math::LookRotation(into));
}

bool DropToClimbAbility::TryEnterAbility() {
  // Only from a floor: hanging or in the air there is no edge under the feet to lower oneself
  // from, and the turn below must not spin a climber.
  if (!m_System || !m_System->IsGrounded) return false;
  engine::RaycastHit hit;
  if (!CastBellow(hit) || !HangFoundBelow(hit)) return false;
  engine::Transform& t = transform();
  // A face at z = 0.2 with normal +z and the default offset gives a start at z = 0, kept at the
  // character's own height.
  m_PositionFromLedge = hit.point - hit.normal * m_OffseFromLedge;
  m_PositionFromLedge.y = t.position().y;
  // The turn about the vertical from the facing onto the face's normal: built from its angle, so
  // it stays a unit rotation whatever the two directions.
  glm::vec3 out = hit.normal;
  out.y = 0.0f;
  glm::vec3 forward = t.forward();
  forward.y = 0.0f;
  const float yaw = glm::length(out) > 1e-4f && glm::length(forward) > 1e-4f
                        ? math::SignedAngle(glm::normalize(forward), glm::normalize(out), math::kUp)
                        : 0.0f;
  m_RotationOnLedge = math::AngleAxis(yaw, math::kUp);
  // The turn comes last, so a refused attempt leaves the pose untouched.
  t.SetRotation(glm::normalize(m_RotationOnLedge * t.rotation()));
  return true;
}

bool DropToClimbAbility::ForceEnterAbility() {
  // The input type is checked first because TryEnterAbility turns the character when it succeeds.
  return m_UseInputStateToEnter == InputEnterType::Noone && TryEnterAbility();
}

void DropToClimbAbility::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  transform().SetPosition(m_PositionFromLedge);
  if (!m_System) return;
  m_TargetGround = m_System->m_GroundHit.transform.get();
  if (m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetVelocity(glm::vec3(0.0f));
    m_System->m_Rigidbody->SetUseGravity(false);
  }
  // With the capsule on, the body would collide with the floor edge it is being carried past.
  if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(false);
}

void DropToClimbAbility::FixedUpdateAbility() {
  if (!m_System) return;
  m_System->UpdatePositionOnMovableObject(m_TargetGround.get());
  // The ground's movement is added for the whole move, not just while the position is pinned,
  // because RecordMove saves this point.
  m_PositionFromLedge += m_System->DeltaPos;
  if (engine::Time::fixedTime() - AbilityEnterFixedTime < 0.1f) transform().SetPosition(m_PositionFromLedge);
}

void DropToClimbAbility::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  if (m_System) {
    if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(true);
    if (m_System->m_Rigidbody) {
      m_System->m_Rigidbody->SetUseGravity(true);
      glm::vec3 v = m_System->m_Rigidbody->velocity();
      // Sideways speed is dropped so the character stays by the face, while vertical speed is
      // kept.
      m_System->m_Rigidbody->SetVelocity({0.0f, v.y, 0.0f});
    }
    m_System->UpdatePositionOnMovableObject(nullptr);
  }
  m_TargetGround = nullptr;
}

void DropToClimbAbility::RecordMove(MoveRecord& record) const {
  engine::Transform* ground = m_TargetGround.get();
  record.hold = ground ? ground->object().GetComponent<engine::Collider>() : nullptr;
  record.holdPoint = m_PositionFromLedge;
}

bool DropToClimbAbility::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* ground = move.record.hold;
  // Below 0.1 s the character would still be pinned to the floor, so there is no drop to resume.
  if (!m_System || move.timeInMove < 0.1f || !ThirdPersonAbstractClimbing::Holdable(ground)) return false;
  ThirdPersonAbility::ResumeAfterRewind(move);
  m_TargetGround = &ground->transform();
  m_PositionFromLedge = move.record.holdPoint;
  if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetUseGravity(false);
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
