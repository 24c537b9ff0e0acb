/*
 * Sweeps a capsule ahead of the character for wall faces, pairs each usable face with a walkable
 * top, and turns the chosen pair into a place and yaw for the body. The search hands the face back
 * through its argument but writes the top straight into topHit, so a caller has to keep the face
 * in frontHit before asking for a position, a rotation or the room above. Entering the ability
 * only arms the placement; the fixed steps then move the kinematic body until it arrives or runs
 * out of time, and exit restores capsule, gravity and dynamics. A rewind either resumes that
 * placement or leaves the rest to root motion.
 */
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/ThirdPersonSystem.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

namespace {
constexpr glm::vec4 kTopColor{0.2f, 1.0f, 0.3f, 1.0f};
constexpr glm::vec4 kFaceColor{1.0f, 0.85f, 0.2f, 1.0f};
}  // namespace

void ThirdPersonAbstractClimbing::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("m_ClimbableMask", m_ClimbableMask);
  f("m_ObstacleMask", m_ObstacleMask);
  f("m_UseLaunchMath", m_UseLaunchMath);
  f("m_CastCapsuleRadius", m_CastCapsuleRadius);
  f("m_Iterations", m_Iterations);
  f("m_VerticalLinecastStartPoint", m_VerticalLinecastStartPoint);
  f("m_VerticalLinecastEndPoint", m_VerticalLinecastEndPoint);
  f("m_UpdateCastByVerticalSpeed", m_UpdateCastByVerticalSpeed);
  f("m_MaxDistanceToFindLedge", m_MaxDistanceToFindLedge);
  f("m_CharacterOffsetFromLedge", m_CharacterOffsetFromLedge);
  f("m_PositioningSmoothnessTime", m_PositioningSmoothnessTime);
  f("drawGizmos", drawGizmos);
  f("gizmoColor", gizmoColor);
  if (f.reading()) {
    f.Require(m_CastCapsuleRadius > 0, "m_CastCapsuleRadius", "must be above 0");
    // Each iteration is a few casts every physics step (0 or less switches the search off).
    f.Require(m_Iterations <= 1000, "m_Iterations", "must be at most 1000");
    // The downward rays are start minus bottom long, so an empty or inverted band would leave them
    // no length.
    f.Require(m_VerticalLinecastStartPoint > m_VerticalLinecastEndPoint, "m_VerticalLinecastStartPoint",
              "must be above m_VerticalLinecastEndPoint");
    // BandBottom clamps between 0 and this value; a negative one would turn that range upside
    // down.
    f.Require(m_VerticalLinecastEndPoint >= 0, "m_VerticalLinecastEndPoint", "must not be negative");
    f.Require(m_MaxDistanceToFindLedge > 0, "m_MaxDistanceToFindLedge", "must be above 0");
    f.Require(m_PositioningSmoothnessTime >= 0, "m_PositioningSmoothnessTime", "must not be negative");
  }
}

void ThirdPersonAbstractClimbing::OnCreate() { OnCreated(); }

// Placement and search read characterOffset, not the serialized field, so changing the field later
// does not move the body. An override that skips this version leaves the offset at zero.
void ThirdPersonAbstractClimbing::OnCreated() {
  // m_LadderMask keeps layer 20 unless a ladder ability on the character sets it to its own.
  characterOffset = m_CharacterOffsetFromLedge;
}

void ThirdPersonAbstractClimbing::OnDestroy() {
  // The helper goes with the ability rather than lingering in the scene.
  if (engine::Transform* r = hitReference.get()) scene().Destroy(r->object());
}

bool ThirdPersonAbstractClimbing::Gizmos() const { return drawGizmos && engine::DebugLines::enabled(); }

// The middle of the band, moved forward by the wall offset: with the band from 1.5 to 2.0 m it
// lies 1.75 m above the root.
glm::vec3 ThirdPersonAbstractClimbing::GrabPosition() const {
  const engine::Transform& t = transform();
  return t.position() + math::kUp * ((m_VerticalLinecastStartPoint + m_VerticalLinecastEndPoint) / 2.0f) +
         t.forward() * characterOffset.z;
}

