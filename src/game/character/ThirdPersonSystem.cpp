#include "game/character/ThirdPersonSystem.h"

#include <vector>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/AnimatorManager.h"
#include "game/character/CharacterReviver.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/input/InputManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeRewindController.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::ThirdPersonSystem);

namespace math = engine::math;
using engine::Physics;
using engine::QueryTriggers;

namespace {
// The carry skips moving the character when the ground did not move: setting the transform
// would teleport the body for nothing.
constexpr float kStill = 1e-7f;
// How much narrower than the capsule the ground check's sphere and the free-path test's capsule
// are (metres): what the capsule rests against beside it is neither ground nor in its way.
constexpr float kGroundSkin = 0.02f;
// How far behind the capsule the free-path sweep starts (metres).
constexpr float kFreePathBackOff = 0.1f;
// The most a normal may point up or down for a surface the headroom probe meets side-on (a wall).
constexpr float kSideOn = 0.2f;
// Cosine of the most a standing surface's normal turns in a step (2 degrees).
constexpr float kSteadyNormal = 0.99939f;
}  // namespace

void ThirdPersonSystem::Describe(engine::Fields& f) {
  TimeRewindable::Describe(f);
  f("m_GroundMask", m_GroundMask);
  f("m_GroundCheckDistance", m_GroundCheckDistance);
  f("m_MaxAngleSlope", m_MaxAngleSlope);
  f("m_GravityAcceleration", m_GravityAcceleration);
  f("OnAnyAbilityEnters", OnAnyAbilityEnters);
  f("OnAnyAbilityExits", OnAnyAbilityExits);
  f("OnGrounded", OnGrounded);
  f("m_StationaryTurnSpeed", m_StationaryTurnSpeed);
  f("m_MovingTurnSpeed", m_MovingTurnSpeed);
  f("m_MovementAxis", m_MovementAxis);
  if (f.reading()) {
    f.Require(m_GroundCheckDistance > 0.05f, "m_GroundCheckDistance",
              "must be above 0.05 m (at or below it the ground check is off)");
    f.Require(m_MaxAngleSlope > 0 && m_MaxAngleSlope <= 90, "m_MaxAngleSlope",
              "must be above 0 and at most 90 degrees");
    f.Require(std::isfinite(m_GravityAcceleration), "m_GravityAcceleration", "must be a finite number");
  }
  f.Method("ExecuteAnimationEvent", [this](const engine::MethodArg& a) { ExecuteAnimationEvent(a.String()); });
  f.Method("ChangeCapsuleRadius", [this](const engine::MethodArg& a) { ChangeCapsuleRadius(a.Float()); });
  f.Method("SetCapsuleDirection", [this](const engine::MethodArg& a) { SetCapsuleDirection(a.Int()); });
  f.Method("TryZoom", [this](const engine::MethodArg&) { TryZoom(); });
}

void ThirdPersonSystem::OnCreate() {
  Globals::s_CharacterTransform = &transform();
  m_CurrentRewindState = ERewindState::ALIVE;

  m_Rigidbody = GetComponent<engine::Rigidbody>();
  m_Animator = GetComponent<engine::Animator>();
  m_Capsule = GetComponent<engine::CapsuleCollider>();
  m_InputManager = GetComponent<InputManager>();
  m_AnimatorManager = GetComponent<AnimatorManager>();
  // The character cannot work without these; say so once instead of failing later.
  auto require = [this](const void* part, const char* what) {
    if (!part) engine::Log::Error("ThirdPersonSystem on \"" + object().name() + "\": the object has no " + what);
  };
  require(m_Rigidbody, "Rigidbody");
  require(m_Animator, "Animator");
  require(m_Capsule, "CapsuleCollider");
  require(m_InputManager, "InputManager");
  require(m_AnimatorManager, "AnimatorManager");

  if (m_Capsule) {
    _capsuleOriginCenter = m_Capsule->center();
    _capsuleOriginHeight = m_Capsule->height();
    _capsuleOriginRadius = m_Capsule->radius();
    capsuleOriginalMaterial = m_Capsule->material();
  }
  IsSequencePlaying = false;
  SetGroundCheck(true);
  SetGravity();

  // The list is complete before any ability initialises, so abilities may look up their siblings.
  m_Abilities.clear();
  for (auto& c : object().components())
    if (auto* a = dynamic_cast<ThirdPersonAbility*>(c.get()); a && !c->destroyed()) m_Abilities.push_back(a);
  for (ThirdPersonAbility* a : m_Abilities) a->Initialize(this, m_AnimatorManager, m_InputManager);
}

void ThirdPersonSystem::OnStart() {
  // Replaces the rewindable base's start step: the character keeps no cached body or parent.
  m_LevelStartPosition = transform().position();
  m_LevelStartRotation = transform().rotation();
  GlobalEvents::AddEvent(EventsRegister::ON_RESTART_LEVEL,
                         Bound(this, [](ThirdPersonSystem& s, engine::SceneObject*, const EventParam&) {
                           s.ReviveCharacter();
                           s.transform().SetPositionAndRotation(s.m_LevelStartPosition, s.m_LevelStartRotation);
                           s.m_LastStandingHeight = kNoStandingHeight;
                           s.m_LastGroundedTime = kNeverGrounded;
                           s.m_StoodLastStep = false;
                           s.m_InheritedVelocity = glm::vec3(0.0f);
                         }));
}

double ThirdPersonSystem::TimeSinceGrounded() const { return engine::Time::fixedTime() - m_LastGroundedTime; }

float ThirdPersonSystem::LowestGroundedSpeed() const {
  // No faster down than the gap under the feet closes in one step: the physics only sees the
  // floor once the feet are in it, and would push them out again over the next steps (a sink
  // on every landing).
  const float gap = m_GroundClearance + DeltaPos.y;
  return std::max(-50.0f, -std::max(0.0f, gap) / engine::Time::deltaTime());
}

