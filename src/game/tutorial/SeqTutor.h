// A tutorial station: a trigger volume that, when the player first reaches it, becomes the
// place a fall puts the player back to (unless m_OverrideLastPosition is off), waits
// m_ShowUpDelay, opens the message box (freezing input) and plays the station's messages one
// after another. After the last message's time the station is cleared; the box stays open until
// the player presses OK. Reaching the station again while its messages play changes nothing.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/tutorial/TutorialData.h"

class TutorialManager;
class TutorialMessageBox;

class SeqTutor : public engine::Component {
 public:
  float m_ShowUpDelay = 0.5f;  // seconds of game time
  std::vector<TutorialData> data;
  engine::Ref<TutorialMessageBox> m_MessageBoxHandle;
  bool cleared = false;
  engine::Ref<TutorialManager> m_Manager;  // found at creation
  engine::Ref<engine::SceneObject> m_TutorIndicator;
  bool m_OverrideLastPosition = true;

  // Whether the station's messages are under way.
  bool playing() const { return playing_; }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Sequence Play();
  bool playing_ = false;
};
