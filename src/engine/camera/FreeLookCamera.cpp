#include "engine/camera/FreeLookCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraDamping.h"
#include "engine/physics/Physics.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::FreeLookCamera);

FreeLookCamera::FreeLookCamera() {
  m_YAxis.Value = 15.0f;
  m_YAxis.m_MaxSpeed = 120.0f;
  m_YAxis.m_InvertInput = true;  // pushing up looks up, so the camera goes down
  m_YAxis.m_MinValue = -30.0f;
  m_YAxis.m_MaxValue = 70.0f;
  m_YAxis.m_Wrap = false;
}

void FreeLookCamera::Describe(Fields& f) {
  VirtualCameraBase::Describe(f);
  f("m_XAxis", m_XAxis);
  f("m_YAxis", m_YAxis);
  f("m_Radius", m_Radius);
  f("m_TargetOffset", m_TargetOffset);
  f("m_PositionDamping", m_PositionDamping);
  f("m_CollideAgainst", m_CollideAgainst);
  f("m_CameraRadius", m_CameraRadius);
  f("m_MinimumDistanceFromTarget", m_MinimumDistanceFromTarget);
  f("m_CollisionReturnTime", m_CollisionReturnTime);
  f("m_RecenterToTargetHeading", m_RecenterToTargetHeading);
  if (f.reading()) {
    f.Require(m_Radius > 0, "m_Radius", "must be positive");
    // Straight up or down has no heading: keep the pitch range inside the poles.
    f.Require(m_YAxis.m_MinValue > -90 && m_YAxis.m_MaxValue < 90, "m_YAxis",
              "pitch range must lie strictly between -90 and 90 degrees");
    f.Require(m_PositionDamping >= 0 && m_CollisionReturnTime >= 0, "m_PositionDamping", "must not be negative");
    f.Require(m_CameraRadius >= 0 && m_MinimumDistanceFromTarget >= 0, "m_CameraRadius", "must not be negative");
  }
}

void FreeLookCamera::Recentering::Describe(Fields& f) {
  f("m_enabled", m_enabled);
  f("m_WaitTime", m_WaitTime);
  f("m_RecenteringTime", m_RecenteringTime);
  f("m_MinTargetSpeed", m_MinTargetSpeed);
  if (f.reading())
    f.Require(m_WaitTime >= 0 && m_RecenteringTime > 0 && m_MinTargetSpeed >= 0, "m_RecenteringTime",
              "times and speed must not be negative (and the recentring time above 0)");
}

void FreeLookCamera::Recenter(const Transform& follow, const glm::vec3& centre, float dt) {
  const Recentering& r = m_RecenterToTargetHeading;
  glm::vec3 moved = centre - lastCentre_;
  moved.y = 0.0f;
  lastCentre_ = centre;
  restingInput_ = std::fabs(m_XAxis.m_InputAxisValue) > 1e-3f ? 0.0f : restingInput_ + dt;
  if (!r.m_enabled || dt <= 0 || restingInput_ < r.m_WaitTime || glm::length(moved) < r.m_MinTargetSpeed * dt) return;
  // Behind the target is its own heading; the orbit eases toward it, the short way round.
  const float heading = follow.eulerAngles().y;
  const float offBehind = math::DeltaAngle(m_XAxis.Value, heading);
  const float k = (1.0f - std::exp(-dt / r.m_RecenteringTime)) * RecenteringWeight(moved, heading, offBehind);
  m_XAxis.Value += offBehind * k;
  m_XAxis.Validate();
}

float FreeLookCamera::RecenteringWeight(const glm::vec3& moved, float heading, float offBehind) {
  // A target that runs where it faces is steered relative to this camera: swung round behind a
  // runner that heads across it or toward it, the camera would turn the way the stick means
  // and the runner with it, round and round. It comes round only behind one that runs away
  // from it, fully within kAwayFull of straight away and not at all past kAwayNone. A target
  // that moves across its own facing (shimmying along a ledge it faces) is always come round
  // behind.
  constexpr float kAwayFull = 20.0f, kAwayNone = 40.0f;  // degrees off straight away
  const float rad = heading * math::kDeg2Rad;
  const glm::vec3 facing(std::sin(rad), 0.0f, std::cos(rad));
  const float along = std::fabs(glm::dot(math::Normalized(moved), facing));
  if (along < 0.5f) return 1.0f;
  const float off = std::fabs(offBehind);
  return std::clamp((kAwayNone - off) / (kAwayNone - kAwayFull), 0.0f, 1.0f);
}