float ThirdPersonAbstractClimbing::BandBottom() const {
  float bottom = m_VerticalLinecastEndPoint;
  // A tenth of the vertical speed is added: falling at 5 m/s lowers a bottom of 1.5 m to 1.0 m,
  // and from 15 m/s it sits at the root. Rising changes nothing, because the clamp stops at the
  // configured bottom.
  if (m_UpdateCastByVerticalSpeed && m_System && m_System->m_Rigidbody)
    bottom = math::Clamp(bottom + m_System->m_Rigidbody->velocity().y / 10.0f, 0.0f, m_VerticalLinecastEndPoint);
  return bottom;
}

engine::Transform& ThirdPersonAbstractClimbing::LedgeReference() {
  if (!hitReference) hitReference = &scene().CreateObject("Climbing Ledge Reference").transform();
  return *hitReference;
}

void ThirdPersonAbstractClimbing::FaceReference(const glm::vec3& normal) {
  glm::vec3 into = -normal;
  // Flattened so the helper stays upright. A normal pointing straight up or down leaves no
  // direction to normalize, and the helper then keeps its previous turn.
  into.y = 0.0f;
  if (glm::length(into) < 1e-4f) return;
  LedgeReference().SetRotation(math::LookRotation(glm::normalize(into)));
}

bool ThirdPersonAbstractClimbing::HasFoundLedge(RaycastHit& capsuleHit, bool m_IsAlreadyClimbing) {
  return HasFoundLedgeFrom(capsuleHit, m_IsAlreadyClimbing, transform().position(), transform().forward());
}

// The search writes topHit and turns the helper, so both are saved and put back, while the face
// lands in a local. A fall still lowers the band by the body's present velocity, not by one
// belonging to the tried pose.
bool ThirdPersonAbstractClimbing::FindsLedgeFrom(const glm::vec3& root, const glm::quat& rotation) {
  const RaycastHit heldTop = topHit;
  const bool hadReference = hitReference.get() != nullptr;
  const glm::quat referenceTurn = hadReference ? hitReference->rotation() : glm::quat(1, 0, 0, 0);
  RaycastHit face;
  const bool found = HasFoundLedgeFrom(face, false, root, rotation * math::kForward);
  topHit = heldTop;
  if (hadReference) hitReference->SetRotation(referenceTurn);
  return found;
}

