/*
 * Reacts to the event bus and then works frame by frame. OnCreate subscribes to the pause, close,
 * state and unlock events; their handlers swap the one current dialog and set pauseLerpState,
 * which OnFrame then works off by stepping the time scale until the ease ends. OnStateChanged
 * shows and hides the widgets for each game state and keeps the state, because HandleKeys allows
 * pausing only in RUNNING. The keys take the same bus events as the on-screen pause button, so
 * other listeners hear both alike.
 */
#include "game/flow/GeneralCanvas.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/AdvertWrapper.h"
#include "game/flow/EGameState.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(GeneralCanvas);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {
constexpr float kFocusScale = 1.08f;

// Switches the whole object, not just the component, and accepts null so that a canvas without
// that widget still works.
void SetShown(engine::Component* c, bool shown) {
  if (c) c->object().SetActive(shown);
}
}  // namespace

void GeneralCanvas::Describe(engine::Fields& f) {
  f("pauseLerpState", pauseLerpState);
  f("pauseLerpSpeed", pauseLerpSpeed);
  f("lerpValue", lerpValue);
  f("dialogs", dialogs);
  f("m_SkipLevelButton", m_SkipLevelButton);
  f("m_PauseButton", m_PauseButton);
  f("m_FadeInOut", m_FadeInOut);
  f("debugText", debugText);
  f("m_Hud", m_Hud);
  f("m_PauseInput", m_PauseInput);
  f("m_SubmitInput", m_SubmitInput);
  f("m_NextInput", m_NextInput);
  f("m_PreviousInput", m_PreviousInput);
  f.Require(pauseLerpSpeed > 0.0f, "pauseLerpSpeed", "must be above 0");
  f.Method("OnPauseButton", [this](const engine::MethodArg&) { OnPauseButton(); });
  f.Method("OpenDialog", [this](const engine::MethodArg& a) { OpenDialog(static_cast<EDIALOG>(a.Int())); });
}

void GeneralCanvas::OnCreate() {
  // A level always starts unpaused.
  engine::Time::SetTimeScale(1.0f);
  // Either component may be absent on the fade object, so later uses check each one separately.
  if (m_FadeInOut) {
    m_FadeInOutAnim = m_FadeInOut->GetComponent<engine::Animation>();
    m_FadeInOutImage = m_FadeInOut->GetComponent<engine::Image>();
  }
  GlobalEvents::AddEvent(EventsRegister::ON_PAUSE_BUTTON,
                         Bound(this, [](GeneralCanvas& c, engine::SceneObject*, const EventParam&) {
                           c.pauseLerpState = 1;
                           c.OpenDialog(EDIALOG::PAUSE);
                         }));
  GlobalEvents::AddEvent(EventsRegister::CLOSE_DIALOG, Bound(this, [](GeneralCanvas& c, engine::SceneObject*,
                                                                      const EventParam&) { c.CloseDialog(); }));
  GlobalEvents::AddEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
                         Bound(this, [](GeneralCanvas& c, engine::SceneObject*, const EventParam& p) {
                           // The payload type is checked first, so an event sent without an
                           // EGameState leaves the canvas as it is.
                           if (p.Is<EGameState>()) c.OnStateChanged(static_cast<int>(p.Get<EGameState>()));
                         }));
  GlobalEvents::AddEvent(EventsRegister::UNLOCK_TIME_REWIND,
                         Bound(this, [](GeneralCanvas& c, engine::SceneObject*, const EventParam&) {
                           c.OpenDialog(EDIALOG::TIME_REWIND_UNLOCKED);
                         }));
  GlobalEvents::AddEvent(EventsRegister::UNLOCK_DOUBLE_JUMP,
                         Bound(this, [](GeneralCanvas& c, engine::SceneObject*, const EventParam&) {
                           c.OpenDialog(EDIALOG::DOUBLE_JUMP_UNLOCKED);
                         }));
}

