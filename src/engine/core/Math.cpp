/*
 * Stateless helpers for scalars, angles in degrees, vectors and rotations. The angle versions
 * first reduce the difference to the shortest turn with DeltaAngle and then work as the plain
 * scalar ones do. Vector and rotation functions treat near-zero lengths as special cases with a
 * fixed result, so that they do not divide by them. SmoothDamp keeps its only memory in the
 * caller's velocity, which must be passed back unchanged from step to step.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

// A NaN fails both comparisons and comes back as NaN.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Works for a falling range too: from 10 to 0, the value 2.5 gives 0.75. An empty range gives 0
// instead of dividing by zero.
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }

float MoveTowards(float current, float target, float maxDelta) {
  // Returns the target itself once in reach, so repeated steps end exactly on it and do not swing
  // around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// Rounding down, not toward zero, brings negative input into range: Repeat(-30, 360) is 330. The
// clamp catches rounding error at the ends; length must not be 0.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  // From 350 to 10 the difference wraps to 20; from 10 to 350 it wraps to 340 and becomes -20.
  // Exactly half a turn stays +180.
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
  float delta = DeltaAngle(current, target);
  // In reach, the caller's own target value is returned; otherwise the step runs toward current +
  // delta, which may lie outside 0 to 360. From 350 to 10, a limit of 30 gives 10 and a limit of 5
  // gives 355.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// Critically damped spring (Game Programming Gems 4, 1.10).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  // Keeps the division below finite when smoothTime is 0 or negative.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limits speed by limiting the distance the spring sees: maxSpeed 10 with smoothTime 0.5 pulls
  // as if the target were at most 5 away. The real target is kept in originalTo for the overshoot
  // test.
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step has passed the real target from either side; the value then stops on it
  // with zero velocity. The dt test avoids 0 / 0.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = dt > 0 ? (output - originalTo) / dt : 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  // Moves the target to the equivalent angle nearest to current, so the spring does not go the
  // long way round.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, dt, maxSpeed);
}

bool Approximately(float a, float b) {
  // The tolerance grows with the larger value but never drops below 0.000008, so numbers near zero
  // can still match.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

glm::vec3 Normalized(const glm::vec3& v) {
  float len = glm::length(v);
  // Short vectors give exactly zero, which AngleAxis, LookRotation and FromToRotation test for
  // with ==.
  return len > kEpsilon ? v / len : glm::vec3(0.0f);
}

glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0 ? v * (maxLength / len) : v;
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& n) {
  float sq = glm::dot(n, n);
  // n need not be unit length, as the division by sq allows for it. Without a usable normal v is
  // returned whole while Project returns zero, so the two parts still add up to v.
  if (sq < 1e-12f) return v;
  return v - n * (glm::dot(v, n) / sq);
}

glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
  float sq = glm::dot(onNormal, onNormal);
  if (sq < 1e-12f) return glm::vec3(0.0f);
  return onNormal * (glm::dot(v, onNormal) / sq);
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos would give NaN.
  float d = Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  float angle = Angle(from, to);
  // The sign tells which side of the axis the turn lies on: about kUp, from kForward to kRight is
  // +90 and to kLeft is -90. The axis need not be unit length.
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0.0f ? -angle : angle;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  glm::vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Clamp01(t); }

glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
  t = Clamp01(t);
  // Direction and length are blended separately: halfway between (2, 0, 0) and (0, 4, 0) points at
  // 45 degrees with length 3.
  float la = glm::length(a), lb = glm::length(b);
  if (la < kEpsilon || lb < kEpsilon) return Lerp(a, b, t);
  glm::vec3 na = a / la, nb = b / lb;
  float dot = Clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  // The part of nb at right angles to na; together they span the plane of the turn.
  glm::vec3 rel = nb - na * dot;
  float relLen = glm::length(rel);
  glm::vec3 dir = relLen > kEpsilon ? na * std::cos(theta) + rel / relLen * std::sin(theta) : na;
  return dir * LerpUnclamped(la, lb, t);
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime, float dt,
                     float maxSpeed) {
  glm::vec3 out;
  // Each axis is its own spring, so maxSpeed caps each component and not the length of the
  // velocity.
  for (int i = 0; i < 3; ++i) out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
  return out;
}

glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians, float maxMagnitude) {
  float lc = glm::length(current), lt = glm::length(target);
  // A zero vector has no direction to turn from or to, so the step goes straight toward the
  // target. Note that this overload takes radians, while the one for rotations takes degrees.
  if (lc < kEpsilon || lt < kEpsilon) return MoveTowards(current, target, maxMagnitude);
  glm::vec3 nc = current / lc, nt = target / lt;
  float angle = std::acos(Clamp(glm::dot(nc, nt), -1.0f, 1.0f));
  glm::vec3 dir = nt;
  if (angle > maxRadians) {
    glm::vec3 axis = glm::cross(nc, nt);
    // Opposite vectors have no cross product to turn about, so a perpendicular axis is picked;
    // kRight replaces kUp when nc is almost vertical, where kUp would vanish too.
    if (glm::length(axis) < kEpsilon) axis = std::fabs(nc.y) < 0.99f ? glm::cross(nc, kUp) : glm::cross(nc, kRight);
    dir = glm::angleAxis(maxRadians, glm::normalize(axis)) * nc;
  }
  float mag = MoveTowards(lc, lt, maxMagnitude);
  return dir * mag;
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
  glm::vec3 n = Normalized(axis);
  if (n == glm::vec3(0.0f)) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

glm::quat Euler(float x, float y, float z) { return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward); }

glm::quat Euler(const glm::vec3& d) { return Euler(d.x, d.y, d.z); }

glm::vec3 EulerAngles(const glm::quat& q) {
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[column][row]; the rotation is Ry * Rx * Rz.
  float m12 = m[2][1], m02 = m[2][0], m22 = m[2][2], m10 = m[0][1], m11 = m[1][1], m00 = m[0][0], m20 = m[0][2];
  // For Ry * Rx * Rz this matrix entry is minus the sine of the pitch. The clamp keeps asin from
  // returning NaN after rounding.
  float sx = Clamp(-m12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m02, m22);
    z = std::atan2(m10, m11);
  } else {
    // Looking straight up or down, yaw and roll turn about the same line and only their
    // combination is known. Roll is set to 0 and yaw takes it up: Euler(90, 30, 10) reads back as
    // yaw 20, roll 0.
    y = std::atan2(-m20, m00);
    z = 0.0f;
  }
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which would break the promised
    // range.
    if (d >= 359.9999f) d = 0.0f;
    return d;
  };
  return {wrap(x), wrap(y), wrap(z)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  glm::vec3 z = Normalized(forward);
  if (z == glm::vec3(0.0f)) return kIdentity;
  // up is only a hint for the roll: y is worked out again below, so that the three axes stand at
  // right angles even if up does not.
  glm::vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) {
    // Looking straight along up: pick any right axis.
    x = glm::cross(std::fabs(z.z) < 0.99f ? kForward : kRight, z);
  }
  x = glm::normalize(x);
  glm::vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
  glm::vec3 a = Normalized(from), b = Normalized(to);
  if (a == glm::vec3(0.0f) || b == glm::vec3(0.0f)) return kIdentity;
  float d = glm::dot(a, b);
  if (d > 0.999999f) return kIdentity;
  // Opposite directions leave both parts of the general formula near zero, so this makes a half
  // turn about some axis perpendicular to a.
  if (d < -0.999999f) {
    glm::vec3 axis = glm::cross(kRight, a);
    if (glm::length(axis) < kEpsilon) axis = glm::cross(kUp, a);
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  // Normalising (1 + cos, axis * sin) gives the half-angle quaternion without trigonometry: for 90
  // degrees, (1, axis) becomes 0.707 and 0.707 * axis.
  return glm::normalize(glm::quat(1.0f + d, glm::cross(a, b)));
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
  t = Clamp01(t);
  // q and -q are the same rotation; flipping the sign when the dot product is negative takes the
  // shorter way.
  glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
  return glm::normalize(
      glm::quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

float Angle(const glm::quat& a, const glm::quat& b) {
  float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // Angles under about 0.16 degrees read as 0, since acos is imprecise near 1. RotateTowards then
  // lands on its target instead of dividing by a tiny angle.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The share of the turn allowed in this step: 10 degrees out of 40 is t = 0.25, and the cap at 1
  // prevents overshoot.
  return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

glm::quat Inverse(const glm::quat& q) { return glm::inverse(q); }

bool IsFinite(float v) { return std::isfinite(v); }
bool IsFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine::math