bool ThirdPersonSystem::PlayedBack() const { return mController && Globals::s_Rewinding; }

void ThirdPersonSystem::SetGravity() {
  glm::vec3 g = Physics::gravity();
  Physics::SetGravity({g.x, -m_GravityAcceleration, g.z});
}

void ThirdPersonSystem::OnPhysicsStep() {
  m_SteepContacts.swap(m_SteepContactsCollecting);
  m_SteepContactsCollecting.clear();
  if (PlayedBack()) return;
  CheckGround();
  SetGravity();
  if (IsGrounded) {
    m_LastGroundedTime = engine::Time::fixedTime();
    // Only a surface under the feet counts, seen with the same normal two steps running: rolling
    // over an edge the contact's normal turns every step, and the feet sink below the top.
    if (glm::dot(GroundNormal, m_LastGroundNormal) > kSteadyNormal) m_LastStandingHeight = GroundHitInfo.point.y;
    m_LastGroundNormal = GroundNormal;
  }
  if (!IsGrounded && m_InputManager && math::Approximately(glm::length(m_InputManager->RelativeInput()), 0.0f)) {
    // In the air with the stick let go the run is over: the amounts must not keep driving the
    // animator (and the landing's root motion) with what they were at take-off.
    m_ForwardAmount = m_TurnAmount = m_HorizontalAmount = m_VerticalAmount = 0.0f;
    if (m_AnimatorManager) {
      m_AnimatorManager->SetFloatParameter(m_AnimatorManager->m_ForwardAnimatorParameter, 0.0f);
      m_AnimatorManager->SetFloatParameter(m_AnimatorManager->m_TurnAnimatorParameter, 0.0f);
    }
  }
  if (m_Rigidbody) {
    if (IsGrounded) {
      m_InheritedVelocity = glm::vec3(0.0f);
      m_StoodLastStep = true;
      UpdatePositionOnMovableObject(m_GroundHit.transform.get());
      // The ground's own speed under the feet (the carry moves the character without a velocity),
      // over its last few steps (the first step on new ground carries nothing).
      const float dt = engine::Time::deltaTime();
      if (m_CurrentTarget.get() != m_GroundMotionOf) {
        m_GroundMotionOf = m_CurrentTarget.get();
        m_GroundMotionCount = 0;
      } else if (m_CurrentTarget) {
        m_GroundShift[m_GroundMotionCount % kGroundMotionSteps] =
            glm::vec3(m_LastGroundShift.x, 0.0f, m_LastGroundShift.z);
        m_GroundTurn[m_GroundMotionCount % kGroundMotionSteps] = DeltaYAngle;
        if (++m_GroundMotionCount == 2 * kGroundMotionSteps) m_GroundMotionCount = kGroundMotionSteps;
      }
      const int samples = std::min(m_GroundMotionCount, kGroundMotionSteps);
      if (samples > 0 && dt > 0.0f && m_CurrentTarget) {
        glm::vec3 shift(0.0f);
        float turn = 0.0f;
        for (int i = 0; i < samples; ++i) {
          shift += m_GroundShift[i];
          turn += m_GroundTurn[i];
        }
        const float n = static_cast<float>(samples);
        glm::vec3 r = transform().position() - m_CurrentTarget->position();
        r.y = 0.0f;
        const glm::vec3 swept = math::AngleAxis(turn / n, math::kUp) * r - r;
        m_GroundVelocity = (shift / n + swept) / dt;
      } else {
        m_GroundVelocity = glm::vec3(0.0f);
      }
      if (m_Rigidbody->useGravity()) {
        glm::vec3 v = m_Rigidbody->velocity();
        float clamped = math::Clamp(v.y, LowestGroundedSpeed(), 0.0f);
        if (clamped != v.y) m_Rigidbody->SetVelocity({v.x, clamped, v.z});
      }
    } else if (m_Rigidbody->useGravity()) {
      if (m_StoodLastStep) {
        // Leaving moving ground (a jump or a step off it) keeps its motion, as a player expects.
        m_StoodLastStep = false;
        m_GroundMotionOf = nullptr;
        m_InheritedVelocity = m_GroundVelocity;
        m_Rigidbody->SetVelocity(m_Rigidbody->velocity() + m_InheritedVelocity);
      }
      // Grounding stays off while the character still rises fast after a launch.
      SetGroundCheck(m_Rigidbody->velocity().y < 2.0f);
    } else {
      // Held by an ability (hanging, climbing): whatever ground it left is left behind.
      m_StoodLastStep = false;
      m_GroundMotionOf = nullptr;
      m_InheritedVelocity = glm::vec3(0.0f);
      SetGroundCheck(true);
    }
  }
  if (ThirdPersonAbility* a = ActiveAbility()) a->FixedUpdateAbility();
}

void ThirdPersonSystem::OnFrame() {
  if (PlayedBack()) return;
  if (ThirdPersonAbility* a = ActiveAbility()) a->UpdateAbility();
}

bool ThirdPersonSystem::CountsAsGround(const engine::RaycastHit& hit, bool& walkable) const {
  const float h = transform().position().y - hit.point.y;
  if (!(-m_GroundCheckDistance < h && h <= m_GroundCheckDistance)) return false;
  walkable = hit.normal.y > std::cos(m_MaxAngleSlope * math::kDeg2Rad);
  return true;
}

void ThirdPersonSystem::SetGroundCheck(bool on) {
  // Off is a reach too short to find anything: the check reads it as not grounded at once.
  GroundCheckDistance = on ? m_GroundCheckDistance : 0.01f;
}

void ThirdPersonSystem::Launch(const glm::vec3& velocity) {
  SetGroundCheck(false);
  IsGrounded = false;
  if (m_Rigidbody) m_Rigidbody->SetVelocity(velocity);
}

