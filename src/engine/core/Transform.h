// Position, rotation and scale of a scene object, local to its parent, and the hierarchy.
// World values are computed on demand and cached; every change bumps a version number that
// systems (physics, rendering) compare to notice that game code moved something.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  // Local pose.
  const glm::vec3& localPosition() const { return localPosition_; }
  const glm::quat& localRotation() const { return localRotation_; }
  const glm::vec3& localScale() const { return localScale_; }
  glm::vec3 localEulerAngles() const;
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  void SetLocalEulerAngles(const glm::vec3& degrees);
  void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  // World pose.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 eulerAngles() const;
  glm::vec3 lossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;

  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  void SetForward(const glm::vec3& f);

  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;         // rotation only
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;  // rotation only
  glm::vec3 TransformVector(const glm::vec3& v) const;            // rotation and scale
  glm::vec3 InverseTransformVector(const glm::vec3& v) const;

  void Translate(const glm::vec3& delta, bool worldSpace = false);
  void Rotate(const glm::vec3& eulerDegrees, bool worldSpace = false);
  void Rotate(const glm::vec3& axis, float degrees, bool worldSpace = false);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool keepWorldPose = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // A descendant by name, or a path of names separated by '/' ("Rig/Hips/Spine").
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself

  // Bumped whenever this transform's world pose may have changed (its own or an ancestor's).
  uint64_t version() const {
    UpdateWorld();  // a clean transform passes its next change on to its children
    return version_;
  }
  // The newest version handed out to any transform: unchanged means no transform anywhere has
  // moved since it was last read (the physics world syncs its bodies before a query only then).
  static uint64_t globalVersion();

  // From now on the scene lists this transform among its moved ones each time it moves, until it
  // clears the list (Scene::movedTransforms): the physics world watches the transforms of its
  // colliders and bodies, so that syncing before a query looks only at those that moved.
  void WatchMoves() { watchMoves_ = true; }

 private:
  friend class Scene;
  void MarkDirty();
  void UpdateWorld() const;

  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable glm::mat4 world_{1.0f};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  bool watchMoves_ = false;
  bool listedMoved_ = false;  // in the scene's list of moved transforms
  uint64_t version_ = 0;
};

}  // namespace engine
