// The gameplay camera's rewind and death handling, on the main camera. It is rewindable: the
// rewind plays the camera's own recorded path back with the brain switched off, and afterwards
// every free-look camera is told how far the camera moved, so it carries on from the rewound pose
// instead of sweeping back. A death lets go of the character (the state-driven camera's follow
// target is cleared) and that is recorded, so rewinding past the death follows again; a restart
// or a revive takes the character back, and a revive warps the free-look cameras to it.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class CameraBrain;
class FreeLookCamera;
class StateDrivenCamera;
class Transform;
}  // namespace engine

class CameraManager : public TimeRewindable {
 public:
  enum class ERewindState : int { DEFAULT = 0, PLAYER_DIED = 1 };

  // The cameras' follow target; when not set, the state-driven camera's follow at creation.
  engine::Ref<engine::Transform> m_TrackTransform;
  ERewindState m_CurrentState = ERewindState::DEFAULT;
  engine::Ref<engine::CameraBrain> brain;  // on the same object (found at creation)
  engine::Ref<engine::StateDrivenCamera> m_StateDrivenCamera;
  std::vector<engine::Ref<engine::FreeLookCamera>> m_FreeLookCameras;  // every one in the scene
  glm::vec3 startPosition{0.0f};

  int GetState() override;
  void RestoreState(int state) override;
  void OnStateChanged(EControllerState newState) override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;

 private:
  void Follow();
  void WarpFreeLooks(const glm::vec3& delta);
};
