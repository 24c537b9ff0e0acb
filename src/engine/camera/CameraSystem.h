// The virtual cameras and brains of a scene. Once per frame, after every late-frame hook (so
// targets have moved for the frame), it updates each top-level virtual camera once and then
// each enabled brain; with no enabled brain nothing moves.
#pragma once

#include <vector>

#include "engine/core/SceneSystem.h"

namespace engine {

class CameraBrain;
class VirtualCameraBase;

class CameraSystem final : public SceneSystem {
 public:
  void Add(VirtualCameraBase& camera);
  void Remove(VirtualCameraBase& camera);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);
  int NextActivationOrder() { return ++activations_; }

  // Enabled cameras and brains, in the order they were enabled.
  const std::vector<VirtualCameraBase*>& cameras() const { return cameras_; }
  const std::vector<CameraBrain*>& brains() const { return brains_; }
  // Enabled cameras that brains choose from (those that are not children of a manager).
  std::vector<VirtualCameraBase*> TopLevelCameras() const;

  void AfterLateFrame() override;

 private:
  std::vector<VirtualCameraBase*> cameras_;
  std::vector<CameraBrain*> brains_;
  int activations_ = 0;
};

}  // namespace engine
