/*
 * Plays a list of timed messages once, when the player enters the trigger. OnTriggerEnter turns
 * away other objects and repeat visits, then starts Play, which runs across frames and drives the
 * message box through Open and SwitchMessage.
 */
#include "game/tutorial/SeqTutor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialMessageBox.h"

ENGINE_REGISTER_COMPONENT(SeqTutor);

void SeqTutor::Describe(engine::Fields& f) {
  f("m_ShowUpDelay", m_ShowUpDelay);
  f("data", data);
  f("m_MessageBoxHandle", m_MessageBoxHandle);
  f("cleared", cleared);
  f("m_Manager", m_Manager);
  f("m_TutorIndicator", m_TutorIndicator);
  f("m_OverrideLastPosition", m_OverrideLastPosition);
  if (f.reading()) {
    f.Require(m_ShowUpDelay >= 0, "m_ShowUpDelay", "must not be negative");
    f.Require(!data.empty(), "data", "a station needs at least one message");
  }
}

void SeqTutor::OnCreate() {
  if (!m_Manager) m_Manager = scene().FindObjectOfType<TutorialManager>();
}

void SeqTutor::OnTriggerEnter(engine::Collider& other) {
  if (!other.object().CompareTag("Player") || cleared || playing_) return;
  if (m_TutorIndicator) {
    scene().Destroy(*m_TutorIndicator);
    m_TutorIndicator.reset();
  }
  // Set before the show-up delay, so a fall during the wait already returns the player here.
  if (m_OverrideLastPosition && m_Manager) m_Manager->lastPosition = transform().position();
  StartSequence(Play());
}

engine::Sequence SeqTutor::Play() {
  playing_ = true;
  co_await engine::WaitSeconds(m_ShowUpDelay);
  TutorialMessageBox* box = m_MessageBoxHandle.get();
  if (box) {
    // Opened blank, without button or picture change; the loop fills it in.
    box->Open(m_ShowUpDelay, "", "", false, -1, false);
    // Must follow Open, which has just set the flag to false.
    if (!data.empty()) box->exitTutorial = data.front().exit;
  }
  for (const TutorialData& entry : data) {
    if (box)
      box->SwitchMessage(entry.header, entry.MessageForPlayer(), entry.shouldShowCloseButton,
                         entry.RefIndexForPlayer());
    // With a 0.5 s show-up delay and messages of 2 s and 3 s, the station is cleared about 5.5 s
    // after entry.
    co_await engine::WaitSeconds(entry.delayTime);
  }
  cleared = true;
  playing_ = false;
}
