// Conversions between our vectors and rotations (GLM) and Bullet's. Internal to the physics layer.
#pragma once

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::bt {

inline btVector3 V(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 V(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion Q(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat Q(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform T(const glm::vec3& p, const glm::quat& q) { return btTransform(Q(q), V(p)); }

}  // namespace engine::bt