bool ThirdPersonAbstractClimbing::HasFoundLedgeFrom(RaycastHit& capsuleHit, bool m_IsAlreadyClimbing,
                                                    const glm::vec3& root, const glm::vec3& forward) {
  capsuleHit = RaycastHit{};
  // Stopping here also keeps the sample count below from being a zero divisor. topHit is cleared
  // so that an earlier ledge cannot pass for a new one.
  if (m_Iterations <= 0 || !m_System) {
    topHit = RaycastHit{};
    return false;
  }
  const float start = m_VerticalLinecastStartPoint;
  const float bottom = BandBottom();
  const float R = CapsuleRadius();
  glm::vec3 d = forward;

  // A ledge close by but a little to the side turns the search toward it.
  if (!m_IsAlreadyClimbing || m_FinishOnAnimationEnd) {
    // Moves that finish with their animation steer this way even when already climbing; other
    // holds keep looking straight along the given forward.
    const glm::vec3 o = root + math::kUp * start;
    std::vector<engine::Collider*> near =
        Physics::OverlapCapsule(o, root + math::kUp * bottom, 2.0f * R, m_ClimbableMask, QueryTriggers::Collide);
    if (!near.empty()) {
      glm::vec3 candidate = near.front()->ClosestPoint(o);
      for (engine::Collider* c : near) {
        if (c->transform().position().y > o.y) continue;
        const glm::vec3 p = c->ClosestPoint(o);
        if (glm::distance(p, o) < glm::distance(candidate, o)) candidate = p;
      }
      glm::vec3 h = candidate - o;
      h.y = 0.0f;
      // h is not normalized, so a nearer ledge turns the search less: one 0.3 m straight to the
      // right gives (0.15, 0.5), about 17 degrees. With the probe point inside a collider h is
      // zero and the direction stays forward.
      const glm::vec3 c = math::Lerp(h, forward, 0.5f);
      if (std::fabs(math::SignedAngle(c, forward, math::kUp)) <= 100.0f && glm::length(c) > 1e-4f) d = c;
    }
  }

  const float r = m_CastCapsuleRadius;
  const glm::vec3 dn = math::Normalized(d);
  // Starting 2r back puts a wall the body already touches ahead of the sweep. With r = 0.3 and a
  // distance of 1 m, the centre travels from -0.6 to 0.7 m, so the capsule's front ends exactly 1
  // m from the root.
  const glm::vec3 p1 = root + math::kUp * (start - r) - dn * (2.0f * r);
  // In a band shorter than 2r the two centres swap order and the shape reaches past the band: 1.5
  // to 2.0 m with r = 0.3 gives centres at 1.8 and 1.7 m, covering 1.4 to 2.1 m.
  const glm::vec3 p2 = root + math::kUp * (bottom + r) - dn * (2.0f * r);
  std::vector<RaycastHit> hits;
  Physics::CapsuleCastAll(hits, p1, p2, r, dn, r + m_MaxDistanceToFindLedge, m_ClimbableMask, QueryTriggers::Collide);
  if (Gizmos()) {
    engine::DebugLines::AddCapsule(p1, p2, r, gizmoColor);
    engine::DebugLines::AddCapsule(p1 + dn * (r + m_MaxDistanceToFindLedge), p2 + dn * (r + m_MaxDistanceToFindLedge),
                                   r, gizmoColor);
  }

  std::vector<RaycastHit> fronts, tops;
  // Each hit is a copy, since the width test may move its point.
  for (RaycastHit hit : hits) {
    if (m_IsAlreadyClimbing) {
      AddHitsToList(hit, root, fronts, tops);
      continue;
    }
    // The helper is shared by all candidates, so it must be turned to this face before its right
    // is read.
    FaceReference(hit.normal);
    const glm::vec3 right = LedgeReference().right();
    // Something in front of the face where the hands would go.
    const glm::vec3 a = hit.point + hit.normal * 0.06f;
    // A bar 0.04 m thick in radius, held 0.06 m out, leaves 2 cm to the face, so a flat wall does
    // not count as its own obstacle.
    if (Physics::CheckCapsule(a + right * r, a - right * r, 0.04f, m_ObstacleMask, QueryTriggers::Ignore)) continue;

    float angleRight = 0.0f, angleLeft = 0.0f;
    const bool sideRight = FoundSide(hit.point + right * (1.5f * R), hit, angleRight);
    const bool sideLeft = FoundSide(hit.point - right * (1.5f * R), hit, angleLeft);
    // Both sides must meet the same collider. A face bending away by 25 degrees on each side adds
    // up to 50 and is accepted without the width samples.
    if (sideRight && sideLeft && angleRight + angleLeft >= 45.0f) {
      AddHitsToList(hit, root, fronts, tops);
      continue;
    }

    // Wide enough for both hands?
    const int samples = 2 * m_Iterations;
    // With R = 0.3 and 10 iterations this is 20 samples 0.045 m apart, from -0.45 to 0.405 m along
    // the ledge. A full wall therefore measures 0.855 m against the 0.45 m required.
    const float step = 3.0f * R / static_cast<float>(samples);
    bool any = false;
    glm::vec3 first(0.0f), last(0.0f);
    for (int j = 0; j < samples; ++j) {
      const glm::vec3 p =
          hit.point + right * (static_cast<float>(j) * step - 1.5f * R) + hit.normal * characterOffset.z;
      RaycastHit s;
      if (!Physics::CapsuleCast(p + math::kUp * 0.5f, p - math::kUp * 0.5f, 0.02f, -hit.normal, s,
                                1.5f * characterOffset.z, m_ClimbableMask, QueryTriggers::Collide))
        continue;
      if (s.collider.get() != hit.collider.get() || math::Angle(s.normal, hit.normal) >= 45.0f) continue;
      if (!any) first = s.point;
      last = s.point;
      any = true;
    }
    // Only the outermost hits are compared, and with no hits both are zero, so the face is
    // dropped.
    if (glm::distance(first, last) < 1.5f * R) continue;
    // Near an edge this shifts the grab inward: in the example above, a wall ending 0.1 m to the
    // right is hit from -0.45 to 0.09 m, and the point moves 0.18 m left.
    hit.point = (first + last) / 2.0f;
    AddHitsToList(hit, root, fronts, tops);
  }

  if (fronts.empty()) {
    // No ledge here: the last one's top must not be taken for this one's.
    topHit = RaycastHit{};
    return false;
  }
  size_t chosen = 0;
  // fronts and tops share their indices; on equal heights the earlier hit stays.
  for (size_t i = 1; i < fronts.size(); ++i)
    if (tops[i].point.y < tops[chosen].point.y) chosen = i;
  capsuleHit = fronts[chosen];
  topHit = tops[chosen];
  // The loop left the helper facing the last face examined, so it is turned back to the chosen
  // one. A search made while climbing may never have created it.
  if (hitReference) FaceReference(capsuleHit.normal);
  if (Gizmos()) {
    engine::DebugLines::AddSphere(capsuleHit.point, 0.05f, kFaceColor);
    engine::DebugLines::AddSphere(topHit.point, 0.05f, kTopColor);
    engine::DebugLines::AddRay(capsuleHit.point, capsuleHit.normal * 0.3f, kFaceColor);
  }
  return true;
}

