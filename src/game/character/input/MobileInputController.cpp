/*
 * Binds the touch widgets below this object to one character input component and switches them on
 * and off as input is enabled or disabled. OnCreate does the binding and subscribes to both
 * events; without touch support or an input component it stops early and leaves the controls
 * unbound. Show, Hide and ShowHeld then combine two switches: whether the widgets are active, and
 * whether their canvas group accepts touches.
 */
#include "game/character/input/MobileInputController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/CanvasGroup.h"
#include "game/character/input/CameraScroller.h"
#include "game/character/input/InputManager.h"
#include "game/character/input/MobileButton.h"
#include "game/character/input/MobileJoystick.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/LevelNames.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::MobileInputController);

void MobileInputController::Describe(engine::Fields& f) {
  f("m_Character", m_Character);
  f("m_AutoTargetCharacter", m_AutoTargetCharacter);
}

void MobileInputController::OnCreate() {
  if (!s_TouchControlsEnabled) {
    engine::Log::Info("No touch screen: the touch controls are off (--touch shows them)");
    object().SetActive(false);
    return;
  }
  if (!m_Character && m_AutoTargetCharacter) m_Character = scene().FindObjectOfType<InputManager>();
  InputManager* input = m_Character.get();
  if (!input) {
    engine::Log::Warning("Touch controls \"" + object().name() + "\" have no character input to drive");
    return;
  }
  // From here the input component adds the touch stick and look to the device axes, so keyboard
  // and pads keep working.
  input->touchControls = true;

  m_Buttons.clear();
  for (MobileButton* b : object().GetComponentsInChildren<MobileButton>(true)) {
    b->SetInputManager(input);
    m_Buttons.emplace_back(b);
  }
  m_Movement = object().GetComponentInChildren<MobileJoystick>(true);
  if (m_Movement) m_Movement->SetInputManager(input);
  m_CameraController = object().GetComponentInChildren<CameraScroller>(true);
  if (m_CameraController) m_CameraController->SetInputManager(input);
  // ShowHeld and OnLateFrame do nothing until this is set.
  bound_ = true;

  GlobalEvents::AddEvent(
      EventsRegister::EVENT_DISABLE_INPUT,
      Bound(this, [](MobileInputController& c, engine::SceneObject*, const EventParam&) { c.Hide(); }));
  GlobalEvents::AddEvent(
      EventsRegister::EVENT_ENABLE_INPUT,
      Bound(this, [](MobileInputController& c, engine::SceneObject*, const EventParam&) { c.Show(); }));
  // The controls start shown, and the rewind button keeps its lock from the start.
  Show();
}

void MobileInputController::Hide() {
  engine::Log::Info("Touch controls hidden");
  shown_ = false;
  held_ = false;
  SetControlsActive(false);
  if (m_Movement) m_Movement->ResetHandleStick();
  // Undoes the dimming and blocking a preceding ShowHeld may have left on the group.
  SetTouchable(true);
}

void MobileInputController::Show() {
  engine::Log::Info("Touch controls shown");
  shown_ = true;
  held_ = false;
  SetTouchable(true);
  SetControlsActive(true);
}

// Afterwards held() is true but shown() is false, since Hide cleared it. The state lasts until
// Show or Hide is called.
void MobileInputController::ShowHeld() {
  if (!bound_) return;
  // Hidden first, so that every finger on them is let go and the stick is centred.
  Hide();
  held_ = true;
  SetTouchable(false);
  SetControlsActive(true);
}

// The rewind lock is tested first, so it applies outside levels too. A button with m_FirstLevel 2
// is absent in levels 0 and 1 and present from level 2 on; one with -1 is absent in every level
// and present where ActiveLevel is negative.
bool MobileInputController::ButtonWanted(const MobileButton& button) {
  if (button.object().name() == kTimeRewindButtonName &&
      !(engine::Preferences::HasKey(Globals::TIME_REWIND_ENABLED) &&
        engine::Preferences::GetInt(Globals::TIME_REWIND_ENABLED) == 1))
    return false;
  const int level = LevelNames::ActiveLevel();
  if (level < 0) return true;
  return button.m_FirstLevel >= 0 && level >= button.m_FirstLevel;
}

// ButtonWanted is asked again at each activation, so a rewind unlocked while the controls are up
// appears at the next Show or ShowHeld.
void MobileInputController::SetControlsActive(bool active) {
  for (auto& b : m_Buttons)
    if (b) b->object().SetActive(active && ButtonWanted(*b));
  if (m_Movement) m_Movement->object().SetActive(active);
  if (m_CameraController) m_CameraController->object().SetActive(active);
}

void MobileInputController::SetTouchable(bool touchable) {
  engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
  if (!group) {
    // No group means nothing was dimmed or blocked yet, so one is added only when touches must
    // first be refused.
    if (touchable) return;
    group = &object().AddComponent<engine::CanvasGroup>();
  }
  group->alpha = touchable ? 1.0f : kHeldAlpha;
  group->interactable = touchable;
  group->blocksRaycasts = touchable;
}

void MobileInputController::OnLateFrame() {
  if (!bound_) return;
  for (auto& b : m_Buttons)
    if (b && !b->object().activeInHierarchy()) b->SettleHiddenRelease();
  // The controls are played with the pointer: a click on them must not capture the cursor, as a
  // click in the game view does on a desktop.
  if (InputManager* input = m_Character.get()) input->m_HideCursor = false;
}

}  // namespace Varnhal::ThirdPersonSystem
