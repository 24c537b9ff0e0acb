/*
 * Aims and flies the climbing jumps: from the ground to a ledge or ladder, and from a hold
 * sideways, up or back. Preparation comes first: TryEnterAbility, StartClimbJump or StartHopUp
 * stores a velocity, a rotation, a flight time and a jump type. Aiming is a chain that gathers
 * colliders in reach, turns them into grab points, solves an arc to each and picks one.
 * OnEnterAbility then launches the body with the stored values, after which the code here only
 * turns it until it lands or the animation ends.
 */
#include "game/character/climbing/ClimbJump.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/AnimatorManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/LowerClimbAbility.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"
#include "game/character/input/InputManager.h"
#include "game/events/LayerMaskManager.h"
#include "game/events/Layers.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbJump);

namespace math = engine::math;
using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;
using engine::RaycastHit;

namespace {
constexpr glm::vec4 kArcColor{0.3f, 0.8f, 1.0f, 1.0f};
constexpr float kArcSeconds = 3.0f;

glm::vec3 Horizontal(glm::vec3 v) {
  v.y = 0.0f;
  return v;
}

bool IsSideHop(ClimbJumpType t) { return t == ClimbJumpType::Right || t == ClimbJumpType::Left; }
}  // namespace

ClimbJump::ClimbJump() {
  // The launch velocity moves the body, and root motion would add a second movement on top of the
  // solved arc.
  m_UseRootMotion = false;
  m_UseInputStateToEnter = InputEnterType::ButtonDown;
  InputButton = InputReference::Jump;
}

void ClimbJump::Describe(engine::Fields& f) {
  ThirdPersonAbility::Describe(f);
  f("NormalJumpParameters", NormalJumpParameters);
  f("HopRightParameters", HopRightParameters);
  f("HopLeftParameters", HopLeftParameters);
  f("HopUpParameters", HopUpParameters);
  f("JumpBackParameters", JumpBackParameters);
  f("m_JumpToHang", m_JumpToHang);
  f("jumpHangClipDuration", jumpHangClipDuration);
  f("m_JumpToLowerClimb", m_JumpToLowerClimb);
  f("jumpLowerClipDuration", jumpLowerClipDuration);
  f("m_UseLaunchMath", m_UseLaunchMath);
  f("m_ClimbablesLayers", m_ClimbablesLayers);
  f("m_MaxAngle", m_MaxAngle);
  f("debugTrajectory", debugTrajectory);
  f("m_Resolution", m_Resolution);
  f("OnExitEvent", OnExitEvent);
  if (f.reading()) {
    f.Require(jumpHangClipDuration > 0 || jumpHangClipDuration == -1.0f, "jumpHangClipDuration",
              "must be above 0, or -1 for unknown");
    f.Require(jumpLowerClipDuration > 0 || jumpLowerClipDuration == -1.0f, "jumpLowerClipDuration",
              "must be above 0, or -1 for unknown");
    f.Require(m_MaxAngle >= 0 && m_MaxAngle <= 180, "m_MaxAngle", "must be between 0 and 180 degrees");
    // DrawPath divides by this number, so it must be at least 1.
    f.Require(m_Resolution >= 1 && m_Resolution <= 1000, "m_Resolution", "must be 1 to 1000");
  }
}

void ClimbJump::OnStart() {
  // Durations are looked up by state name, so if two sets share a state the one written last wins.
  // NormalJumpParameters has no entry because jumps from the ground play m_JumpToHang or
  // m_JumpToLowerClimb.
  statesDuration.clear();
  statesDuration[m_JumpToHang] = jumpHangClipDuration;
  statesDuration[m_JumpToLowerClimb] = jumpLowerClipDuration;
  for (const JumpParameters* p : {&JumpBackParameters, &HopRightParameters, &HopLeftParameters, &HopUpParameters})
    statesDuration[p->m_AnimationState] = p->clipDuration;
}

float ClimbJump::m_Gravity() const { return Physics::gravity().y; }

float ClimbJump::MaxHorizontalDistance() const {
  const float g = m_Gravity();
  // Without downward gravity a jump has no landing point. The 0 makes ReachRadius 0 too, and
  // FoundLedgeToGrab then refuses to search.
  if (g >= 0.0f) return 0.0f;
  // The flat-ground range of the launch (s, v): u² sin 2θ / g, which is 2 s v / |g|.
  return std::fabs(2.0f * NormalJumpParameters.HorizontalSpeed * VerticalSpeed() / g);
}