bool ThirdPersonAbstractClimbing::FoundSide(const glm::vec3& origin, const RaycastHit& hit, float& angle) const {
  angle = 0.0f;
  const glm::vec3 o = origin + hit.normal * characterOffset.z;
  RaycastHit s;
  // The reach is unlimited, so it is the collider comparison below that rejects whatever lies
  // beyond the ledge's end.
  if (!Physics::CapsuleCast(o + math::kUp * 0.5f, o - math::kUp * 0.5f, 0.05f, -hit.normal, s, Physics::kInfinity,
                            m_ClimbableMask, QueryTriggers::Collide))
    return false;
  if (s.collider.get() != hit.collider.get()) return false;
  angle = math::Angle(s.normal, hit.normal);
  return true;
}

void ThirdPersonAbstractClimbing::AddHitsToList(const RaycastHit& hit, const glm::vec3& root,
                                                std::vector<RaycastHit>& fronts, std::vector<RaycastHit>& tops) {
  if (Physics::CheckSphere(hit.point, 0.05f, m_LadderMask, QueryTriggers::Collide)) return;
  // Keeps faces within about 17 degrees of vertical.
  if (std::fabs(hit.normal.y) >= 0.3f) return;
  if (!(hit.point.y > root.y)) return;
  RaycastHit top;
  if (!CastLedgeFromTop(hit, root, top)) return;
  fronts.push_back(hit);
  tops.push_back(top);
}

bool ThirdPersonAbstractClimbing::CastLedgeFromTop(const RaycastHit& face, const glm::vec3& root, RaycastHit& top) {
  top = RaycastHit{};
  if (m_Iterations <= 0) return false;
  glm::vec3 h = face.point - root;
  h.y = 0.0f;
  h = math::Normalized(h);
  const float step = m_MaxDistanceToFindLedge / static_cast<float>(m_Iterations);
  std::vector<RaycastHit> all, ray;
  for (int i = 0; i < m_Iterations; ++i) {
    const float bottom = BandBottom();
    // Rays start above the root and step toward the face: 10 iterations over 1 m stand at 0 to 0.9
    // m. Their hits are gathered in that order, so a top under a nearer ray is taken before a
    // farther one, whichever is higher.
    const glm::vec3 o = root + math::kUp * m_VerticalLinecastStartPoint + h * (step * static_cast<float>(i));
    Physics::RaycastAll(ray, o, math::kDown, m_VerticalLinecastStartPoint - bottom, m_ClimbableMask,
                        QueryTriggers::Collide);
    if (Gizmos()) engine::DebugLines::Add(o, o + math::kDown * (m_VerticalLinecastStartPoint - bottom), gizmoColor);
    all.insert(all.end(), ray.begin(), ray.end());
  }
  // A normal above 0.8 means a slope of less than about 37 degrees.
  for (const RaycastHit& hit : all)
    if (hit.transform.get() == face.transform.get() && hit.normal.y > 0.8f) {
      top = hit;
      return true;
    }
  return false;
}