void ThirdPersonSystem::CheckGround() {
  const bool wasGrounded = IsGrounded;
  auto airborne = [this] {
    IsGrounded = false;
    GroundNormal = math::kUp;
  };
  if (GroundCheckDistance <= 0.05f || !m_Capsule) return airborne();

  const glm::vec3 origin = transform().position() + math::kUp;
  // A little narrower than the capsule: a wall the capsule rests against is not ground, not even
  // the top edge of a low one beside it.
  const float radius = std::max(0.05f, m_Capsule->radius() - kGroundSkin);
  const float reach = m_GroundCheckDistance + 2.0f;
  if (!Physics::SphereCast(origin, radius, math::kDown, m_GroundHit, reach, m_GroundMask, QueryTriggers::Ignore))
    return airborne();
  bool walkable = false;
  if (!CountsAsGround(m_GroundHit, walkable)) return airborne();
  // The cast sphere is the capsule's bottom sphere moved up by 1 - radius.
  m_GroundClearance = std::max(0.0f, m_GroundHit.distance - (1.0f - radius));
  if (!walkable) {
    // Ground found by the ray has no clearance that the capsule's shape is known to keep.
    m_GroundClearance = 50.0f;
    // Too steep here: the surface a little ahead in the direction of travel may be flatter.
    const glm::vec3 velocity = m_Rigidbody ? m_Rigidbody->velocity() : glm::vec3(0.0f);
    const glm::vec3 ahead = origin + math::Normalized(velocity) * (radius + 0.05f);
    if (!Physics::Raycast(ahead, math::kDown, m_GroundHit, reach, m_GroundMask, QueryTriggers::Ignore) ||
        !CountsAsGround(m_GroundHit, walkable) || !walkable)
      return airborne();
  }

  if (!wasGrounded) {
    if (m_Rigidbody && m_Rigidbody->velocity().y < -6.0f) OnGrounded.Invoke();
    if (engine::Transform* ground = m_GroundHit.transform.get()) {
      m_LastGroundPos = ground->position();
      m_LastAngle = ground->eulerAngles().y;
    }
  }
  IsGrounded = true;
  GroundNormal = m_GroundHit.normal;
  GroundHitInfo = m_GroundHit;
}

void ThirdPersonSystem::UpdatePositionOnMovableObject(engine::Transform* target) {
  if (!target) {
    m_CurrentTarget = nullptr;
    return;
  }
  const glm::vec3 targetPosition = target->position();
  const float targetYaw = target->eulerAngles().y;
  if (target != m_CurrentTarget.get()) {
    m_CurrentTarget = target;
    DeltaPos = glm::vec3(0.0f);
    DeltaYAngle = 0.0f;
  } else {
    DeltaPos = targetPosition - m_LastGroundPos;
    m_LastGroundShift = DeltaPos;
    // The shortest turn: a yaw that wraps from 359 to 1 degree turned by 2 degrees, not -358.
    DeltaYAngle = math::DeltaAngle(m_LastAngle, targetYaw);
    glm::vec3 r = transform().position() - targetPosition;
    r.y = 0.0f;
    const glm::vec3 rn = math::Normalized(r);
    const float a = (math::SignedAngle(math::kForward, rn, math::kUp) + DeltaYAngle) * math::kDeg2Rad;
    const float sx = glm::dot(math::kForward, rn) > 0.0f ? 1.0f : -1.0f;
    const float sz = glm::dot(math::kRight, rn) > 0.0f ? -1.0f : 1.0f;
    const glm::vec3 tangent =
        glm::vec3(sx * std::fabs(std::cos(a)), 0.0f, sz * std::fabs(std::sin(a))) * glm::length(r);
    DeltaPos += tangent * (DeltaYAngle * math::kDeg2Rad);
  }
  // A jump of the ground (a teleport) is not followed.
  if (glm::length(DeltaPos) > 3.0f) DeltaPos = glm::vec3(0.0f);
  if (glm::dot(DeltaPos, DeltaPos) > kStill) transform().SetPosition(transform().position() + DeltaPos);
  if (std::fabs(DeltaYAngle) > kStill) transform().Rotate(math::kUp, DeltaYAngle);
  m_LastGroundPos = targetPosition;
  m_LastAngle = targetYaw;
}

void ThirdPersonSystem::OnAnimatorMove() {
  if (PlayedBack() || !m_Animator || !m_Rigidbody) return;
  ThirdPersonAbility* a = ActiveAbility();
  const bool useRootMotion = a && a->m_UseRootMotion;
  const bool useVertical = a && a->m_UseVerticalRootMotion;
  const bool useRotation = a && a->m_UseRotationRootMotion;
  const glm::vec3 multiplier = a ? a->m_RootMotionMultiplier : math::kOne;
  const float dt = engine::Time::deltaTime();
  if (!useRootMotion || math::Approximately(dt, 0.0f)) return;

  glm::vec3 delta = m_Animator->deltaPosition();
  if (m_MovementAxis == MoveOnAxis::YZ) delta.x = 0.0f;
  if (m_MovementAxis == MoveOnAxis::XY) delta.z = 0.0f;
  const glm::vec3 local = transform().InverseTransformDirection(delta) * multiplier;
  glm::vec3 velocity = transform().TransformDirection(local) / dt;
  if (!useVertical)
    velocity.y = m_Rigidbody->velocity().y;
  else if (IsGrounded && m_Rigidbody->useGravity())
    velocity.y = std::max(velocity.y, LowestGroundedSpeed());
  if (!IsGrounded && m_Rigidbody->useGravity()) velocity += m_InheritedVelocity;
  m_Rigidbody->SetVelocity(velocity);
  if (useRotation)
    transform().SetRotation(transform().rotation() * math::Euler(math::EulerAngles(m_Animator->deltaRotation())));
}

