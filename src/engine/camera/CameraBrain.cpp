/*
 * Runs the hand-over to the best enabled camera through blender_ and copies the resulting pose to
 * the object's transform and Camera. ManualUpdate does this work each frame and must come after
 * the cameras' own update. OnEnable only leaves a flag, which the next ManualUpdate turns into a
 * blend from wherever the object stands.
 */
#include "engine/camera/CameraBrain.h"

#include "engine/camera/CameraSystem.h"
#include "engine/camera/StateDrivenCamera.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::CameraBrain);

void CameraBrain::Describe(Fields& f) {
  f("m_DefaultBlend", m_DefaultBlend);
  f("m_IgnoreTimeScale", m_IgnoreTimeScale);
}

// On the first enable everEnabled_ is still false, so the first frame goes through SwitchTo; later
// enables start from the pose left behind.
void CameraBrain::OnEnable() {
  scene().System<CameraSystem>().Add(*this);
  blendFromPose_ = everEnabled_;
  everEnabled_ = true;
}

void CameraBrain::OnDisable() { scene().System<CameraSystem>().Remove(*this); }

bool CameraBrain::IsLive(const VirtualCameraBase& camera) const {
  for (VirtualCameraBase* c : {blender_.active(), blender_.outgoing()}) {
    if (!c) continue;
    if (c == &camera) return true;
    if (auto* manager = dynamic_cast<StateDrivenCamera*>(c); manager && manager->IsLiveChild(camera)) return true;
  }
  return false;
}

bool CameraBrain::SettledState(CameraState& out) const {
  if (!isActiveAndEnabled()) return false;
  VirtualCameraBase* live = blender_.active();
  // Rigs can nest, so this descends until it meets a plain camera, or a manager with no live
  // child, whose own state then serves.
  while (auto* manager = dynamic_cast<StateDrivenCamera*>(live)) {
    VirtualCameraBase* child = manager->LiveChild();
    if (!child) break;
    live = child;
  }
  if (!live || !live->stateValid()) return false;
  out = live->State();
  return true;
}

void CameraBrain::ManualUpdate(float dt, const std::vector<VirtualCameraBase*>& cameras) {
  VirtualCameraBase* best = nullptr;
  for (VirtualCameraBase* c : cameras) {
    if (!c->isActiveAndEnabled()) continue;
    // Two cameras of priority 10 with activation orders 3 and 5 give the one with 5.
    if (!best || c->m_Priority > best->m_Priority ||
        (c->m_Priority == best->m_Priority && c->activationOrder() > best->activationOrder()))
      best = c;
  }
  if (blendFromPose_) {
    blendFromPose_ = false;
    CameraState here;
    here.position = transform().position();
    here.rotation = transform().rotation();
    if (auto* cam = GetComponent<Camera>()) here.fieldOfView = cam->fieldOfView;
    blender_.BlendFromPose(here, best, m_DefaultBlend);
  } else {
    blender_.SwitchTo(best, m_DefaultBlend);
  }
  // A failed or non-finite update returns before anything is written, so output_ and the transform
  // keep the last good pose.
  CameraState out = output_;
  if (!blender_.Update(dt, out) || !out.IsFinite()) return;
  output_ = out;
  transform().SetPositionAndRotation(output_.position, output_.rotation);
  if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = output_.fieldOfView;
}

}  // namespace engine
