/*
 * Finds a flat wall for a rising character, beside it or ahead of a sideways hop, and carries the
 * character along it. FoundWall leaves its result in wallHit and wallDirection, which entry, the
 * physics step, exit and the rewind record all share. It writes them only on success, so a missed
 * probe during the run leaves the last wall in use. Each physics step places a reference transform
 * on the hit point and measures the character's distance from the wall in that local space.
 */
#include "game/character/climbing/WallRun.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbJump.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::WallRun);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

WallRun::WallRun() {
  m_FinishOnAnimationEnd = true;
  m_UseVerticalRootMotion = true;
  m_EnterState = "Wall Run Left";
  m_RootMotionMultiplier = {0.0f, 1.25f, 2.25f};
}

void WallRun::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_WallMask", m_WallMask);
  f("m_MaxDistanceToRunOnWall", m_MaxDistanceToRunOnWall);
  f("m_CharOffsetOnWal", m_CharOffsetOnWal);
  f("m_WallRunRightState", m_WallRunRightState);
  f("wallReference", wallReference);
  // The limits are checked only when values are being read in; an offset of 0 passes, a reach of 0
  // does not.
  if (f.reading()) {
    f.Require(m_MaxDistanceToRunOnWall > 0, "m_MaxDistanceToRunOnWall", "must be above 0");
    f.Require(m_CharOffsetOnWal >= 0, "m_CharOffsetOnWal", "must not be negative");
  }
}

void WallRun::OnCreate() {
  m_ClimbJump = GetComponent<ClimbJump>();
  WallReference();
}

void WallRun::OnDestroy() {
  // Only a reference object made by WallReference is destroyed here; one assigned through the
  // fields belongs to someone else.
  if (m_OwnsReference)
    if (engine::Transform* r = wallReference.get()) scene().Destroy(r->object());
}

engine::Transform& WallRun::WallReference() {
  if (!wallReference) {
    wallReference = &scene().CreateObject("Wall Reference Object").transform();
    m_OwnsReference = true;
  }
  return *wallReference;
}

void WallRun::Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) {
  ThirdPersonAbility::Initialize(system, animatorManager, inputManager);
  // Looks again in case the climb jump was not there yet when OnCreate ran.
  if (!m_ClimbJump) m_ClimbJump = GetComponent<ClimbJump>();
}

// `hit` can already be filled when an outer probe fails, so callers must pass a local and copy it
// only on true.
bool WallRun::CastSide(RaycastHit& hit, const glm::vec3& direction, const glm::vec3& aidDirection) const {
  const glm::vec3 root = transform().position();
  const float reach = m_MaxDistanceToRunOnWall;
  RaycastHit before, after;
  if (!Physics::SphereCast(root, 0.1f, direction, hit, reach, m_WallMask)) return false;
  if (!Physics::SphereCast(root + aidDirection * 0.5f, 0.1f, direction, before, reach, m_WallMask)) return false;
  if (!Physics::SphereCast(root - aidDirection * 0.5f, 0.1f, direction, after, reach, m_WallMask)) return false;
  return glm::dot(before.normal, hit.normal) > 0.8f && glm::dot(after.normal, hit.normal) > 0.8f;
}

bool WallRun::CastSide(RaycastHit& hit, const glm::vec3& direction) const {
  return CastSide(hit, direction, transform().forward());
}

// The desired velocity is flattened first, so (3, 4, 0) gives (1, 0, 0). The fixed +Z at the end
// covers a forward that points straight up or down, where normalizing a zero vector would give
// NaN.
glm::vec3 WallRun::HopDirection() const {
  glm::vec3 d = m_ClimbJump ? m_ClimbJump->m_CharacterDesiredVelocity : glm::vec3(0.0f);
  d.y = 0.0f;
  if (glm::length(d) < 1e-3f) d = transform().forward();
  d.y = 0.0f;
  return glm::length(d) < 1e-3f ? glm::vec3(0, 0, 1) : glm::normalize(d);
}

// A hop leaves the hold facing the ledge's wall and turns toward its flight over a few steps;
// the ledge's own wall covers one side of the body until then. So the wall ahead is looked for
// along the flight itself, and its flatness is checked over the height of the body (mid-body
// and half a metre above and below) rather than beside it.
bool WallRun::CastAhead(RaycastHit& hit, const glm::vec3& direction) const {
  const glm::vec3 up(0, 1, 0);
  const glm::vec3 root = transform().position();
  const float reach = m_MaxDistanceToRunOnWall;
  RaycastHit below, above;
  if (!Physics::SphereCast(root + up * kAheadProbeHeight, 0.1f, direction, hit, reach, m_WallMask)) return false;
  if (!Physics::SphereCast(root + up * (kAheadProbeHeight - 0.5f), 0.1f, direction, below, reach, m_WallMask))
    return false;
  if (!Physics::SphereCast(root + up * (kAheadProbeHeight + 0.5f), 0.1f, direction, above, reach, m_WallMask))
    return false;
  return glm::dot(below.normal, hit.normal) > 0.8f && glm::dot(above.normal, hit.normal) > 0.8f;
}