// A generous bound for the overlap query only; CalculateLaunchData turns down the targets that no
// permitted arc reaches.
float ClimbJump::ReachRadius() const { return 3.0f * MaxHorizontalDistance(); }

// The stick's vector comes back with whatever length it has, so a caller that needs a unit
// direction must normalise it.
glm::vec3 ClimbJump::MoveDirection() const {
  const glm::vec3 move = m_InputManager ? m_InputManager->IntendedRelativeInput() : glm::vec3(0.0f);
  if (math::Approximately(glm::length(move), 0.0f)) return transform().forward();
  return move;
}

// ---- the prediction ----

LaunchData ClimbJump::CalculateLaunchData(const glm::vec3& startPoint, const glm::vec3& targetPoint,
                                          const JumpParameters& parameter, float g) {
  // Compares two arcs: the highest one allowed and the lowest one that still gets up to the
  // target. The low arc is quicker and is preferred, but needs more horizontal speed. The high arc
  // has the longest flight, so if even that is too fast for HorizontalSpeed there is no solution.
  const float minH = parameter.m_MinJumpHeight, maxH = parameter.m_MaxJumpHeight;
  const glm::vec3 delta = targetPoint - startPoint;
  const glm::vec3 H = Horizontal(delta);
  const float dy = delta.y;
  const LaunchData none(glm::vec3(0.0f), targetPoint, -1.0f, false);
  if (dy > maxH || g >= 0.0f) return none;
  // The low arc's apex is the target's height, but not under minH: with limits of 0.5 and 1.8, a
  // target 1 m up gives an apex of 1, and one 1 m below the start gives 0.5.
  const float h = math::Clamp(dy, minH, maxH);
  // Time up to the apex plus time down to the target. With g = -10, maxH = 1.8 and dy = 1 that is
  // 0.6 + 0.4 = 1 s, while the low arc with its apex at 1 takes 0.45 s.
  const float tMax = std::sqrt(-2.0f * maxH / g) + std::sqrt(std::fmax(0.0f, 2.0f * (dy - maxH) / g));
  const float tLow = std::sqrt(-2.0f * h / g) + std::sqrt(std::fmax(0.0f, 2.0f * (dy - h) / g));
  // A flight of no time has no velocity to give: no arc reaches the target.
  if (!(tMax > 0.0f)) return none;
  const glm::vec3 vMax = H / tMax;
  if (glm::length(vMax) > parameter.HorizontalSpeed) return none;
  // Continuing those numbers with a limit of 7 m/s: a target 3 m away needs 6.7 m/s on the low arc
  // and takes it, but one 4 m away would need 8.9 and takes the high arc at 4 m/s.
  const bool low = tLow > 0.0f && tLow < tMax && glm::length(H / tLow) <= parameter.HorizontalSpeed;
  const float apex = low ? h : maxH;
  const float time = low ? tLow : tMax;
  const glm::vec3 horizontal = low ? H / tLow : vMax;
  // The speed that just reaches the apex, 6 m/s for 1.8 m at g = -10. Sign(g) is negative here, so
  // the leading minus makes the result point up.
  const float vertical = -std::sqrt(-2.0f * g * apex) * math::Sign(g);
  return LaunchData(horizontal + math::kUp * vertical, targetPoint, time, true);
}

LaunchData ClimbJump::CalculateLaunchData(const glm::vec3& startPoint, const glm::vec3& targetPoint,
                                          const JumpParameters& parameter) const {
  return CalculateLaunchData(startPoint, targetPoint, parameter, m_Gravity());
}

LaunchData ClimbJump::ChooseBestLaunchData(const glm::vec3& launchOrigin, const std::vector<LaunchData>& allData,
                                           const glm::vec3& targetDirection) {
  // The list must not be empty, since its first entry is read at once; GetLaunchData checks that
  // before calling.
  size_t best = 0;
  for (size_t i = 1; i < allData.size(); ++i)
    if (allData[i].target.y > allData[best].target.y) best = i;
  const float highest = allData[best].target.y;
  const glm::vec3 d = math::Normalized(Horizontal(targetDirection));
  auto facing = [&](const LaunchData& l) { return glm::dot(math::Normalized(Horizontal(l.target - launchOrigin)), d); };
  float bestDot = facing(allData[best]);
  size_t chosen = best;
  for (size_t i = 0; i < allData.size(); ++i) {
    // Height decides first and direction only between near equals. With targets at 3.0, 2.9 and
    // 2.7 m, the one at 2.9 can win by lying closer to the wanted direction, but the one at 2.7
    // cannot. The gap is measured from the highest target, not from the current choice, so small
    // steps cannot add up.
    if (i == best || highest - allData[i].target.y >= 0.2f) continue;
    const float dot = facing(allData[i]);
    if (dot > bestDot) {
      bestDot = dot;
      chosen = i;
    }
  }
  return allData[chosen];
}

