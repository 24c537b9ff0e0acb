/*
 * Runs the level selection screen by answering control callbacks, which scene data reaches through
 * the method names registered in Describe. Picking a level stores its index and scene name in
 * Globals and then loads the loading scene, which reads the name from there. OnStart puts the list
 * at its top and applies the stored music switch; after that OnFrame only turns the gear. Dialogs
 * are opened and closed through their objects' active flags, and each reference is tested before
 * use, so a scene may leave any of them unset.
 */
#include "game/flow/MainMenu.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "game/events/Globals.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(MainMenu);

namespace {
// The controller is looked up on each call because mInstance reads null once its scene is gone;
// without one the click is silent.
void Sound(ESFXID id) {
  if (SFXController* c = SFXController::mInstance.get()) c->PlaySFX(id, false);
}
}  // namespace

void MainMenu::Describe(engine::Fields& f) {
  f("m_SettingsGear", m_SettingsGear);
  f("m_SettingsDialog", m_SettingsDialog);
  f("m_LevelsScroller", m_LevelsScroller);
  f("lastScrollerPosition", lastScrollerPosition);
  f("bgmSource", bgmSource);
  f("m_QuitDialog", m_QuitDialog);
  f.Method("OpenFacebookPage", [this](const engine::MethodArg&) { OpenFacebookPage(); });
  f.Method("OpenTwitterPage", [this](const engine::MethodArg&) { OpenTwitterPage(); });
  f.Method("OpenSettings", [this](const engine::MethodArg&) { OpenSettings(); });
  f.Method("LoadScene", [this](const engine::MethodArg& a) { LoadScene(a.String()); });
  f.Method("OnLevelSelected", [this](const engine::MethodArg& a) { OnLevelSelected(a.Int()); });
  f.Method("OnScrollerValueChanged", [this](const engine::MethodArg&) { OnScrollerValueChanged(); });
  f.Method("OnMusicToggled", [this](const engine::MethodArg& a) { OnMusicToggled(a.Bool()); });
  f.Method("OnBackButton", [this](const engine::MethodArg&) { OnBackButton(); });
  f.Method("QuitGame", [this](const engine::MethodArg&) { QuitGame(); });
  f.Method("CancelQuit", [this](const engine::MethodArg&) { CancelQuit(); });
}

void MainMenu::OnStart() {
  if (engine::ScrollView* list = m_LevelsScroller.get()) {
    // The list's height comes from its layout, which the canvas applies only when it draws: lay
    // it out now, or the top would be worked out for an empty list.
    if (list->content)
      if (auto* layout = list->content->GetComponent<engine::LayoutGroup>()) layout->Apply();
    // 1 is the top of the list and 0 its bottom.
    list->SetVerticalNormalizedPosition(1.0f);
  }
  // Matches the position just set, so the first tick is measured from the top whatever value the
  // scene file gave.
  lastScrollerPosition = 1.0f;
  // With no stored switch the source is left as the scene set it up.
  if (bgmSource && engine::Preferences::HasKey(MUSIC_TOGGLE)) {
    if (engine::Preferences::GetInt(MUSIC_TOGGLE) == 1)
      bgmSource->Play();
    else
      bgmSource->Stop();
  }
}

void MainMenu::OnFrame() {
  // A fixed step per frame, as the gear has always turned.
  if (engine::SceneObject* gear = m_SettingsGear.get()) {
    engine::Transform& t = gear->transform();
    // Multiplying on the right turns the gear about its own z axis, whatever its starting tilt; at
    // half a degree a frame, a full turn takes 720 frames.
    t.SetLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(0.5f), glm::vec3(0, 0, 1)));
  }
}

void MainMenu::OpenFacebookPage() {
  Sound(ESFXID::BUTTON_FORWARD);
  engine::SystemBrowser::OpenPage("facebook");
}

void MainMenu::OpenTwitterPage() {
  Sound(ESFXID::BUTTON_FORWARD);
  engine::SystemBrowser::OpenPage("twitter");
}

void MainMenu::OpenSettings() {
  Sound(ESFXID::SETTINGS_DIALOG);
  if (!m_SettingsDialog) return;
  m_SettingsDialog->SetActive(true);
  if (auto* pop = m_SettingsDialog->GetComponentInChildren<engine::Animation>()) {
    pop->Stop();  // from its start every time the dialog opens
    pop->Play();
  }
}

void MainMenu::LoadScene(const std::string& sceneName) {
  // Must be set before the loading scene starts, since its loader takes the target from here.
  Globals::nextSceneName = sceneName;
  engine::SceneManager::LoadScene("LoadingScene");
}

void MainMenu::OnLevelSelected(int index) {
  Globals::currentLevelIndex = index;
  // Index 0 gives "tutorial_level" and 3 gives "level_3", the same names LevelNames::LevelNumber
  // turns back into 0 and 3.
  LoadScene(index == 0 ? std::string("tutorial_level") : "level_" + std::to_string(index));
}

void MainMenu::OnScrollerValueChanged() {
  if (!m_LevelsScroller) return;
  const float position = m_LevelsScroller->verticalNormalizedPosition();
  // One tick for more than a ninth of the scroll range. From 1.0, a move to 0.9 is silent (0.1),
  // but going on to 0.88 ticks (0.12) and becomes the new reference. The reference moves only on a
  // tick, so slow scrolling adds up instead of being lost.
  if (std::fabs(position - lastScrollerPosition) > 1.0f / 9.0f) {
    Sound(ESFXID::SCROLLING);
    lastScrollerPosition = position;
  }
}

void MainMenu::OnMusicToggled(bool isOn) {
  if (!bgmSource) return;
  // A paused source resumes where it was and one that is neither paused nor playing is started;
  // one already playing is left alone, so a repeated "on" does not restart the music.
  if (!isOn)
    bgmSource->Pause();
  else if (bgmSource->isPaused())
    bgmSource->UnPause();
  else if (!bgmSource->isPlaying())
    bgmSource->Play();
}

void MainMenu::OnBackButton() {
  // Without a quit dialog, back does nothing: it never quits unasked.
  if (!m_QuitDialog) return;
  if (m_QuitDialog->activeSelf()) {
    CancelQuit();
    return;
  }
  Sound(ESFXID::SETTINGS_DIALOG);
  m_QuitDialog->SetActive(true);
}

void MainMenu::QuitGame() {
  Sound(ESFXID::BUTTON_BACKWORD);
  // What the player chose must not be lost with the window.
  engine::Preferences::Save();
  engine::Engine::Get().RequestQuit();
}

void MainMenu::CancelQuit() {
  Sound(ESFXID::BUTTON_FORWARD);
  if (m_QuitDialog) m_QuitDialog->SetActive(false);
}
