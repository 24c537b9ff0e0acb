/*
 * Shows and hides the tutorial's message box and keeps the player's input in step with it. Open
 * freezes the input, fills the box and activates its object; SwitchMessage then replaces only the
 * contents, and Close undoes the freeze. OnOK closes the box and, when exitTutorial is set, first
 * ends the tutorial through EndTutorial, which needs no box and so also serves callers without
 * one.
 */
#include "game/tutorial/TutorialMessageBox.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/Scene.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/Dedication.h"

ENGINE_REGISTER_COMPONENT(TutorialMessageBox);

using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void TutorialMessageBox::Describe(engine::Fields& f) {
  f("m_HeaderTextComp", m_HeaderTextComp);
  f("m_MessageTextComp", m_MessageTextComp);
  f("m_CloseBtn", m_CloseBtn);
  f("exitTutorial", exitTutorial);
  f("imageRefrences", imageRefrences);
  f("m_TouchAnchor", m_TouchAnchor);
  f("m_TouchPosition", m_TouchPosition);
  f.Method("OnOK", [this](const engine::MethodArg&) { OnOK(); });
}

void TutorialMessageBox::OnCreate() {
  // The default anchor of -1 fails this test, so a box without a touch place keeps its layout.
  const bool onCanvas =
      m_TouchAnchor.x >= 0.0f && m_TouchAnchor.x <= 1.0f && m_TouchAnchor.y >= 0.0f && m_TouchAnchor.y <= 1.0f;
  if (!onCanvas || !Varnhal::ThirdPersonSystem::MobileInputController::TouchControlsEnabled()) return;
  if (engine::RectTransform* rect = GetComponent<engine::RectTransform>()) {
    // Anchors and pivot share one point, so (0.5, 1) hangs the box by its own top middle from the
    // canvas's top middle.
    rect->anchorMin = rect->anchorMax = rect->pivot = m_TouchAnchor;
    rect->anchoredPosition = m_TouchPosition;
  }
}

bool TutorialMessageBox::isOpen() const { return object().activeSelf(); }

void TutorialMessageBox::ShowImage(int refIndex) {
  if (refIndex == -1) return;
  // With 3 images, 0 to 2 are valid. A bad index or an empty slot is logged and leaves the current
  // picture as it was.
  if (refIndex < 0 || refIndex >= static_cast<int>(imageRefrences.size()) || !imageRefrences[refIndex]) {
    engine::Log::Error("TutorialMessageBox on \"" + object().name() + "\": no reference image " +
                       std::to_string(refIndex) + " (it has " + std::to_string(imageRefrences.size()) + ")");
    return;
  }
  // Hide first, then show: when the same image is asked for again, the other order would leave it
  // hidden.
  if (m_CurrentImageRef) m_CurrentImageRef->SetActive(false);
  m_CurrentImageRef = imageRefrences[refIndex];
  m_CurrentImageRef->SetActive(true);
}

void TutorialMessageBox::Open(float /*delay*/, const std::string& header, const std::string& message,
                              bool shouldShowCloseBtn, int refIndex, bool exit) {
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_DISABLE_INPUT);
  // The controls the messages speak of stay in sight, greyed, while the player stands still.
  for (auto* touch : scene().FindObjectsOfType<Varnhal::ThirdPersonSystem::MobileInputController>()) touch->ShowHeld();
  if (m_HeaderTextComp) m_HeaderTextComp->text = header;
  if (m_MessageTextComp) m_MessageTextComp->text = message;
  if (m_CloseBtn) m_CloseBtn->SetActive(shouldShowCloseBtn);
  exitTutorial = exit;
  // The same rule as a switch of message: a box opened with an image shows it even when none
  // was shown before.
  ShowImage(refIndex);
  // Activated last, once the new contents are in place.
  object().SetActive(true);
}

// Leaves exitTutorial alone, so the value set when the box was opened still decides what OK does.
void TutorialMessageBox::SwitchMessage(const std::string& header, const std::string& message, bool shouldShowCloseBtn,
                                       int refIndex) {
  if (m_HeaderTextComp) m_HeaderTextComp->text = header;
  if (m_MessageTextComp) m_MessageTextComp->text = message;
  if (m_CloseBtn) m_CloseBtn->SetActive(shouldShowCloseBtn);
  ShowImage(refIndex);
}

void TutorialMessageBox::Close() {
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_ENABLE_INPUT);
  object().SetActive(false);
  // A box reopened with -1 shows no picture, since ShowImage returns before activating one.
  if (m_CurrentImageRef) m_CurrentImageRef->SetActive(false);  // it stays current
}

void TutorialMessageBox::EndTutorial() {
  engine::Preferences::SetInt(Dedication::SKIP_TUTORIAL, 1);
  // Saved at once, so the choice does not depend on a later save.
  engine::Preferences::Save();
  Globals::s_IsTutorialActive = false;
  // Named before the load starts, because the loading screen goes on to this scene.
  Globals::nextSceneName = "LevelSelection";
  engine::SceneManager::LoadSceneAsync("LoadingScene");
}

void TutorialMessageBox::OnOK() {
  // The load is asynchronous, so Close still runs afterwards, hiding the box and giving the input
  // back.
  if (exitTutorial) EndTutorial();
  Close();
}