bool ClimbJump::FoundLedgeToGrab(std::vector<Collider*>& ledges, const glm::vec3& direction, float LinecastStartPoint,
                                 int32_t climbableMask, Collider* ignoreCollider) {
  ledges.clear();
  const float R = ReachRadius();
  if (!(R > 0.0f)) return false;
  // The axis is set R ahead, so the capsule's near side passes through the character and the
  // search covers what lies in front: with R = 6, from 0 to 12 m away.
  const glm::vec3 a = transform().position() + math::kUp * LinecastStartPoint + math::Normalized(direction) * R;
  ledges = Physics::OverlapCapsule(a, a - glm::vec3(0, 3, 0), R, climbableMask, QueryTriggers::Collide);
  // The ground stood on may itself be climbable, and would otherwise be offered as a target to
  // jump to.
  const Collider* ground = m_System && m_System->IsGrounded ? m_System->m_GroundHit.collider.get() : nullptr;
  std::erase_if(ledges, [&](Collider* c) {
    if (c == ground || c == ignoreCollider) return true;
    auto* mesh = dynamic_cast<engine::MeshCollider*>(c);
    return mesh && !mesh->convex();  // closest points need convex shapes
  });
  return !ledges.empty();
}

bool ClimbJump::IsPointFreeToGrab(const glm::vec3& point, const glm::vec3& launchOrigin, const Collider* coll) const {
  RaycastHit hit;
  const glm::vec3 toPoint = point - launchOrigin;
  // The ray stops 5 cm short so that the surface the point lies on does not count as an obstacle.
  const float length = glm::length(toPoint) - 0.05f;
  if (length > 0.0f &&
      Physics::Raycast(launchOrigin, toPoint, hit, length, Physics::kAllLayers, QueryTriggers::Ignore) &&
      hit.collider.get() != coll)
    return false;
  // Tests whether a body could rise to the point's height straight above the launch origin. If it
  // could, the point is accepted here; if something overhangs that column, the tests below decide.
  const glm::vec3 a(launchOrigin.x, point.y, launchOrigin.z);
  if (Physics::CheckCapsule(a, a - glm::vec3(0, 1, 0), 0.3f, LayerMaskManager::IgnoreOnlyPlayer,
                            QueryTriggers::Ignore)) {
    // On a jump back the body still faces the wall it is leaving, so the spot in front of the
    // target, reckoned from forward, would be on the wrong side.
    if (m_JumpType == ClimbJumpType::Back) return true;
    // Hanging there: the point is free when the body has room in front of it.
    const glm::vec3 b = point - transform().forward();
    return !Physics::CheckCapsule(b, b - glm::vec3(0, 1, 0), 0.3f, LayerMaskManager::IgnoreOnlyPlayer,
                                  QueryTriggers::Ignore);
  }
  return true;
}