void ThirdPersonSystem::OnCollisionEnter(const engine::Collision& collision) { NoteSteepContacts(collision); }
void ThirdPersonSystem::OnCollisionStay(const engine::Collision& collision) { NoteSteepContacts(collision); }

void ThirdPersonSystem::NoteSteepContacts(const engine::Collision& collision) {
  const float walkable = std::cos(m_MaxAngleSlope * math::kDeg2Rad);
  for (const engine::ContactPoint& c : collision.contacts) {
    if (c.normal.y > walkable) continue;  // ground
    const glm::vec3 horizontal(c.normal.x, 0.0f, c.normal.z);
    if (glm::dot(horizontal, horizontal) < 1e-6f) continue;
    m_SteepContactsCollecting.push_back(glm::normalize(horizontal));
  }
}

glm::vec3 ThirdPersonSystem::WithoutPushIntoSteepSurfaces(const glm::vec3& velocity) const {
  glm::vec3 v = velocity;
  for (const glm::vec3& n : m_SteepContacts) {
    const float into = glm::dot(glm::vec3(v.x, 0.0f, v.z), n);  // the normals point toward the character
    if (into < 0.0f) v -= n * into;
  }
  return v;
}

glm::vec3 ThirdPersonSystem::FreeMoveDirection() const {
  if (!m_InputManager) return glm::vec3(0.0f);
  glm::vec3 m = m_InputManager->RelativeInput();
  if (glm::length(m) > 1.0f) m = glm::normalize(m);
  return transform().InverseTransformDirection(m);
}

void ThirdPersonSystem::CalculateMoveVars() {
  if (!IsGrounded || !m_InputManager) return;
  glm::vec3 m = m_InputManager->RelativeInput();
  if (glm::length(m) > 1.0f) m = glm::normalize(m);
  m_VerticalAmount = glm::dot(m, transform().forward());
  m_HorizontalAmount = glm::dot(m, transform().right());
  const glm::vec3 local = transform().InverseTransformDirection(m);
  m_TurnAmount = std::atan2(local.x, local.z);
  // The stick's full amount while the way lies within a right angle of the facing: the run curves
  // round at speed (a camera turning under a runner turns the way, not the pace). Beyond that the
  // character slows to turn about.
  const float along = std::fabs(m_TurnAmount) < 0.5f * math::kPi ? glm::length(local) : std::max(0.0f, local.z);
  m_ForwardAmount = FreeOnMove(m_InputManager->RelativeInput()) ? along : 0.0f;
  if (m_InputManager->walkButton.IsPressed) m_ForwardAmount = math::Clamp(m_ForwardAmount, 0.0f, 0.5f);
}

void ThirdPersonSystem::UpdateMovementAnimator(float dampTime) {
  if (!m_AnimatorManager) return;
  m_AnimatorManager->SetForwardParameter(m_ForwardAmount, dampTime);
  m_AnimatorManager->SetTurnParameter(m_TurnAmount, dampTime);
  m_AnimatorManager->SetVerticallParameter(m_VerticalAmount, dampTime);
  m_AnimatorManager->SetHorizontalParameter(m_HorizontalAmount, dampTime);
}

void ThirdPersonSystem::RotateToDirection() { RotateToDirection(m_StationaryTurnSpeed, m_MovingTurnSpeed); }

void ThirdPersonSystem::RotateToDirection(float stationarySpeed, float movingTurnSpeed) {
  const float speed = math::Lerp(stationarySpeed, movingTurnSpeed, m_ForwardAmount);
  const float degrees = speed * m_TurnAmount * engine::Time::deltaTime();
  if (degrees != 0.0f) transform().Rotate(math::kUp, degrees);
}

engine::SceneObject* ThirdPersonSystem::MainCamera() {
  // Sought again only once the camera found is gone or switched off, not on every turn.
  engine::SceneObject* camera = m_MainCamera.get();
  if (!camera || camera->destroyed() || !camera->activeInHierarchy())
    m_MainCamera = camera = scene().FindWithTag("MainCamera");
  return camera;
}

void ThirdPersonSystem::RotateByCamera() {
  engine::SceneObject* camera = MainCamera();
  if (!camera) return;
  glm::vec3 f = camera->transform().forward();
  f.y = 0.0f;
  f = math::Normalized(f);
  if (glm::length(f) < 0.5f) return;  // looking straight down: no heading to turn to
  const float current = transform().eulerAngles().y;
  const float target = std::atan2(f.x, f.z) * math::kRad2Deg;
  float velocity = 0.0f;  // every call starts from rest
  const float yaw = math::SmoothDampAngle(current, target, velocity, 0.02f, engine::Time::deltaTime());
  transform().Rotate(math::kUp, math::DeltaAngle(current, yaw), true);
}

namespace {
bool FreePath(const engine::Transform& t, const engine::CapsuleCollider* capsule, const engine::Rigidbody* body,
              const glm::vec3& direction, float castRadius, int32_t mask, float maxSlope) {
  if (!capsule) return true;
  const float radius = capsule->radius();
  const glm::vec3 position = t.position();
  const glm::vec3 bottom = position + math::kUp * (2.0f * radius);
  const glm::vec3 top = position + math::kUp * (capsule->height() - radius);
  const glm::vec3 v = body ? body->velocity() : glm::vec3(0.0f);
  const float reach = glm::dot(v, v) * engine::Time::fixedDeltaTime() + 0.25f;
  const float wall = std::cos(maxSlope * math::kDeg2Rad);
  // A sweep does not report what it starts in touch with: it starts a little behind the capsule,
  // so that a wall or slope the character already leans on is in its way too.
  const glm::vec3 back = math::Normalized(direction) * kFreePathBackOff;
  // Asked every physics step: the hit list keeps its storage from one step to the next.
  static std::vector<engine::RaycastHit> hits;
  Physics::CapsuleCastAll(hits, bottom - back, top - back, castRadius, direction, reach + kFreePathBackOff, mask,
                          QueryTriggers::Ignore);
  for (const engine::RaycastHit& hit : hits) {
    const engine::Collider* c = hit.collider.get();
    // Only what faces the way: started behind the capsule, the sweep may graze a wall it leaves.
    if (glm::dot(hit.normal, direction) >= 0.0f) continue;
    if (hit.normal.y <= wall && !(c && c->object().CompareTag("Player"))) return false;
  }
  return true;
}
}  // namespace

