// A hint zone of the tutorial: its hint object shows while the player stands inside and hides
// when the player leaves, also when the player was moved out without a leave notification (a
// respawn): a physics step with no stay notification since the last one hides it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TutorialTrigger : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> tutorialReference;  // the hint
  bool stays = false;
  bool enterTrigger = false;

  void Describe(engine::Fields& f) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnPhysicsStep() override;
};