std::vector<glm::vec3> ClimbJump::GetTargetPoints(const std::vector<Collider*>& ledges, const glm::vec3& origin,
                                                  const glm::vec3& targetDirection, const glm::vec3& offset) {
  // A ledge can give up to three points: the nearest one on its top edge and one from each of two
  // sphere casts. A ladder gives at most one. Points that nearly coincide do no harm, because each
  // is solved separately and only one is chosen in the end.
  std::vector<glm::vec3> points;
  const glm::vec3 d = math::Normalized(targetDirection);
  const float capsuleHeight = CapsuleHeight();
  for (Collider* c : ledges) {
    glm::vec3 lo, hi;
    c->GetBounds(lo, hi);
    const float top = hi.y;
    if (c->object().layer() == Layers::Ladder) {
      // A ladder: its centre plane, at the height of the character's middle.
      const engine::Transform& lt = c->transform();
      glm::vec3 local = lt.InverseTransformPoint(c->ClosestPoint(origin));
      local.x = 0.0f;
      glm::vec3 p = lt.TransformPoint(local);
      // Keeps the grab at least a body's height above the ladder's foot. For a ladder from 0 to 4
      // m, a capsule of 1.8 and a character standing at 0, the middle at 0.9 is raised to 1.8. The
      // offset comes after the clamp and can lift the target past the ladder's top.
      p.y = math::Clamp(transform().position().y + capsuleHeight / 2.0f, lo.y + capsuleHeight, top);
      p.y += offset.y;
      if (IsPointFreeToGrab(p, origin, c)) points.push_back(p);
      continue;
    }
    // Measuring from the launch origin lifted to the top of the bounds draws the closest point up
    // to the ledge's upper edge; from hand height it could lie anywhere down the face.
    const glm::vec3 o(origin.x, top, origin.z);
    glm::vec3 p = c->ClosestPoint(o);
    if (IsPointFreeToGrab(p, origin, c)) {
      if (glm::length(Horizontal(p - origin)) < 0.45f && IsSideHop(m_JumpType)) {
        // Right beside the hands: a side hop aims a little further along.
        p += d * 0.5f;
        // The shifted point counts only while it is still inside the ledge's bounds, with 1 mm of
        // slack for rounding. Near the end of a ledge it would otherwise aim the hop past the
        // edge.
        const float e = 1e-3f;
        if (glm::all(glm::greaterThanEqual(p, lo - e)) && glm::all(glm::lessThanEqual(p, hi + e)))
          points.push_back(p + offset);
      } else {
        points.push_back(p + offset);
      }
    }
    // One cast follows the wanted direction and the other goes halfway between it and the nearest
    // point, so a ledge lying off to one side still gets a point toward where the player is
    // heading.
    for (const glm::vec3& dir : {d, math::Normalized(math::Lerp(d, math::Normalized(p - o), 0.5f))}) {
      RaycastHit hit;
      // The ledge must be the first climbable the sphere meets, so one hidden behind another gets
      // no point this way. The cast needs no length limit because the arc solver rejects what is
      // too far.
      if (Physics::SphereCast(o, 0.5f, dir, hit, Physics::kInfinity, m_ClimbablesLayers, QueryTriggers::Collide) &&
          hit.collider.get() == c && IsPointFreeToGrab(hit.point, origin, c))
        points.push_back(hit.point + offset);
    }
  }
  return points;
}

LaunchData ClimbJump::GetLaunchData(const glm::vec3& launchOriginPoint, float LinecastStartPoint,
                                    const JumpParameters& parameter, const glm::vec3& moveDirection, float maxAngle,
                                    const glm::vec3& offset, int32_t climbableMask, Collider* ignoreCollider) {
  std::vector<Collider*> ledges;
  if (!FoundLedgeToGrab(ledges, moveDirection, LinecastStartPoint, climbableMask, ignoreCollider)) return {};
  const glm::vec3 d = Horizontal(moveDirection);
  std::vector<LaunchData> all;
  for (const glm::vec3& point : GetTargetPoints(ledges, launchOriginPoint, moveDirection, offset)) {
    const glm::vec3 h = Horizontal(point - launchOriginPoint);
    // Both directions are flattened first, so a ledge high overhead is judged by its bearing and
    // not by its height.
    if (!(math::Angle(h, d) < maxAngle)) continue;
    LaunchData data = CalculateLaunchData(launchOriginPoint, point, parameter);
    if (data.foundSolution) all.push_back(data);
  }
  if (all.empty()) return {};
  LaunchData best = ChooseBestLaunchData(launchOriginPoint, all, moveDirection);
  if (debugTrajectory) DrawPath(best, launchOriginPoint);
  return best;
}