bool ThirdPersonAbstractClimbing::FreeAboveLedge() {
  // No ledge found, nothing to climb onto.
  if (!topHit.collider) return false;
  const engine::Transform& t = transform();
  const glm::vec3 forward = t.forward();
  const float R = CapsuleRadius();
  // Ground is looked for 2R in from the edge, from 1 m above the top to 0.5 m below it, so a thin
  // wall with a deep drop behind it fails.
  const glm::vec3 ground = topHit.point + math::kUp * 1.0f + forward * (2.0f * R);
  if (!Physics::Raycast(ground, math::kDown, 1.5f, Physics::kAllLayers, QueryTriggers::Ignore)) return false;
  const float r = m_CastCapsuleRadius;
  const glm::vec3 a = topHit.point + math::kUp * (r + 0.1f) - forward * (2.0f * r);
  // The capsule is half the body's height: for 1.8 m it clears 0.1 to 1.0 m above the top, swept
  // from 2r before the edge to 2r past it.
  const glm::vec3 b = a + math::kUp * (CapsuleHeight() / 2.0f - 2.0f * r);
  if (Gizmos()) engine::DebugLines::AddCapsule(a, b, r, gizmoColor);
  RaycastHit hit;
  return !Physics::CapsuleCast(a, b, r, -frontHit.normal, hit, 4.0f * r, m_ObstacleMask, QueryTriggers::Collide);
}

glm::vec3 ThirdPersonAbstractClimbing::CalculatePositionOnLedge() const {
  float s = 0.0f;
  if (m_System && m_System->m_Rigidbody) {
    const glm::vec3 v = m_System->m_Rigidbody->velocity();
    s = glm::length(glm::vec2(v.x, v.z));
  }
  // Horizontal speed adds one step's travel to the distance from the wall: 5 m/s at 0.02 s is 0.1
  // m more.
  const glm::vec3 p = frontHit.point + frontHit.normal * (characterOffset.z + s * engine::Time::fixedDeltaTime());
  return {p.x, topHit.point.y - characterOffset.y, p.z};
}

glm::vec3 ThirdPersonAbstractClimbing::CalculatePositionOnLedge(const RaycastHit& desiredFrontHit) const {
  float s = 0.0f;
  if (m_System && m_System->m_Rigidbody) {
    const glm::vec3 v = m_System->m_Rigidbody->velocity();
    s = glm::length(glm::vec2(v.x, v.z));
  }
  const glm::vec3 p =
      desiredFrontHit.point + desiredFrontHit.normal * (characterOffset.z + s * engine::Time::fixedDeltaTime());
  return {p.x, transform().position().y, p.z};
}

glm::quat ThirdPersonAbstractClimbing::CalculateRotation() const {
  // The half turn makes the body face against the normal: (0, 0, -1) gives 180 + 180, which looks
  // along +z into the wall.
  const float yaw = std::atan2(frontHit.normal.x, frontHit.normal.z) * math::kRad2Deg + 180.0f;
  return math::AngleAxis(yaw, math::kUp);
}

void ThirdPersonAbstractClimbing::SetCharacterPositionOnLedge(bool setPosition, bool setRotation) {
  if (setPosition) transform().SetPosition(CalculatePositionOnLedge());
  if (setRotation) transform().SetRotation(CalculateRotation());
}

void ThirdPersonAbstractClimbing::UpdateCharPosition() {
  if (!m_UpdatePosition || !m_System) return;
  engine::Transform& t = transform();
  const float dt = engine::Time::fixedDeltaTime();
  // Target and speed are taken once, on the first step: 0.3 m in 0.1 s is 3 m/s, or 0.06 m per
  // step of 0.02 s.
  if (!m_IsPositionating) {
    desiredPosition = CalculatePositionOnLedge();
    desiredRot = CalculateRotation();
    timeCounter = 0.0f;
    // No smoothing time means arriving in this step, not a division by zero.
    const float time = m_PositioningSmoothnessTime > 0.0f ? m_PositioningSmoothnessTime : dt;
    positionStep = glm::distance(t.position(), desiredPosition) / time;
  }
  m_IsPositionating = true;
  m_PlacementHold.Hold(m_System);
  // The target shifts each step while the speed stays fixed, so arrival is not certain; the time
  // limit below ends the placement anyway.
  desiredPosition += m_System->DeltaPos;
  t.SetPosition(math::MoveTowards(t.position(), desiredPosition, positionStep * dt));
  t.SetRotation(math::Lerp(t.rotation(), desiredRot, 0.1f));
  timeCounter += dt;
  if (glm::distance(t.position(), desiredPosition) < 1e-4f || timeCounter > m_PositioningSmoothnessTime) {
    m_UpdatePosition = false;
    m_IsPositionating = false;
    // Gravity stays off here and comes back only when the ability exits.
    if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetKinematic(false);
    m_PlacementHold.Release();
  }
}