bool ThirdPersonSystem::FreeOnMove(const glm::vec3& direction) const {
  // With the ground check's skin: a wall the character runs along does not block it.
  return FreePath(transform(), m_Capsule, m_Rigidbody, direction,
                  m_Capsule ? std::max(0.05f, m_Capsule->radius() - kGroundSkin) : 0.0f, m_GroundMask, m_MaxAngleSlope);
}

bool ThirdPersonSystem::NarrowFreeOnMove(const glm::vec3& direction) const {
  return FreePath(transform(), m_Capsule, m_Rigidbody, direction, m_Capsule ? m_Capsule->radius() * 0.5f : 0.0f,
                  m_GroundMask, m_MaxAngleSlope);
}

bool ThirdPersonSystem::GroundWithin(float clearance) const {
  if (!m_Capsule) return false;
  // The ground check's sphere: the capsule's bottom sphere raised by 1 - radius.
  const float radius = std::max(0.05f, m_Capsule->radius() - kGroundSkin);
  engine::RaycastHit hit;
  return Physics::SphereCast(transform().position() + math::kUp, radius, math::kDown, hit, 1.0f - radius + clearance,
                             m_GroundMask, QueryTriggers::Ignore);
}

glm::vec3 ThirdPersonSystem::GroundPoint() const {
  engine::RaycastHit hit;
  const glm::vec3 origin = transform().position() + math::kUp * _capsuleOriginHeight;
  if (Physics::SphereCast(origin, 0.1f, math::kDown, hit, 1.5f * _capsuleOriginHeight, m_GroundMask,
                          QueryTriggers::Ignore))
    return hit.point;
  return glm::vec3(0.0f);
}

void ThirdPersonSystem::ChangeCapsuleSize(float height) {
  if (!m_Capsule || !(height > 0.0f)) return;
  engine::RaycastHit hit;
  // Never taller than the free space above the feet. A wall the character stands or hangs
  // against grazes the probe at once, side-on: read as a ceiling it would leave a capsule a few
  // centimetres tall, so a side-on hit does not count.
  if (Physics::SphereCast(GroundPoint(), m_Capsule->radius(), math::kUp, hit, height, m_GroundMask,
                          QueryTriggers::Ignore) &&
      std::fabs(hit.normal.y) > kSideOn)
    height = hit.distance + 0.05f;
  // One rebuild of the body for the whole change: each rebuild drops its contacts.
  m_Capsule->SetShape({0.0f, height / 2.0f, 0.0f},
                      height < 2.0f * _capsuleOriginRadius ? height / 2.0f : _capsuleOriginRadius, height);
}

void ThirdPersonSystem::ChangeCapsuleRadius(float radius) {
  if (m_Capsule && radius > 0.0f) m_Capsule->SetRadius(radius);
}

void ThirdPersonSystem::SetCapsuleDirection(int axis) {
  if (m_Capsule) m_Capsule->SetDirection(axis);
}

void ThirdPersonSystem::ExecuteAnimationEvent(const std::string& eventName) {
  GlobalEvents::ExecuteEvent(eventName, &object());
}

void ThirdPersonSystem::TryZoom() {
  ThirdPersonAbility* a = ActiveAbility();
  isZomming = !a || a->m_AllowCameraZoom;
}

void ThirdPersonSystem::OnTryEnterAbility(ThirdPersonAbility* ability) {
  if (!ability) return;
  if (!ActiveAbility()) {
    EnterAbility(ability);
    return;
  }
  // Every entry is compared, also after a match: later ones meet the newly active ability.
  for (size_t i = 0; i < ability->IgnoreAbilities.size(); ++i)
    if (ability->IgnoreAbilities[i].get() == ActiveAbility()) EnterAbility(ability);
}

bool ThirdPersonSystem::WouldLetEnter(const ThirdPersonAbility& ability) const {
  const ThirdPersonAbility* active = ActiveAbility();
  if (!active) return true;
  for (const auto& ignored : ability.IgnoreAbilities)
    if (ignored.get() == active) return true;
  return false;
}

void ThirdPersonSystem::EnterAbility(ThirdPersonAbility* ability, bool) {
  ExitActiveAbility();
  m_ActiveAbility = ability;
  ability->OnEnterAbility();
  if (m_Animator) m_Animator->applyRootMotion = ability->m_UseRootMotion;
  OnAnyAbilityEnters.Invoke();
  UpdatePositionOnMovableObject(nullptr);
  if (OnAbilityChanged) OnAbilityChanged(ability);
}

void ThirdPersonSystem::ExitActiveAbility() {
  ThirdPersonAbility* a = ActiveAbility();
  if (!a) return;
  LastAbility = a;
  if (a->Active) a->OnExitAbility();
  m_ActiveAbility = nullptr;
  if (m_Capsule) m_Capsule->SetMaterial(capsuleOriginalMaterial);
  OnAnyAbilityExits.Invoke();
}

void ThirdPersonSystem::ExitAbility(ThirdPersonAbility* ability) {
  if (!ability || ability != ActiveAbility()) return;
  // The exiting ability already sees no active ability in its exit hook.
  m_ActiveAbility = nullptr;
  LastAbility = ability;
  if (ability->Active) ability->OnExitAbility();
  if (m_Capsule) m_Capsule->SetMaterial(capsuleOriginalMaterial);
  OnAnyAbilityExits.Invoke();
}