bool ClimbJump::IsLaunchDataOnlyWay(const LaunchData& data, const glm::vec3& direction) const {
  // Asks whether the climbing jump is needed. The arc in data starts at the hands; here the same
  // target is tried from the character's position with the normal jump. With a normal maximum of
  // 1.6 m and hands 1.5 m up, a target at 2.5 m is 1 m from the hands but out of reach from the
  // feet, so the answer is yes. Without this test a jump onto a low box would turn into a hang.
  if (!data.foundSolution) return false;
  if (!CalculateLaunchData(transform().position(), data.target, NormalJumpParameters).foundSolution) return true;
  // The test capsule has twice the body's radius. Its lowest point is 0.1 R above the target, so
  // the landing surface does not count as a blockage, and its upper end is at the body's full
  // height, shifted R along the jump.
  const float R = CapsuleRadius();
  const float height = CapsuleHeight();
  // No room to land there standing. The character's own body is not in the way.
  return Physics::CheckCapsule(data.target + math::kUp * (2.1f * R),
                               data.target + math::kUp * (height - 2.0f * R) + math::Normalized(direction) * R,
                               2.0f * R, LayerMaskManager::IgnoreOnlyPlayer, QueryTriggers::Ignore);
}

LaunchData ClimbJump::GetLaunchHopUp(const glm::vec3& topHitPoint, const glm::vec3& GrabPosition) const {
  const float M = HopUpParameters.m_MaxJumpHeight;
  const float g = m_Gravity();
  // The box starts M + 0.3 above the held top and sweeps down by M. With its half size of 0.25,
  // its lower face stops 5 cm above that top, so the sweep does not run into a level ledge being
  // held.
  const glm::vec3 s = topHitPoint + math::kUp * (M + 0.3f);
  std::vector<RaycastHit> hits;
  Physics::BoxCastAll(hits, s, glm::vec3(0.25f), math::kDown, glm::quat(1, 0, 0, 0), M, m_ClimbablesLayers,
                      QueryTriggers::Collide);
  glm::vec3 target = s;
  for (const RaycastHit& hit : hits) {
    // A zero point marks a hit without a usable contact, and it could win the search for the
    // lowest target below.
    if (hit.point == glm::vec3(0.0f) || !hit.transform) continue;
    // An object whose own height is within 10 cm of the grab is taken for the ledge already held.
    if (std::fabs(hit.transform->position().y - GrabPosition.y) <= 0.1f) continue;
    // The lowest ledge left is the next one up. If there is none, the target stays at the sweep's
    // start and the hop is made towards it, with its height limited below.
    if (hit.point.y < target.y) target = hit.point;
  }
  if (g >= 0.0f) return {};
  // The target is the top of the rise, so the flight time covers the way up only. With g = -10, a
  // target 0.9 m above the grab gives 4.2 m/s and 0.42 s.
  const float h = math::Clamp(target.y - GrabPosition.y, 0.2f * M, M + 0.5f);
  return LaunchData(math::kUp * std::sqrt(-2.0f * g * h), target, std::sqrt(-2.0f * h / g), true);
}

// An untargeted launch whose time is that of going up and coming back to the starting height: 5
// m/s at g = -10 gives 1 s. The target is only a filler, and foundSolution is false to say so.
LaunchData ClimbJump::GetLaunchFromParameters(const JumpParameters& p, const glm::vec3& horizontalDir) {
  const float v = p.VerticalSpeed();
  const float g = Physics::gravity().y;
  const float flight = g < 0.0f ? -2.0f * v / g : 0.0f;
  return LaunchData(horizontalDir * p.HorizontalSpeed + math::kUp * v, glm::vec3(0.0f), flight, false);
}

void ClimbJump::DrawPath(const LaunchData& data, const glm::vec3& grabPosition) const {
  if (!data.foundSolution || !engine::DebugLines::enabled()) return;
  const float g = m_Gravity();
  // Uses the same constant gravity as the solver, so the drawn line is the predicted arc and not
  // the path the body really takes.
  auto at = [&](float t) { return grabPosition + data.initialVelocity * t + math::kUp * (g * t * t / 2.0f); };
  for (int i = 0; i < m_Resolution; ++i) {
    const float t0 = static_cast<float>(i) / m_Resolution * data.timeToTarget;
    const float t1 = static_cast<float>(i + 1) / m_Resolution * data.timeToTarget;
    engine::DebugLines::Add(at(t0), at(t1), kArcColor, kArcSeconds);
  }
  engine::DebugLines::AddSphere(data.target, 0.08f, kArcColor, kArcSeconds);
}

// ---- the jump ----

