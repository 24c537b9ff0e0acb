/*
 * Connects the touch widgets below this object to one InputManager and shows or hides them
 * together. OnCreate picks the target, hands it to each widget, subscribes to the input events and
 * ends with Show, which needs the widget references already gathered. From then on the events
 * drive Hide and Show, while OnLateFrame finishes the releases of hidden buttons and keeps the
 * cursor free.
 */
#include "game/character/input/MobileInputController.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "game/character/input/CameraScroller.h"
#include "game/character/input/InputManager.h"
#include "game/character/input/MobileButton.h"
#include "game/character/input/MobileJoystick.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

namespace Varnhal::ThirdPersonSystem {

ENGINE_REGISTER_COMPONENT(Varnhal::ThirdPersonSystem::MobileInputController);

void MobileInputController::Describe(engine::Fields& f) {
  f("m_Character", m_Character);
  f("m_AutoTargetCharacter", m_AutoTargetCharacter);
}

void MobileInputController::OnCreate() {
  // Leaving here keeps touchControls unset, so CombineAxes goes on using the devices alone.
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
  // From now on CombineAxes adds the touch share to the device input instead of ignoring it.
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
  // Reached only with an input component; otherwise OnLateFrame does nothing.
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
  for (auto& b : m_Buttons)
    if (b) b->object().SetActive(false);
  if (m_Movement) {
    m_Movement->object().SetActive(false);
    // Clears both the touch movement and the touch look, whichever of the two this stick drives.
    m_Movement->ResetHandleStick();
  }
  if (m_CameraController) m_CameraController->object().SetActive(false);
}

void MobileInputController::Show() {
  engine::Log::Info("Touch controls shown");
  shown_ = true;
  // A missing key counts as locked, and so does any value but 1. The setting is read on each Show,
  // so an unlock appears the next time the controls are shown.
  const bool rewindUnlocked = engine::Preferences::HasKey(Globals::TIME_REWIND_ENABLED) &&
                              engine::Preferences::GetInt(Globals::TIME_REWIND_ENABLED) == 1;
  for (auto& b : m_Buttons)
    if (b) b->object().SetActive(b->object().name() != kTimeRewindButtonName || rewindUnlocked);
  if (m_Movement) m_Movement->object().SetActive(true);
  if (m_CameraController) m_CameraController->object().SetActive(true);
}

void MobileInputController::OnLateFrame() {
  if (!bound_) return;
  // Testing the hierarchy also covers a button hidden through an inactive parent. Active buttons
  // are skipped because their own OnFrame clears their edges.
  for (auto& b : m_Buttons)
    if (b && !b->object().activeInHierarchy()) b->SettleHiddenRelease();
  // The controls are played with the pointer: a click on them must not capture the cursor, as a
  // click in the game view does on a desktop.
  if (InputManager* input = m_Character.get()) input->m_HideCursor = false;
}

}  // namespace Varnhal::ThirdPersonSystem