void ThirdPersonSystem::ReviveCharacter() {
  for (auto& c : object().components())
    if (auto* reviver = dynamic_cast<CharacterReviver*>(c.get()); reviver && !c->destroyed()) {
      reviver->Revive();
      return;
    }
  m_CurrentRewindState = ERewindState::ALIVE;
  SetEnabled(true);
  if (m_Animator) m_Animator->SetEnabled(true);
}

int ThirdPersonSystem::GetState() {
  RecordMove();
  return static_cast<int>(m_CurrentRewindState);
}

namespace {
int16_t Centi(float v) { return static_cast<int16_t>(std::lround(math::Clamp(v * 100.0f, -32767.0f, 32767.0f))); }
int8_t Scaled8(float v, float unit) { return static_cast<int8_t>(std::lround(math::Clamp(v / unit, -127.0f, 127.0f))); }
int16_t Fixed16(float v, float unit) {
  return static_cast<int16_t>(std::lround(math::Clamp(v / unit, -32767.0f, 32767.0f)));
}
// The animation parameters (a blend's position, a speed) and the rates their damping moves them at.
constexpr float kParameterUnit = 1.0f / 8192.0f;
constexpr float kParameterRateUnit = 1.0f / 512.0f;
// A state's index in the base layer of the animator's graph, plus one; 0 for none.
uint8_t StateSlot(const engine::Animator* animator, const std::string& state) {
  const engine::AnimatorGraph* graph = animator ? animator->graph() : nullptr;
  if (!graph || state.empty() || graph->layers.empty()) return 0;
  const int i = graph->FindState(AnimatorManager::BaseLayerIndex, state);
  return i >= 0 && i < 255 ? static_cast<uint8_t>(i + 1) : 0;
}
const std::string& StateInSlot(const engine::Animator* animator, uint8_t slot) {
  static const std::string none;
  const engine::AnimatorGraph* graph = animator ? animator->graph() : nullptr;
  if (!graph || slot == 0 || graph->layers.empty()) return none;
  const auto& states = graph->layers[AnimatorManager::BaseLayerIndex].states;
  return slot <= states.size() ? states[slot - 1].path : none;
}
}  // namespace

std::array<const std::string*, 5> ThirdPersonSystem::MoveParameters() const {
  if (!m_AnimatorManager) return {};
  return {&m_AnimatorManager->m_ForwardAnimatorParameter, &m_AnimatorManager->m_TurnAnimatorParameter,
          &m_AnimatorManager->m_VerticalAnimatorParameter, &m_AnimatorManager->m_HorizontalAnimatorParameter,
          &m_AnimatorManager->m_AnimationMultiplierParameter};
}

uint8_t ThirdPersonSystem::AbilitySlot(const ThirdPersonAbility* ability) const {
  for (size_t i = 0; i < m_Abilities.size() && i < 254; ++i)
    if (m_Abilities[i] == ability) return static_cast<uint8_t>(i + 1);
  return 0;
}

ThirdPersonAbility* ThirdPersonSystem::AbilityInSlot(uint8_t slot) const {
  return slot > 0 && slot <= m_Abilities.size() ? m_Abilities[slot - 1] : nullptr;
}

uint8_t ThirdPersonSystem::HoldSlot(engine::Collider* hold) {
  if (!hold) return 0;
  if (m_LastHoldSlot && m_Holds[m_LastHoldSlot].get() == hold) return m_LastHoldSlot;
  for (size_t i = 1; i < m_Holds.size(); ++i)
    if (m_Holds[i].get() == hold) return m_LastHoldSlot = static_cast<uint8_t>(i);
  // The next slot round the table.
  m_LastHoldSlot = static_cast<uint8_t>(m_LastHoldSlot == 255 ? 1 : m_LastHoldSlot + 1);
  m_Holds[m_LastHoldSlot] = hold;
  return m_LastHoldSlot;
}

