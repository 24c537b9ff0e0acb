#include "engine/camera/CameraSystem.h"

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Before the audio system, whose spatial sources listen from the main camera.
ENGINE_REGISTER_SCENE_SYSTEM(engine::CameraSystem, 900);

void CameraSystem::Add(VirtualCameraBase& camera) {
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}
void CameraSystem::Remove(VirtualCameraBase& camera) { std::erase(cameras_, &camera); }
void CameraSystem::Add(CameraBrain& brain) {
  if (std::find(brains_.begin(), brains_.end(), &brain) == brains_.end()) brains_.push_back(&brain);
}
void CameraSystem::Remove(CameraBrain& brain) { std::erase(brains_, &brain); }

std::vector<VirtualCameraBase*> CameraSystem::TopLevelCameras() const {
  std::vector<VirtualCameraBase*> out;
  for (VirtualCameraBase* c : cameras_)
    if (!c->ParentCamera()) out.push_back(c);
  return out;
}

void CameraSystem::AfterLateFrame() {
  if (brains_.empty()) return;
  const float dt = brains_.front()->m_IgnoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  const std::vector<VirtualCameraBase*> top = TopLevelCameras();
  for (VirtualCameraBase* c : top) c->UpdateCameraState(dt);
  // A copy: a brain's update never changes the list, but keep the walk safe regardless.
  const std::vector<CameraBrain*> brains = brains_;
  for (CameraBrain* b : brains) b->ManualUpdate(dt, top);
}

}  // namespace engine
