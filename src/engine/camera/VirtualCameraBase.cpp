/*
 * Finds the targets a virtual camera works with, keeps its registration with the scene's
 * CameraSystem in step with being enabled, and shifts its stored state when a target jumps. Target
 * lookup climbs from manager to manager until one has a target. The state starts from the object's
 * own transform, and the transform is written back from it after a warp.
 */
#include "engine/camera/VirtualCameraBase.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

Transform* VirtualCameraBase::Follow() const {
  if (Transform* t = m_Follow.get()) return t;
  VirtualCameraBase* parent = ParentCamera();
  return parent ? parent->Follow() : nullptr;
}

Transform* VirtualCameraBase::LookAt() const {
  if (Transform* t = m_LookAt.get()) return t;
  VirtualCameraBase* parent = ParentCamera();
  return parent ? parent->LookAt() : nullptr;
}

VirtualCameraBase* VirtualCameraBase::ParentCamera() const {
  // The search starts above this object, so a manager never finds itself and the climb in Follow
  // and LookAt ends at the root.
  for (SceneObject* o = object().parentObject(); o; o = o->parentObject())
    for (auto* c : o->GetComponents<VirtualCameraBase>())
      if (c->IsManager()) return c;
  return nullptr;
}

bool VirtualCameraBase::IsLive() const {
  for (CameraBrain* brain : scene().System<CameraSystem>().brains())
    if (brain->isActiveAndEnabled() && brain->IsLive(*this)) return true;
  return false;
}

void VirtualCameraBase::OnTargetObjectWarped(Transform* target, const glm::vec3& delta) {
  // Without a valid state there is nothing to shift, since the next update places the camera
  // undamped anyway.
  if (!target || !stateValid_) return;
  if (target == Follow()) {
    state_.position += delta;
    ApplyStateToTransform();
  }
}

void VirtualCameraBase::ApplyStateToTransform() {
  transform().SetPositionAndRotation(state_.position, state_.rotation);
}

void VirtualCameraBase::Describe(Fields& f) {
  f("m_Priority", m_Priority);
  f("m_Follow", m_Follow);
  f("m_LookAt", m_LookAt);
  f("m_FieldOfView", m_FieldOfView);
  if (f.reading())
    f.Require(m_FieldOfView > 0 && m_FieldOfView < 180, "m_FieldOfView", "must be between 0 and 180 degrees");
}

void VirtualCameraBase::OnCreate() {
  state_.position = transform().position();
  state_.rotation = transform().rotation();
  state_.fieldOfView = m_FieldOfView;
}

void VirtualCameraBase::OnEnable() {
  CameraSystem& system = scene().System<CameraSystem>();
  // Numbered before Add, so the camera is registered with its new order.
  activationOrder_ = system.NextActivationOrder();
  system.Add(*this);
}

void VirtualCameraBase::OnDisable() { scene().System<CameraSystem>().Remove(*this); }

}  // namespace engine
