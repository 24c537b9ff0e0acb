// Vector and rotation helpers the game's movement code speaks in.
//
// World axes: +x is right, +y is up, +z is forward. A positive angle about +y turns forward toward
// right (seen from above, clockwise). Euler angles are in degrees and applied z, then x, then y,
// so Euler(pitch, yaw, roll) = yaw * pitch * roll. The renderer maps this onto OpenGL's frame.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline const glm::vec3 kUp{0, 1, 0};
inline const glm::vec3 kDown{0, -1, 0};
inline const glm::vec3 kForward{0, 0, 1};
inline const glm::vec3 kBack{0, 0, -1};
inline const glm::vec3 kRight{1, 0, 0};
inline const glm::vec3 kLeft{-1, 0, 0};
inline const glm::vec3 kZero{0, 0, 0};
inline const glm::vec3 kOne{1, 1, 1};
inline const glm::quat kIdentity{1, 0, 0, 0};

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);  // clamped to [0, 1]
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference, degrees
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = 1e30f);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed = 1e30f);
bool Approximately(float a, float b);
float Sign(float v);  // 1 for v >= 0, else -1

glm::vec3 Normalized(const glm::vec3& v);  // zero for (near) zero vectors
glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength);
glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal);
glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal);
float Angle(const glm::vec3& from, const glm::vec3& to);  // unsigned, degrees
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);  // t clamped
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime, float dt,
                     float maxSpeed = 1e30f);
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians, float maxMagnitude);

glm::quat Euler(float x, float y, float z);
glm::quat Euler(const glm::vec3& degrees);
glm::vec3 EulerAngles(const glm::quat& q);  // each in [0, 360)
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);  // t clamped, shortest path
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);   // normalised lerp, shortest path
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
float Angle(const glm::quat& a, const glm::quat& b);  // degrees
glm::quat Inverse(const glm::quat& q);

bool IsFinite(float v);
bool IsFinite(const glm::vec3& v);
bool IsFinite(const glm::quat& q);

}  // namespace engine::math