// frontHit and topHit must be set before the first fixed step, which reads them for the target.
// Clearing m_IsPositionating makes that step take a new one.
void ThirdPersonAbstractClimbing::OnEnterAbility() {
  if (m_System && m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetKinematic(true);
    m_System->m_Rigidbody->SetUseGravity(false);
  }
  m_UpdatePosition = true;
  m_IsPositionating = false;
  ThirdPersonAbility::OnEnterAbility();
}

void ThirdPersonAbstractClimbing::FixedUpdateAbility() { UpdateCharPosition(); }

void ThirdPersonAbstractClimbing::OnExitAbility() {
  if (m_System) {
    if (m_System->m_Capsule) m_System->m_Capsule->SetEnabled(true);
    if (m_System->m_Rigidbody) {
      m_System->m_Rigidbody->SetKinematic(false);
      m_System->m_Rigidbody->SetUseGravity(true);
    }
  }
  // A placement cut short must not leave the character system held.
  m_PlacementHold.Release();
  m_UpdatePosition = false;
  m_IsPositionating = false;
  ThirdPersonAbility::OnExitAbility();
}

bool ThirdPersonAbstractClimbing::Holdable(const engine::Collider* c) {
  return c && !c->destroyed() && c->enabled() && c->object().activeInHierarchy();
}

void ThirdPersonAbstractClimbing::RecordMove(MoveRecord& record) const {
  record.hold = frontHit.collider.get();
  record.holdPoint = frontHit.point;
  // Bit 0 says the placement was still running; ResumeAfterRewind reads it back.
  record.phase = m_UpdatePosition ? 1 : 0;
}

void ThirdPersonAbstractClimbing::ResumePlacement(float elapsed) {
  if (!m_System) return;
  const engine::Transform& t = transform();
  desiredPosition = CalculatePositionOnLedge();
  desiredRot = CalculateRotation();
  timeCounter = std::min(elapsed, m_PositioningSmoothnessTime);
  // At least one step remains, so the division holds even when the time is used up. With 0.06 of
  // 0.1 s gone, the remaining distance is covered in 0.04 s.
  const float left = std::max(m_PositioningSmoothnessTime - timeCounter, engine::Time::fixedDeltaTime());
  positionStep = glm::distance(t.position(), desiredPosition) / left;
  m_UpdatePosition = true;
  // Already set, this keeps UpdateCharPosition from taking a new target and restarting the clock.
  m_IsPositionating = true;
  m_PlacementHold.Hold(m_System);
  if (m_System->m_Rigidbody) m_System->m_Rigidbody->SetKinematic(true);
}

bool ThirdPersonAbstractClimbing::ResumeAfterRewind(const RewoundMove& move) {
  engine::Collider* obstacle = move.record.hold;
  // Refused before anything has been changed.
  if (!Holdable(obstacle) || !m_System) return false;
  ThirdPersonAbility::ResumeAfterRewind(move);
  // The root motion carries the body the rest of the way, as it did, over the obstacle it found.
  m_UpdatePosition = false;
  m_IsPositionating = false;
  if (m_System->m_Rigidbody) {
    m_System->m_Rigidbody->SetKinematic(false);
    m_System->m_Rigidbody->SetUseGravity(false);
  }
  // Still being placed before it: found again from here, the rest of the placement.
  const bool placing = (move.record.phase & 1) != 0;
  if (placing && HasFoundLedge(frontHit, true) && frontHit.collider.get() == obstacle) {
    ResumePlacement(move.timeInMove);
  } else {
    // The search above may have overwritten frontHit, even with another object, so it is rebuilt
    // from the record. The normal is not recorded and stays at its default.
    frontHit = engine::RaycastHit{};
    frontHit.collider = obstacle;
    frontHit.transform = &obstacle->transform();
    frontHit.point = move.record.holdPoint;
  }
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
