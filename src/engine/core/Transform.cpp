/*
 * Keeps a local pose and derives the world pose from it on demand. Setters store local values and
 * call MarkDirty, which stamps a new version and flags the subtree; the next read of the matrix,
 * position or rotation runs UpdateWorld, which refreshes the ancestors first and then the cache.
 * World setters convert their argument into the parent's space, so the local pose is what counts.
 * A change to the local pose or the parent must end in MarkDirty, or readers get stale values.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {
namespace {
uint64_t g_versionCounter = 1;
}

Transform::~Transform() = default;

uint64_t Transform::globalVersion() { return g_versionCounter; }

glm::vec3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }

void Transform::SetLocalPosition(const glm::vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  localScale_ = s;
  MarkDirty();
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(math::Euler(d)); }
void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  localPosition_ = p;
  localRotation_ = glm::normalize(q);
  MarkDirty();
}

void Transform::MarkDirty() {
  // A clean transform has clean ancestors, so a dirty one has dirty descendants: stop there.
  version_ = ++g_versionCounter;
  // This stands before the dirty_ test because a transform that is still dirty can move again
  // after the scene has cleared its list. listedMoved_ keeps it from being listed twice in
  // between.
  if (watchMoves_ && !listedMoved_) {
    listedMoved_ = true;
    object().scene().moved_.push_back(this);
  }
  if (dirty_) return;
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

// Fills mutable caches, so const readers can call it. Asking the parent for its matrix cleans the
// chain above first, which upholds the rule MarkDirty relies on to stop early.
void Transform::UpdateWorld() const {
  if (!dirty_) return;
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  if (parent_) {
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return world_;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
  UpdateWorld();
  return glm::vec3(world_[3]);
}

glm::quat Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

glm::vec3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }

// Multiplies scales component by component and ignores rotations, so it is an approximation when a
// rotated object sits under a non-uniform scale.
glm::vec3 Transform::lossyScale() const {
  glm::vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

// The point goes through the inverse of the parent's matrix: under an unrotated parent at x = 10
// with scale 2, world x = 14 is stored as local x = 2.
void Transform::SetPosition(const glm::vec3& p) {
  if (parent_) {
    SetLocalPosition(glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f)));
  } else {
    SetLocalPosition(p);
  }
}

void Transform::SetRotation(const glm::quat& q) {
  if (parent_) {
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
  } else {
    SetLocalRotation(q);
  }
}

void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(math::Euler(d)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  if (parent_) {
    localPosition_ = glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f));
    localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
  } else {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
  }
  MarkDirty();
}

glm::vec3 Transform::forward() const { return rotation() * math::kForward; }
glm::vec3 Transform::right() const { return rotation() * math::kRight; }
glm::vec3 Transform::up() const { return rotation() * math::kUp; }
void Transform::SetForward(const glm::vec3& f) { SetRotation(math::LookRotation(f, math::kUp)); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(v, 0.0f));
}

// A local delta is rotated but not scaled, so its length is the world distance moved, whatever the
// object's scale.
void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

// The side of the product picks the frame: q on the left turns about world axes, on the right
// about the object's own.
void Transform::Rotate(const glm::vec3& eulerDegrees, bool worldSpace) {
  glm::quat q = math::Euler(eulerDegrees);
  if (worldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

void Transform::Rotate(const glm::vec3& axis, float degrees, bool worldSpace) {
  glm::quat q = math::AngleAxis(degrees, axis);
  if (worldSpace) {
    SetRotation(q * rotation());
  } else {
    SetLocalRotation(localRotation_ * q);
  }
}

// Turns the offset from the pivot and adds it back: from (2, 0, 0), half a turn about y around (1,
// 0, 0) takes the offset (1, 0, 0) to (-1, 0, 0), so the object lands on the origin.
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  glm::quat q = math::AngleAxis(degrees, axis);
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  glm::vec3 dir = worldPoint - position();
  if (glm::length(dir) < math::kEpsilon) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent_) return;
  if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
  // Read the world pose before the links change; afterwards it would be computed against the new
  // parent.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPose) {
    if (parent_) {
      glm::vec3 ps = parent_->lossyScale();
      // World scale 2 under a parent scale of 4 becomes local 0.5. Where the parent's scale is 0
      // there is no quotient, and the world value is taken as it is.
      localScale_ =
          glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                    ps.z != 0 ? worldScale.z / ps.z : worldScale.z);
      localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * worldRot);
      localPosition_ = glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(worldPos, 1.0f));
    } else {
      localScale_ = worldScale;
      localRotation_ = worldRot;
      localPosition_ = worldPos;
    }
  }
  dirty_ = false;  // force a full propagation
  MarkDirty();
  object().OnParentChanged();
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Removing the object first makes the clamp fit the shortened list: with three children, index 9
// becomes 2, the last place. Without a parent nothing happens.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

// With a slash, the first name must be a direct child, and children of the same name are tried in
// turn. A single name is looked for among direct children, then depth first below them; the last
// name of a path is too, so "Rig/Spine" also finds a Spine deeper inside Rig.
Transform* Transform::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->object().name() == head) {
      if (slash == std::string_view::npos) return c;
      if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
  }
  if (slash == std::string_view::npos) {
    // Not a direct child: search deeper.
    for (Transform* c : children_)
      if (Transform* t = c->Find(path)) return t;
  }
  return nullptr;
}

// The walk starts at this object itself, which lets SetParent refuse to make a transform its own
// parent.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

}  // namespace engine
