// The gameplay camera's framing while the character holds on to something: hanging from a ledge,
// on a ladder or a climbing wall, lowering itself over an edge or jumping between holds. It sits
// on the camera rig beside CameraRecentering and works on every free-look camera under it.
//
// Hanging, the character's hands and the ledge are at the height the running camera aims at: it
// would aim into the ledge, and, on the far side of a lip, come in to its minimum distance in
// front of the character's arms. While holding on, the orbit's centre is raised above the hands
// (m_HoldTargetOffset) and the camera keeps a larger distance (m_HoldMinimumDistance); and a camera
// left on the wall's side of the character (more than m_SwingFrom degrees from behind it, looking
// at its face through the wall) swings round until it is within m_SwingTo degrees of behind it,
// unless the player is turning it. That is no recentring behind a runner: a camera on the wall's
// side shows nothing of the climb, whatever the player's choice of recentring.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class FreeLookCamera;
}

namespace Varnhal::ThirdPersonSystem {
class ThirdPersonSystem;
}

class CameraHoldFraming : public engine::Component {
 public:
  glm::vec3 m_HoldTargetOffset{0.0f, 2.1f, 0.0f};  // the orbit's centre above the feet while holding on
  float m_HoldMinimumDistance = 1.5f;              // metres
  float m_EaseTime = 0.25f;                        // seconds to move most of the way between framings
  float m_SwingFrom = 90.0f;                       // degrees from behind the character
  float m_SwingTo = 45.0f;
  float m_SwingTime = 0.5f;  // seconds to swing most of the way round

  // Whether the character's active ability holds it to a wall, a ledge or a ladder (or carries
  // it between such holds).
  static bool HoldsOn(const Varnhal::ThirdPersonSystem::ThirdPersonSystem& character);

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  struct Framed {
    engine::Ref<engine::FreeLookCamera> camera;
    glm::vec3 baseOffset{0.0f};  // the rig's own framing, for the running character
    float baseMinimumDistance = 0.0f;
    float hold = 0.0f;  // 0 running framing, 1 holding framing
    bool swinging = false;
  };
  void Frame(Framed& f, float dt);
  std::vector<Framed> framed_;
};