void ClimbJump::SetLaunchParameters(const LaunchData& data, ClimbJumpType targetJumpType) {
  // Nothing moves yet: these values wait for OnEnterAbility, and a later call before then replaces
  // them.
  m_CharacterDesiredVelocity = data.initialVelocity;
  const glm::vec3 h = Horizontal(data.initialVelocity);
  // A hop straight up has no horizontal heading to turn to, so the character keeps its rotation.
  if (targetJumpType == ClimbJumpType::Up || glm::length(h) < 1e-4f)
    m_CharacterDesiredRotation = transform().rotation();
  else
    m_CharacterDesiredRotation = GetRotationFromDirection(glm::normalize(h));
  m_JumpType = targetJumpType;
  m_JumpTimeToTarget = data.timeToTarget;
}

bool ClimbJump::TryEnterAbility() {
  if (!m_UseLaunchMath || !m_System) return false;
  // Being up to 5 cm above the ground counts as standing on it, so a small bump does not swallow
  // the press.
  if (!m_System->IsGrounded && !(m_System->GroundCheckDistance < 0.05f)) return false;
  const glm::vec3 move = m_InputManager ? m_InputManager->IntendedRelativeInput() : glm::vec3(0.0f);
  // Without stick input there is no direction to aim in, so the press is left to other abilities.
  if (math::Approximately(glm::length(move), 0.0f)) return false;
  const glm::vec3 d = glm::normalize(move);
  // The prediction's tests read the jump type: this is a jump from the ground. A refusal leaves
  // the type of the last jump as it was.
  const ClimbJumpType previous = m_JumpType;
  m_JumpType = ClimbJumpType::FromGroundToHang;
  for (ThirdPersonAbility* a : m_System->CharacterAbilities()) {
    auto* climbing = dynamic_cast<ThirdPersonAbstractClimbing*>(a);
    if (!climbing || !climbing->UseLaunchMath()) continue;
    // Each climbing ability is tried with its own grab point and mask, and the first one with a
    // needed jump wins, so the order of CharacterAbilities sets the priority.
    LaunchData data = GetLaunchData(climbing->GrabPosition(), climbing->LinecastStartPoint(), NormalJumpParameters, d,
                                    m_MaxAngle, glm::vec3(0.0f), climbing->ClimbingMask(), nullptr);
    if (IsLaunchDataOnlyWay(data, d)) {
      SetLaunchParameters(data, dynamic_cast<const LowerClimbAbility*>(climbing) ? ClimbJumpType::FromGroundToLower
                                                                                 : ClimbJumpType::FromGroundToHang);
      return true;
    }
  }
  // A ladder ahead: its grab point is at the hands, the target a metre above the middle of the body.
  for (ThirdPersonAbility* a : m_System->CharacterAbilities()) {
    auto* ladder = dynamic_cast<LadderAbility*>(a);
    if (!ladder || !ladder->CalculateLaunchParameters()) continue;
    const float height = CapsuleHeight();
    LaunchData data = GetLaunchData(ladder->GrabPosition(), height, NormalJumpParameters, d, m_MaxAngle,
                                    glm::vec3(0.0f, 1.0f, 0.0f), ladder->LadderMask(), nullptr);
    if (IsLaunchDataOnlyWay(data, d)) {
      SetLaunchParameters(data, ClimbJumpType::FromGroundToHang);
      return true;
    }
    // Only the first ladder ability that can supply launch parameters is tried.
    break;
  }
  m_JumpType = previous;
  return false;
}

float ClimbJump::StartClimbJump(ClimbJumpType jumpType, const glm::vec3& directionVector, const glm::vec3& GrabPosition,
                                float LinecastStartHeight, bool abilityUseMath, Collider* ignoreCollider) {
  // The type must be set before aiming: LaunchCharacter picks its parameter set by it, and
  // GetTargetPoints and IsPointFreeToGrab test it.
  m_JumpType = jumpType;
  if (m_UseLaunchMath && abilityUseMath) {
    LaunchCharacter(directionVector, GrabPosition, LinecastStartHeight, ignoreCollider);
  } else {
    const JumpParameters none;
    const JumpParameters& p = jumpType == ClimbJumpType::Back    ? JumpBackParameters
                              : jumpType == ClimbJumpType::Left  ? HopLeftParameters
                              : jumpType == ClimbJumpType::Right ? HopRightParameters
                                                                 : none;
    SetLaunchParameters(GetLaunchFromParameters(p, directionVector), jumpType);
    // SetLaunchParameters has just turned the wanted rotation along the velocity. That suits a
    // jump back, but a side hop must go on facing the wall. This has to come before m_DotResult is
    // worked out from the rotation.
    if (jumpType != ClimbJumpType::Back) m_CharacterDesiredRotation = transform().rotation();
  }
  m_ForceEnterAbility = true;
  // Both rotations are unit quaternions; q and -q are the same turn.
  m_DotResult = std::fabs(glm::dot(transform().rotation(), m_CharacterDesiredRotation));
  return m_JumpTimeToTarget;
}