// Replaces whatever dialog is current. NONE (-1), an index past the list and an empty slot are all
// logged and refused before anything changes, so the old dialog stays up.
void GeneralCanvas::OpenDialog(EDIALOG dialogID) {
  const int index = static_cast<int>(dialogID);
  if (index < 0 || index >= static_cast<int>(dialogs.size()) || !dialogs[index]) {
    engine::Log::Error("GeneralCanvas on \"" + object().name() + "\": no dialog " + std::to_string(index) +
                       " to open (the canvas has " + std::to_string(dialogs.size()) + ")");
    return;
  }
  if (currentDialog) {
    currentDialog->SetActive(false);
    // A replaced pause dialog does not pass through CloseDialog, so the ease back to full speed
    // has to be started here.
    if (currentDialogID == EDIALOG::PAUSE) pauseLerpState = 0;
  }
  currentDialog = dialogs[index];
  currentDialog->SetActive(true);
  currentDialogID = dialogID;
  // HandleKeys compares this with the current frame, so that a Submit in the opening frame does
  // not press a lone button.
  openedFrame_ = engine::Time::frameCount();
}

// Hides the dialog but leaves currentDialog pointing at it. Whether a dialog is open must
// therefore be asked of activeInHierarchy, not of the reference alone.
void GeneralCanvas::CloseDialog() {
  if (!currentDialog) return;
  if (currentDialogID == EDIALOG::PAUSE) {
    engine::Log::Info("CLOSING PAUSE DIALOG");
    pauseLerpState = 0;
    // Cleared before the event goes out: a listener that closes again during the event then skips
    // this branch and does not publish a second time.
    currentDialogID = EDIALOG::NONE;
    GlobalEvents::ExecuteEvent(EventsRegister::PAUSE_DIALOG_CLOSED);
  }
  currentDialog->SetActive(false);
}

void GeneralCanvas::SetFadeAlpha(float alpha) {
  // The fade animation would otherwise keep writing the image.
  if (m_FadeInOutAnim) m_FadeInOutAnim->SetEnabled(false);
  if (m_FadeInOut) m_FadeInOut->SetActive(true);
  if (m_FadeInOutImage) m_FadeInOutImage->color = {0.0f, 0.0f, 0.0f, alpha};
}

// Only publishes; the dialog and the ease come from the canvas's own ON_PAUSE_BUTTON handler set
// up in OnCreate.
void GeneralCanvas::OnPauseButton() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_FORWARD);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
}

void GeneralCanvas::OnStateChanged(int state) {
  state_ = state;
  auto setDebug = [this](const char* text) {
    if (debugText) debugText->text = text;
  };
  switch (static_cast<EGameState>(state)) {
    case EGameState::FADE_IN_OUT:
      if (m_FadeInOut) m_FadeInOut->SetActive(true);
      if (m_FadeInOutAnim) {
        // SetFadeAlpha may have switched the animation off, so it is enabled again before playing.
        m_FadeInOutAnim->SetEnabled(true);
        m_FadeInOutAnim->Play("fade_in_out");
      }
      SetShown(m_SkipLevelButton.get(), false);
      break;
    case EGameState::LEVEL_OVERVIEW:
      setDebug("CurrentState = LevelOverview");
      SetShown(m_SkipLevelButton.get(), true);
      SetShown(m_PauseButton.get(), false);
      if (m_Hud) m_Hud->SetActive(false);
      break;
    case EGameState::RUNNING:
      setDebug("CurrentState = Running");
      SetShown(m_PauseButton.get(), true);
      SetShown(m_SkipLevelButton.get(), false);
      if (m_Hud) m_Hud->SetActive(true);
      break;
    // The dialog is not opened here but by the ON_PAUSE_BUTTON handler.
    case EGameState::PAUSED: SetShown(m_PauseButton.get(), false); break;
    case EGameState::GAME_OVER:
      setDebug("CurrentState = Game Over");
      SetShown(m_PauseButton.get(), false);
      // Black at 0.6 leaves 40 percent of the picture showing through behind the dialog.
      SetFadeAlpha(0.6f);
      OpenDialog(EDIALOG::GAME_OVER);
      break;
    case EGameState::LEVEL_CLEARED:
      SetShown(m_PauseButton.get(), false);
      SetFadeAlpha(0.6f);
      OpenDialog(EDIALOG::LEVEL_CLEARED);
      break;
    default: break;
  }
}

