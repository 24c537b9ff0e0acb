// The slow-motion switch: the slow button (or the key Y) turns slow motion on and off. While it is
// on, the moving hazards run at m_TimeSlowScale of their speed (they read Globals::timeSlowScale),
// the rigid bodies with a TimeSlowListener hold still, and the slow-motion effect is shown.
// The switch is not tied to the game state, the rewind or any preference.
//
// The key Y and the slow button of the input manager may both report one press, in the same
// frame or, depending on which component runs first, one frame apart; a press is therefore
// counted once however many of them report it: a report in the frame right after a frame that
// had one is the same press.
//
// A level starts with slow motion off, whatever the previous scene left in Globals.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Varnhal::ThirdPersonSystem {
class InputManager;
}
namespace engine {
class SceneObject;
}
class TimeEffect;

class TimeSlowController : public engine::Component {
 public:
  engine::Ref<Varnhal::ThirdPersonSystem::InputManager> m_InputManager;
  engine::Ref<engine::SceneObject> _effect;  // carries the slow-motion TimeEffect
  bool m_Active = false;
  float m_TimeSlowScale = 0.5f;  // speed factor of the moving hazards while slow motion is on

  // The TimeEffect on _effect, or null.
  TimeEffect* effect() const;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Toggle();

  bool pressedLastFrame_ = false;
};