void ClimbJump::LaunchCharacter(const glm::vec3& direction, const glm::vec3& GrabPosition, float LinecastStart,
                                Collider* ignoreCollider) {
  const JumpParameters none;
  const JumpParameters* p = &none;
  glm::vec3 offset(0.0f);
  const float R = CapsuleRadius();
  switch (m_JumpType) {
    case ClimbJumpType::Up: p = &HopUpParameters; break;
    // Shifts the target points one capsule radius further along the hop, to the right here and to
    // the left below.
    case ClimbJumpType::Right: p = &HopRightParameters, offset = transform().right() * R; break;
    case ClimbJumpType::Left: p = &HopLeftParameters, offset = -transform().right() * R; break;
    case ClimbJumpType::Back: p = &JumpBackParameters; break;
    default: break;
  }
  // Without a target the move still leaves at its set's speed, and flies for its own time.
  const LaunchData fallback = GetLaunchFromParameters(*p, direction);
  m_CharacterDesiredRotation = glm::length(Horizontal(direction)) > 1e-4f
                                   ? GetRotationFromDirection(glm::normalize(Horizontal(direction)))
                                   : transform().rotation();
  m_CharacterDesiredVelocity = fallback.initialVelocity;
  m_JumpTimeToTarget = fallback.timeToTarget;

  const LaunchData data =
      GetLaunchData(GrabPosition, LinecastStart, *p, direction, m_MaxAngle, offset, m_ClimbablesLayers, ignoreCollider);
  // The untargeted launch stored above is already complete, so leaving here still gives a valid
  // jump. It is kept as well when an ordinary jump would reach the target.
  if (!IsLaunchDataOnlyWay(data, direction)) return;
  const ClimbJumpType type = m_JumpType;
  SetLaunchParameters(data, type);
  if (IsSideHop(type)) {
    // Looks at the wall around the target from a metre in front of it. A normal within 60 degrees
    // of facing the character (a dot product above 0.5) means the wall runs on, so the body keeps
    // its rotation; round a corner the test fails and the body turns along the jump.
    const glm::vec3 f = transform().forward();
    RaycastHit hit;
    if (Physics::SphereCast(data.target - f, 0.1f, f, hit, 3.0f, m_ClimbablesLayers, QueryTriggers::Collide) &&
        glm::dot(-hit.normal, f) > 0.5f)
      m_CharacterDesiredRotation = transform().rotation();  // along the same wall: no turn
  }
}

float ClimbJump::StartHopUp(const glm::vec3& GrabPosition, const glm::vec3& topHitPoint, bool abilityUseMath) {
  // The two sources time the hop differently: the aimed one gives the time up to the target, the
  // other the time up and back down. The caller gets whichever applies.
  const LaunchData data = m_UseLaunchMath && abilityUseMath ? GetLaunchHopUp(topHitPoint, GrabPosition)
                                                            : GetLaunchFromParameters(HopUpParameters, glm::vec3(0.0f));
  SetLaunchParameters(data, ClimbJumpType::Up);
  m_ForceEnterAbility = true;
  m_DotResult = 1.0f;
  return m_JumpTimeToTarget;
}

std::string ClimbJump::GetEnterState() {
  switch (m_JumpType) {
    case ClimbJumpType::Up: return HopUpParameters.m_AnimationState;
    // The dot product of two unit quaternions is the cosine of half the turn between them, so
    // above 0.9 means a turn of less than about 52 degrees. Such a jump plays the side hop, and a
    // sharper turn plays the jump to hang.
    case ClimbJumpType::Right: return m_DotResult > 0.9f ? HopRightParameters.m_AnimationState : m_JumpToHang;
    case ClimbJumpType::Left: return m_DotResult > 0.9f ? HopLeftParameters.m_AnimationState : m_JumpToHang;
    case ClimbJumpType::Back: return JumpBackParameters.m_AnimationState;
    case ClimbJumpType::FromGroundToLower: return m_JumpToLowerClimb;
    default: return m_JumpToHang;
  }
}