namespace {
// Where the target is drawn this frame: a body with interpolation is drawn between its last two
// physics poses, and a camera that followed the physics pose would judder against it whenever
// frames and physics steps do not line up.
glm::vec3 DrawnPosition(const Transform& t) { return glm::vec3(Physics::RenderMatrix(t)[3]); }
}  // namespace

void FreeLookCamera::UpdateCameraState(float dt) {
  // What the frame starts from, kept should the frame's numbers not be finite (a target at a
  // position beyond a float, an axis set from code to infinity).
  const CameraState before = state_;
  const glm::vec3 pivotBefore = pivot_, lastCentreBefore = lastCentre_;
  const float distanceBefore = distance_, headingBefore = m_XAxis.Value, pitchBefore = m_YAxis.Value;
  const bool validBefore = stateValid_;
  m_XAxis.Update(dt);
  m_YAxis.Update(dt);
  m_YAxis.Value = std::clamp(m_YAxis.Value, -89.0f, 89.0f);
  Transform* follow = Follow();
  if (!follow) {
    // Nothing to orbit (the character is gone): hold the pose, still aiming if told to.
    if (Transform* look = LookAt(); look && stateValid_) {
      const glm::vec3 aim = DrawnPosition(*look) + m_TargetOffset - state_.position;
      if (glm::length(aim) > 1e-4f) state_.rotation = math::LookRotation(aim, math::kUp);
      ApplyStateToTransform();
    }
    return;
  }
  const glm::vec3 centre = DrawnPosition(*follow) + m_TargetOffset;
  if (!stateValid_) {
    pivot_ = centre;
    distance_ = m_Radius;
    lastCentre_ = centre;
  } else {
    Recenter(*follow, centre, dt);
    pivot_ += CameraDamping::Damp(centre - pivot_, glm::vec3(m_PositionDamping), dt);
  }
  const glm::quat orbit = math::Euler(m_YAxis.Value, m_XAxis.Value, 0.0f);
  const glm::vec3 out = orbit * math::kBack;  // from the centre toward the camera

  float wanted = m_Radius;
  if (m_CollideAgainst != 0) {
    RaycastHit hit;
    if (Physics::SphereCast(pivot_, m_CameraRadius, out, hit, m_Radius, m_CollideAgainst, QueryTriggers::Ignore))
      wanted = std::clamp(hit.distance, m_MinimumDistanceFromTarget, m_Radius);
  }
  // In at once (never show the inside of a wall), out gently.
  if (!stateValid_ || wanted <= distance_)
    distance_ = wanted;
  else
    distance_ += CameraDamping::Damp(wanted - distance_, m_CollisionReturnTime, dt);

  state_.position = pivot_ + out * distance_;
  glm::vec3 aimPoint = pivot_;
  if (Transform* look = LookAt(); look && look != follow) aimPoint = DrawnPosition(*look) + m_TargetOffset;
  const glm::vec3 aim = aimPoint - state_.position;
  state_.rotation = glm::length(aim) > 1e-4f ? math::LookRotation(aim, math::kUp) : orbit;
  state_.fieldOfView = m_FieldOfView;
  if (!state_.IsFinite() || !math::IsFinite(pivot_) || !std::isfinite(distance_)) {
    state_ = before;
    pivot_ = pivotBefore;
    lastCentre_ = lastCentreBefore;
    distance_ = distanceBefore;
    m_XAxis.Value = headingBefore;
    m_YAxis.Value = pitchBefore;
    stateValid_ = validBefore;
    return;
  }
  stateValid_ = true;
  ApplyStateToTransform();
}

void FreeLookCamera::OnTargetObjectWarped(Transform* target, const glm::vec3& delta) {
  if (!target || !stateValid_ || target != Follow()) return;
  pivot_ += delta;
  lastCentre_ += delta;
  state_.position += delta;
  ApplyStateToTransform();
}

}  // namespace engine
