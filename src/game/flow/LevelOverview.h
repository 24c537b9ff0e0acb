// The level's opening camera tour. It flies the main camera through the waypoints below its
// object at a constant speed and ends at the pose the camera had when the level loaded (the
// gameplay camera's), then reports ON_LEVEL_OVERVIEW_FINISHED every frame until it is stopped.
// The game controller starts it when a level is first visited and stops it on that report or
// when the player skips the tour. While it runs, the main camera's brain is switched off.
//
// Waypoints: the object's own transform and every active transform below it, depth first. The
// first two (the object itself and the container below it) are not visited: the tour starts at
// the third and flies leg by leg to the last, which takes the camera's starting pose.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class LevelOverview : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Transform>> m_Transforms;  // taken at creation
  int m_CurrentIndex = 2;                                    // the waypoint the current leg flies to
  engine::Ref<engine::SceneObject> m_Camera;                 // the main camera (found at creation if not set)
  engine::Ref<engine::Transform> m_To;                       // end of the current leg
  glm::vec3 m_FromPosition{0.0f};                            // start of the current leg
  glm::quat m_FromRotation{1, 0, 0, 0};
  float m_ConstantSpeed = 10.0f;       // world units per second
  float m_Speed = 0.0f;                // leg parameter per second
  float m_ElapsedTime = 0.0f;          // leg parameter, 0 to 1
  bool m_InterplationAllowed = false;  // the tour is running

  void Initalize();
  void Stop();
  bool isRunning() const { return m_InterplationAllowed; }
  // The tour has reached its end and is reporting it.
  bool finished() const { return m_InterplationAllowed && finished_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;

 private:
  void StartLeg(const glm::vec3& fromPosition, const glm::quat& fromRotation, int toIndex);
  void SetBrain(bool on);

  bool finished_ = false;
};