void ClimbJump::OnEnterAbility() {
  ThirdPersonAbility::OnEnterAbility();
  if (m_System) {
    if (m_System->m_Rigidbody) {
      // A kinematic body ignores both velocity and gravity, so it has to be released before Launch
      // or the arc would not happen.
      m_System->m_Rigidbody->SetKinematic(false);
      m_System->m_Rigidbody->SetUseGravity(true);
    }
    m_System->Launch(m_CharacterDesiredVelocity);
  }
  // The request is used up here; left set, it would ask for the same launch again.
  m_ForceEnterAbility = false;
  // The air animation spans the flight. An unknown clip length (-1) or a flight of no time
  // leaves it at its own speed.
  float multiplier = 1.0f;
  // A clip of 0.9 s on a flight of 0.6 s gives a multiplier of 1.5, so the clip ends as the body
  // arrives.
  const auto it = statesDuration.find(m_CurrentStatePlaying);
  if (it != statesDuration.end() && it->second > 0.0f && m_JumpTimeToTarget > 0.0f)
    multiplier = it->second / m_JumpTimeToTarget;
  if (m_AnimatorManager)
    m_AnimatorManager->SetFloatParameter(m_AnimatorManager->m_AnimationMultiplierParameter, multiplier);
  // Lets a jump that meets no ground end too, once its animation has played out.
  m_FinishOnAnimationEnd = true;
}

void ClimbJump::FixedUpdateAbility() {
  // Closes a fifth of the remaining turn in each physics step, which leaves about a tenth of it
  // after 10 steps. The turn is quick at first and then settles without a jerk.
  transform().SetRotation(math::Lerp(transform().rotation(), m_CharacterDesiredRotation, 0.2f));
}

bool ClimbJump::TryExitAbility() { return m_System && m_System->IsGrounded; }

void ClimbJump::OnExitAbility() {
  ThirdPersonAbility::OnExitAbility();
  // Puts the shared speed parameter back, or later states that use it would play at this jump's
  // pace.
  if (m_AnimatorManager) m_AnimatorManager->SetFloatParameter(m_AnimatorManager->m_AnimationMultiplierParameter, 1.0f);
  OnExitEvent.Invoke();
}

void ClimbJump::RecordMove(MoveRecord& record) const {
  // The low three bits hold the jump type and bit 3 tells whether the turn is small, so type 2
  // with a small turn is stored as 10. Types must stay below 8 to fit.
  record.phase = static_cast<uint8_t>((static_cast<int>(m_JumpType) & 7) | (m_DotResult > 0.9f ? 8 : 0));
  // Whole milliseconds: 0.65 s is stored as 650. The clamp keeps a long flight within 16 bits, at
  // 32.767 s at most.
  record.memo[0] = static_cast<int16_t>(std::lround(std::clamp(m_JumpTimeToTarget * 1000.0f, 0.0f, 32767.0f)));
  const glm::vec3 f = m_CharacterDesiredRotation * math::kForward;
  // Only the yaw is kept, in tenths of a degree: facing right along +x is 900. The range of plus
  // or minus 1800 fits easily in 16 bits.
  record.memo[1] = static_cast<int16_t>(std::lround(std::atan2(f.x, f.z) * math::kRad2Deg * 10.0f));
}

// A launch requested but not yet entered belongs to the time being undone, and would otherwise
// fire after the rewind with outdated values.
void ClimbJump::ForgetForRewind() { m_ForceEnterAbility = false; }

bool ClimbJump::ResumeAfterRewind(const RewoundMove& move) {
  ThirdPersonAbility::ResumeAfterRewind(move);
  m_JumpType = static_cast<ClimbJumpType>(move.record.phase & 7);
  // GetEnterState and RecordMove only ask which side of 0.9 this lies on, so 1 and 0 restore as
  // much as they need.
  m_DotResult = (move.record.phase & 8) != 0 ? 1.0f : 0.0f;
  m_JumpTimeToTarget = move.record.memo[0] / 1000.0f;
  // Rebuilds an upright rotation from the stored yaw for FixedUpdateAbility to go on turning
  // toward.
  m_CharacterDesiredRotation = math::AngleAxis(move.record.memo[1] / 10.0f, math::kUp);
  m_ForceEnterAbility = false;
  // Set again here because the move resumes without going through OnEnterAbility; the launch is
  // not repeated either.
  m_FinishOnAnimationEnd = true;
  return true;
}

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