void ThirdPersonSystem::RecordMove() {
  TimeRewindController* controller = mController.get();
  if (!controller || controller->timeline().empty()) return;
  const RewindTimeline& timeline = controller->timeline();
  while (!m_RewindMoves.empty() && m_RewindMoves.front().time < timeline.oldestTime()) m_RewindMoves.pop_front();
  // Asked again for the same tick: the newest take counts.
  while (!m_RewindMoves.empty() && m_RewindMoves.back().time >= timeline.newestTime()) m_RewindMoves.pop_back();

  RewindMoveSample s;
  s.time = timeline.newestTime();
  const glm::vec3 v = m_Rigidbody ? m_Rigidbody->velocity() : glm::vec3(0.0f);
  s.velocity[0] = Centi(v.x);
  s.velocity[1] = Centi(v.y);
  s.velocity[2] = Centi(v.z);
  if (IsGrounded) s.flags |= RewindMoveSample::kGrounded;
  const long since = std::lround(std::clamp(TimeSinceGrounded() * 100.0, 0.0, double{RewindMoveSample::kLongAgo}));
  s.flags |= static_cast<uint8_t>(since << RewindMoveSample::kSinceGroundedShift);
  if (m_Capsule) {
    if (m_Capsule->enabled()) s.flags |= RewindMoveSample::kCapsuleOn;
    s.capsuleHeight = static_cast<uint8_t>(std::lround(math::Clamp(m_Capsule->height() * 100.0f, 1.0f, 255.0f)));
    s.capsuleRadius = static_cast<uint8_t>(std::lround(math::Clamp(m_Capsule->radius() * 200.0f, 1.0f, 255.0f)));
  }
  ThirdPersonAbility* a = ActiveAbility();
  s.ability = AbilitySlot(a);
  s.lastAbility = AbilitySlot(LastAbility.get());
  if (a) {
    const float in = engine::Time::fixedTime() - a->AbilityEnterFixedTime;
    s.moveTime = static_cast<uint16_t>(std::lround(math::Clamp(in * 100.0f, 0.0f, 65535.0f)));
    s.abilityState = StateSlot(m_Animator, a->CurrentStatePlaying());
    MoveRecord record;
    a->RecordMove(record);
    s.phase = record.phase;
    s.memo[0] = record.memo[0];
    s.memo[1] = record.memo[1];
    s.hold = HoldSlot(record.hold);
    const glm::vec3 d = record.holdPoint - transform().position();
    if (s.hold)
      for (int i = 0; i < 3; ++i) s.holdPoint[i] = Scaled8(d[i], 0.02f);
    if (record.hold && record.hold != m_Holding.get()) {
      m_HeldBefore = m_Holding;
      m_Holding = record.hold;
    }
  }
  // Holding something, what was held before it; else what was held last (a ledge just left).
  s.lastHold = HoldSlot(s.hold ? m_HeldBefore.get() : m_Holding.get());
  if (m_Animator && m_Animator->graph()) {
    const int base = AnimatorManager::BaseLayerIndex;
    // What the animator shows, or fades to, and what it fades out of.
    const bool fading = m_Animator->IsInTransition(base);
    const engine::AnimatorStateInfo info =
        fading ? m_Animator->GetNextAnimatorStateInfo(base) : m_Animator->GetCurrentAnimatorStateInfo(base);
    const auto fraction = [](const engine::AnimatorStateInfo& i) {
      return i.loop ? i.normalizedTime - std::floor(i.normalizedTime) : i.normalizedTime;
    };
    s.animState = StateSlot(m_Animator, info.fullPath);
    s.animTime = fraction(info);
    if (fading) {
      const engine::AnimatorStateInfo out = m_Animator->GetCurrentAnimatorStateInfo(base);
      const float length = m_Animator->GetTransitionDuration(base);
      s.fadeState = StateSlot(m_Animator, out.fullPath);
      s.fadeTime = fraction(out);
      s.fadeLength = static_cast<uint8_t>(std::lround(math::Clamp(length * 100.0f, 0.0f, 255.0f)));
      s.fadeElapsed = static_cast<uint8_t>(
          std::lround(math::Clamp(m_Animator->GetTransitionProgress(base) * length * 100.0f, 0.0f, 255.0f)));
    }
    const auto names = MoveParameters();
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] && m_Animator->HasParameter(*names[i])) {
        s.params[i] = Fixed16(m_Animator->GetFloat(*names[i]), kParameterUnit);
        s.paramRates[i] = Fixed16(m_Animator->GetFloatRate(*names[i]), kParameterRateUnit);
      }
    if (m_Animator->HasParameter("Mirror") && m_Animator->GetBool("Mirror")) s.flags |= RewindMoveSample::kMirror;
  }
  m_RewindMoves.push_back(s);
}

bool ThirdPersonSystem::RewoundMoveAt(double cursor, RewoundMove& move) const {
  if (m_RewindMoves.empty()) return false;
  // The earlier of the two samples around the cursor holds the move; the later one the way it went.
  size_t e = 0;
  while (e + 1 < m_RewindMoves.size() && m_RewindMoves[e + 1].time <= cursor) ++e;
  const RewindMoveSample& a = m_RewindMoves[e];
  const RewindMoveSample* b = e + 1 < m_RewindMoves.size() ? &m_RewindMoves[e + 1] : nullptr;
  const double span = b ? b->time - a.time : 0.0;
  const float k = span > 0.0 ? math::Clamp01(static_cast<float>((cursor - a.time) / span)) : 0.0f;

  move = RewoundMove{};
  move.ability = AbilityInSlot(a.ability);
  move.lastAbility = AbilityInSlot(a.lastAbility);
  const glm::vec3 va(a.velocity[0], a.velocity[1], a.velocity[2]);
  const glm::vec3 vb = b ? glm::vec3(b->velocity[0], b->velocity[1], b->velocity[2]) : va;
  move.velocity = math::Lerp(va, vb, k) / 100.0f;
  move.grounded = (a.flags & RewindMoveSample::kGrounded) != 0;
  const bool sameMove = b && b->ability == a.ability;
  move.timeInMove = a.moveTime / 100.0f + (sameMove ? k * (b->moveTime - a.moveTime) / 100.0f
                                                    : std::max(0.0f, static_cast<float>(cursor - a.time)));
  move.abilityState = StateInSlot(m_Animator, a.abilityState);
  move.animState = StateInSlot(m_Animator, a.animState);
  move.animTime = a.animTime;
  move.fadeState = StateInSlot(m_Animator, a.fadeState);
  move.fadeTime = a.fadeTime;
  move.fadeElapsed = a.fadeElapsed / 100.0f;
  move.fadeLength = a.fadeLength / 100.0f;
  if (b && b->animState == a.animState && k > 0.0f) {
    float d = b->animTime - a.animTime;
    if (d < 0.0f) d += 1.0f;  // a loop came round
    move.animTime += k * d;
  }
  move.record.phase = a.phase;
  move.record.memo[0] = a.memo[0];
  move.record.memo[1] = a.memo[1];
  move.record.hold = a.hold ? m_Holds[a.hold].get() : nullptr;
  move.lastHold = a.lastHold ? m_Holds[a.lastHold].get() : nullptr;
  move.record.holdPoint = transform().position() + glm::vec3(a.holdPoint[0], a.holdPoint[1], a.holdPoint[2]) * 0.02f;
  move.mirror = (a.flags & RewindMoveSample::kMirror) != 0;
  move.capsuleOn = (a.flags & RewindMoveSample::kCapsuleOn) != 0;
  move.capsuleHeight = a.capsuleHeight / 100.0f;
  move.capsuleRadius = a.capsuleRadius / 200.0f;
  const int since = a.flags >> RewindMoveSample::kSinceGroundedShift;
  move.sinceGrounded = since >= RewindMoveSample::kLongAgo ? 1e6f
                       : since > 0                         ? since / 100.0f + static_cast<float>(cursor - a.time)
                                                           : 0.0f;
  for (int i = 0; i < 5; ++i) {
    move.params[i] = math::Lerp(a.params[i] * kParameterUnit, (b ? b->params[i] : a.params[i]) * kParameterUnit, k);
    move.paramRates[i] = a.paramRates[i] * kParameterRateUnit;
  }
  return true;
}

