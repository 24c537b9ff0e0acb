// The tutorial's catch volume and its end. Falling into the volume does not kill: the camera
// holds still for a moment, the character reappears four metres above the last station reached
// (lastPosition), at rest, and the camera picks it up again without a sweep. The skip button ends
// the tutorial for good, as OK on its last message does. While the tutorial scene runs,
// Globals::s_IsTutorialActive is set and damage is ignored.
//
// Back (Escape, B, the phone's back key) opens m_SkipDialog, which asks whether to leave; the
// player's input is frozen while it is open. The level clock running out here costs nothing: the
// tutorial never kills and has no game over, so the clock gets kTimeTopUp seconds more and play
// goes on. (The clock holds while a message keeps the player still.)
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class CameraBrain;
class StateDrivenCamera;
}  // namespace engine

class TutorialManager : public engine::Component {
 public:
  engine::Ref<engine::CameraBrain> brain;                      // on the main camera, found at creation
  engine::Ref<engine::StateDrivenCamera> m_StateDrivenCamera;  // found at creation
  glm::vec3 lastPosition{0.0f};                                // the respawn point
  engine::Ref<engine::SceneObject> Player;
  engine::Ref<engine::SceneObject> m_SkipDialog;  // optional
  static constexpr int kTimeTopUp = 60;

  void SkipTutorial();
  void OpenSkipDialog();
  void CloseSkipDialog();
  bool respawning() const { return respawning_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Sequence Respawn();
  void MoreTime();
  bool respawning_ = false;
};