// The step is a fixed amount per frame and not scaled by delta time, so the ease can climb back
// even from a time scale of 0. At 0.01 a frame, going from 1 to 0 takes about 100 frames.
void GeneralCanvas::OnFrame() {
  // A full-screen advert holds the game still; the ease goes on after it.
  if (pauseLerpState != -1 && !AdvertWrapper::IsShowingAdvert()) {
    if (pauseLerpState == 1) {
      lerpValue -= pauseLerpSpeed;
      // The test is strict, so the ease ends on the step that overshoots: 0 - 0.01 gives -0.01,
      // the state becomes -1, and the clamp below brings the value back to 0 before it is applied.
      if (lerpValue < 0.0f) pauseLerpState = -1;
    } else if (pauseLerpState == 0) {
      lerpValue += pauseLerpSpeed;
      if (lerpValue > 1.0f) pauseLerpState = -1;
    }
    lerpValue = std::clamp(lerpValue, 0.0f, 1.0f);
    engine::Time::SetTimeScale(lerpValue);
  }
  HandleKeys();
}

// Collects the buttons that can be pressed at this moment. The list is built anew on each call and
// its order is the stepping order, so focus_ is an index that can go stale when buttons appear,
// vanish or are disabled.
std::vector<engine::Button*> GeneralCanvas::DialogButtons() const {
  std::vector<engine::Button*> out;
  if (!currentDialog || !currentDialog->activeInHierarchy()) return out;
  for (engine::Button* b : currentDialog->GetComponentsInChildren<engine::Button>())
    if (b->enabled() && b->IsInteractable()) out.push_back(b);
  return out;
}

// Rewrites every button in the list, not just the new one, so the button that had the focus loses
// its highlight and returns to normal size.
void GeneralCanvas::Focus(std::vector<engine::Button*>& buttons, int index) {
  focus_ = index;
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
    const bool on = i == focus_;
    buttons[i]->selected = on;
    const float s = on ? kFocusScale : 1.0f;
    buttons[i]->transform().SetLocalScale({s, s, 1.0f});
  }
}

engine::Button* GeneralCanvas::focusedButton() const {
  auto buttons = DialogButtons();
  // The same test as in HandleKeys: a focus left from another dialog, or beyond the present
  // buttons, counts as none.
  if (focusedDialog_.get() != currentDialog.get() || focus_ < 0 || focus_ >= static_cast<int>(buttons.size()))
    return nullptr;
  return buttons[focus_];
}

void GeneralCanvas::HandleKeys() {
  // A full-screen advert takes the keys while it shows.
  if (AdvertWrapper::IsShowingAdvert()) return;
  const bool dialogOpen = currentDialog && currentDialog->activeInHierarchy();
  // Closing goes through the bus, so it takes the same path as any other CLOSE_DIALOG. With
  // another dialog open, or outside RUNNING, the key does nothing and the navigation keys below
  // are still read.
  if (engine::Input::GetButtonDown(m_PauseInput)) {
    if (dialogOpen && currentDialogID == EDIALOG::PAUSE) {
      if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_BACKWORD);
      GlobalEvents::ExecuteEvent(EventsRegister::CLOSE_DIALOG);
      return;
    }
    if (!dialogOpen && state_ == static_cast<int>(EGameState::RUNNING)) {
      OnPauseButton();
      return;
    }
  }
  if (!dialogOpen) return;
  auto buttons = DialogButtons();
  if (buttons.empty()) return;
  const bool next = engine::Input::GetButtonDown(m_NextInput);
  const bool previous = engine::Input::GetButtonDown(m_PreviousInput);
  const bool submit = engine::Input::GetButtonDown(m_SubmitInput);
  if (!next && !previous && !submit) return;
  // The first key in a newly opened dialog (or one whose buttons just appeared) only shows the
  // focus, on the first button: a pointer player never sees it. With one button there is nothing
  // to choose, and Submit presses it at once (from the frame after the dialog opened: a press
  // meant for the game does not dismiss it unread).
  if (focusedDialog_.get() != currentDialog.get() || focus_ < 0 || focus_ >= static_cast<int>(buttons.size())) {
    focusedDialog_ = currentDialog;
    Focus(buttons, 0);
    if (!(submit && buttons.size() == 1 && openedFrame_ < engine::Time::frameCount())) return;
    buttons[0]->Press();
    return;
  }
  // The modulo wraps the focus at both ends. With three buttons, next from 2 gives 3 % 3 = 0, and
  // previous from 0 gives (0 + 3 - 1) % 3 = 2; adding n keeps the left side from going negative.
  // Submit comes last, so it presses the button focused after a move in the same frame.
  const int n = static_cast<int>(buttons.size());
  if (next) Focus(buttons, (focus_ + 1) % n);
  if (previous) Focus(buttons, (focus_ + n - 1) % n);
  if (submit) buttons[focus_]->Press();
}