void ThirdPersonSystem::ShowRewoundAnimation(const RewoundMove& move) {
  if (!m_Animator) return;
  // As it was, fade and all: nothing of the move the rewind cut short plays on.
  if (!move.animState.empty())
    m_Animator->Resume(AnimatorManager::BaseLayerIndex, move.fadeState, move.fadeTime, move.animState, move.animTime,
                       move.fadeElapsed, move.fadeLength);
  const auto names = MoveParameters();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] && m_Animator->HasParameter(*names[i]))
      m_Animator->SetFloatAndRate(*names[i], move.params[i], move.paramRates[i]);
  if (m_Animator->HasParameter("Mirror")) m_Animator->SetBool("Mirror", move.mirror);
}

void ThirdPersonSystem::TakeUpRewoundMove() {
  RewoundMove move;
  TimeRewindController* controller = mController.get();
  // The cursor may have gone past the oldest sample: the rewind ended there.
  const bool found = controller && RewoundMoveAt(controller->currentTime, move);
  m_RewindMoves.clear();
  if (!found || m_CurrentRewindState != ERewindState::ALIVE) return;
  m_Holding = move.record.hold ? move.record.hold : move.lastHold;
  m_HeldBefore = move.record.hold ? move.lastHold : nullptr;

  // Out of the present move, starting nothing it was about to start.
  for (ThirdPersonAbility* a : m_Abilities) a->ForgetForRewind();
  ExitActiveAbility();
  UpdatePositionOnMovableObject(nullptr);
  LastAbility = move.lastAbility;
  // No timed placement of the present goes on.
  IsSequencePlaying = false;

  // The capsule as it was: low under a ceiling, off in a move that passes through the edge it climbs.
  if (m_Capsule && move.capsuleHeight > 0.0f) {
    const float r = std::min(move.capsuleRadius, move.capsuleHeight / 2.0f);
    m_Capsule->SetShape({0.0f, move.capsuleHeight / 2.0f, 0.0f}, r, move.capsuleHeight);
    m_Capsule->SetEnabled(move.capsuleOn);
  }
  // Moving as it moved then, on the ground it stood on then.
  if (m_Rigidbody) m_Rigidbody->SetVelocity(move.velocity);
  IsGrounded = move.grounded;
  m_LastGroundedTime = engine::Time::fixedTime() - move.sinceGrounded;
  const bool rising = !IsGrounded && move.velocity.y >= 2.0f;
  SetGroundCheck(!rising);
  m_GroundMotionOf = nullptr;
  m_GroundMotionCount = 0;
  m_GroundVelocity = glm::vec3(0.0f);
  ShowRewoundAnimation(move);

  // In the move it was in, if the move can go on from here.
  if (ThirdPersonAbility* a = move.ability; a && a->enabled() && !a->Blocked) {
    m_ActiveAbility = a;
    if (a->ResumeAfterRewind(move)) {
      if (m_Animator) m_Animator->applyRootMotion = a->m_UseRootMotion;
      if (OnAbilityChanged) OnAbilityChanged(a);
    } else {
      // The move cannot go on: the body is free, standing-sized, as after the move.
      m_ActiveAbility = nullptr;
      a->Active = false;
      if (m_Capsule) {
        m_Capsule->SetEnabled(true);
        m_Capsule->SetMaterial(capsuleOriginalMaterial);
      }
      if (m_Rigidbody) {
        m_Rigidbody->SetKinematic(false);
        m_Rigidbody->SetUseGravity(true);
      }
      ChangeCapsuleSize(_capsuleOriginHeight);
    }
  }
  for (ThirdPersonAbility* a : m_Abilities) a->AfterRewind(move);
}

void ThirdPersonSystem::RestoreState(int state) {
  if (state == static_cast<int>(m_CurrentRewindState)) return;
  m_CurrentRewindState = static_cast<ERewindState>(state);
  // Restoring DEAD only records it: a rewind never kills.
  if (m_CurrentRewindState == ERewindState::ALIVE) ReviveCharacter();
}

void ThirdPersonSystem::OnStateChanged(EControllerState newState) {
  if (newState == EControllerState::REWINDING) {
    SetEnabled(false);
    if (m_Animator) {
      m_Animator->SetEnabled(false);
      m_Animator->applyRootMotion = true;
    }
    if (m_Rigidbody) {
      m_Rigidbody->SetKinematic(true);
      m_Rigidbody->SetUseGravity(false);
    }
  } else if (newState == EControllerState::RECORDING) {
    // Played back to somewhere else: where it stood before means nothing now.
    m_LastStandingHeight = kNoStandingHeight;
    m_StoodLastStep = false;
    m_InheritedVelocity = glm::vec3(0.0f);
    SetEnabled(true);
    if (m_Animator) m_Animator->SetEnabled(true);
    if (m_Rigidbody) {
      m_Rigidbody->SetKinematic(false);
      m_Rigidbody->SetUseGravity(true);
    }
    // The move, its velocity and its hold as they were at the moment the rewind reached.
    TakeUpRewoundMove();
  }
}

}  // namespace Varnhal::ThirdPersonSystem