bool WallRun::FoundWall() {
  const engine::Transform& t = transform();
  RaycastHit hit;
  // During a climb jump the side probes are never tried: any hop other than left or right finds no
  // wall.
  if (m_ClimbJump && m_ClimbJump->Active) {
    const ClimbJumpType type = m_ClimbJump->JumpType();
    if (type != ClimbJumpType::Right && type != ClimbJumpType::Left) return false;
    if (!CastAhead(hit, HopDirection())) return false;
    wallHit = hit;
    wallDirection = type == ClimbJumpType::Right ? WallDirection::Left : WallDirection::Right;
    return true;
  }
  if (CastSide(hit, -t.right())) {
    wallHit = hit;
    // Once the run is active the side stays as chosen, because the animation state and the turn
    // along the wall both depend on it.
    if (!Active) wallDirection = WallDirection::Left;
    return true;
  }
  if (CastSide(hit, t.right())) {
    wallHit = hit;
    if (!Active) wallDirection = WallDirection::Right;
    return true;
  }
  return false;
}

bool WallRun::TryEnterAbility() {
  if (!m_System || !m_System->m_Rigidbody || m_System->IsGrounded) return false;
  if (m_System->m_Rigidbody->velocity().y < 1.0f) return false;  // only while rising
  // Off the floor first: a jump beside the wall does not run along the floor.
  if (m_System->FeetAtFloor()) return false;
  // Comes last because success overwrites wallHit and wallDirection; GetEnterState then picks the
  // left or right run from that side.
  return FoundWall();
}

std::string WallRun::GetEnterState() {
  return wallDirection == WallDirection::Right ? m_WallRunRightState : m_EnterState;
}

void WallRun::FixedUpdateAbility() {
  FoundWall();  // without a fresh hit the last wall stays in use
  if (!m_System || !wallHit.transform) return;
  engine::Transform& t = transform();
  engine::Transform& ref = WallReference();
  ref.SetPosition(wallHit.point);
  // The reference's z axis points out of the wall, so l.z below is the distance from its surface.
  ref.SetRotation(math::LookRotation(wallHit.normal));
  const glm::vec3 l = ref.InverseTransformPoint(t.position());
  // Too far out, an impulse pulls the body in; otherwise it is placed exactly at the offset,
  // keeping its place along the wall. With 0.65, a distance of 0.9 gets the impulse and 0.5 is
  // moved out to 0.65.
  if (l.z > m_CharOffsetOnWal) {
    if (m_System->m_Rigidbody) m_System->m_Rigidbody->AddForce(-wallHit.normal, engine::ForceMode::Impulse);
  } else {
    t.SetPosition(ref.TransformPoint(glm::vec3(l.x, l.y, m_CharOffsetOnWal)));
  }
  const float side = wallDirection == WallDirection::Left ? -90.0f : 90.0f;
  // Covers about a tenth of the remaining turn per physics step, so the character swings round
  // instead of snapping.
  t.SetRotation(math::Lerp(t.rotation(), GetRotationFromDirection(wallHit.normal, side), 0.1f));
}

void WallRun::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  // Presses the body toward the wall once as the run ends; skipped when no wall was ever stored.
  if (m_System && m_System->m_Rigidbody && wallHit.transform)
    m_System->m_Rigidbody->AddForce(-wallHit.normal * 10.0f, engine::ForceMode::Force);
}

void WallRun::RecordMove(MoveRecord& record) const {
  record.hold = wallHit.collider.get();
  record.holdPoint = wallHit.point;
  record.phase = wallDirection == WallDirection::Right ? 1 : 0;
  // The wall's face: its heading (hundredths of a degree) and its rise (1/10000).
  const glm::vec3 n = wallHit.normal;
  // Headings span -180 to 180 degrees, so the value stays within ±18000 and fits in 16 bits. A
  // normal along +X is stored as 9000.
  record.memo[0] = static_cast<int16_t>(std::lround(std::atan2(n.x, n.z) * math::kRad2Deg * 100.0f));
  record.memo[1] = static_cast<int16_t>(std::lround(math::Clamp(n.y, -1.0f, 1.0f) * 10000.0f));
}

// Refuses when the recorded wall is gone, disabled or inactive. The side is restored before
// FoundWall runs, since an active run's side probes do not set it again.
bool WallRun::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* wall = move.record.hold;
  if (!m_System || !wall || wall->destroyed() || !wall->enabled() || !wall->object().activeInHierarchy()) return false;
  wallDirection = (move.record.phase & 1) != 0 ? WallDirection::Right : WallDirection::Left;
  ThirdPersonAbility::ResumeAfterRewind(move);
  if (FoundWall()) return true;
  // No wall beside the character now (just off a hop it still faces along the hop): the run goes
  // on along the wall it ran on then, as it did.
  const float heading = move.record.memo[0] / 100.0f * math::kDeg2Rad, rise = move.record.memo[1] / 10000.0f;
  // Horizontal length of the unit normal: a rise of 0.6 leaves 0.8, and with a heading of 90
  // degrees the normal becomes (0.8, 0.6, 0). The max keeps rounding from putting a negative
  // number under the root.
  const float flat = std::sqrt(std::max(0.0f, 1.0f - rise * rise));
  wallHit = RaycastHit{};
  wallHit.collider = wall;
  // FixedUpdateAbility does nothing without this transform, and RecordMove reads the collider, so
  // both must be filled in by hand.
  wallHit.transform = &wall->transform();
  wallHit.point = move.record.holdPoint;
  wallHit.normal = {std::sin(heading) * flat, rise, std::cos(heading) * flat};
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
