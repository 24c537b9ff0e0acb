/*
 * Runs the reveal as a state machine that leans on the numbering of EState: odd values 1 to 9 are
 * rows popping in, even values 2 to 10 are the breaks after them, and moving on is always plus
 * one. OnEnable starts the first break, and SwitchState shows a row or starts the next break. A
 * row ends through OnAnimationEnd or RowTimeout, whichever comes first. The figures are read from
 * Globals as each row appears, and the button handlers only play a sound and publish an event.
 */
#include "game/flow/LevelCleared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/animation/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/LevelNames.h"
#include "game/flow/SFXController.h"

ENGINE_REGISTER_COMPONENT(LevelCleared);

using Varnhal::ThirdPersonSystem::Bound;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

void LevelCleared::Describe(engine::Fields& f) {
  f("clearTime", clearTime);
  f("timeSaved", timeSaved);
  f("rewindUsage", rewindUsage);
  f("damageCount", damageCount);
  f("clearTimeAnim", clearTimeAnim);
  f("timeSavedAnim", timeSavedAnim);
  f("rewindUsageAnim", rewindUsageAnim);
  f("damageCountAnim", damageCountAnim);
  f("ratingStarAnim", ratingStarAnim);
  f("mBreakTime", mBreakTime);
  f("buttonlayout", buttonlayout);
  f("m_RowTimeout", m_RowTimeout);
  f.Require(mBreakTime >= 0.0f, "mBreakTime", "must not be negative");
  f.Require(m_RowTimeout >= 0.0f, "m_RowTimeout", "must not be negative");
  f.Method("OnHomeBtn", [this](const engine::MethodArg&) { OnHomeBtn(); });
  f.Method("OnContinueBtn", [this](const engine::MethodArg&) { OnContinueBtn(); });
  f.Method("OnRetry", [this](const engine::MethodArg&) { OnRetry(); });
}

const char* LevelCleared::StateName(EState state) {
  switch (state) {
    case EState::LOADING: return "LOADING";
    case EState::ANIMATING_CLEAR_TIME: return "ANIMATING_CLEAR_TIME";
    case EState::BREAK_1: return "BREAK_1";
    case EState::ANIMATING_TIME_SAVED: return "ANIMATING_TIME_SAVED";
    case EState::BREAK_2: return "BREAK_2";
    case EState::ANIMATING_REWIND_USAGE: return "ANIMATING_REWIND_USAGE";
    case EState::BREAK_3: return "BREAK_3";
    case EState::ANIMATING_DAMAGE: return "ANIMATING_DAMAGE";
    case EState::BREAK_4: return "BREAK_4";
    case EState::ANIMATING_RATING_STAR: return "ANIMATING_RATING_STAR";
    case EState::BREAK_5: return "BREAK_5";
    case EState::WAITING_FOR_ACTION: return "WAITING_FOR_ACTION";
  }
  return "UNKNOWN";
}

std::string LevelCleared::FormatClearTime(float seconds) {
  const long long ms = std::llround(std::max(0.0, static_cast<double>(seconds)) * 1000.0);
  char text[64];
  std::snprintf(text, sizeof text, "%02lld m : %02lld s : %02lld ms", ms / 60000, (ms / 1000) % 60, ms % 1000);
  return text;
}

// For example, 2.5 gives "2 s" and 3.5 gives "4 s".
std::string LevelCleared::FormatTimeSaved(float seconds) {
  // nearbyint rounds in the default mode, to nearest with halves to the even neighbour.
  const long long whole = static_cast<long long>(std::nearbyint(static_cast<double>(seconds)));
  return std::to_string(whole) + " s";
}

// Hides the rows and buttons, then starts the opening break. That break counts on currentState
// still being LOADING, since 0 + 1 is ANIMATING_CLEAR_TIME.
void LevelCleared::OnEnable() {
  engine::Log::Info("LevelCleared : onEnable");
  for (engine::Animation* anim :
       {clearTimeAnim.get(), timeSavedAnim.get(), rewindUsageAnim.get(), damageCountAnim.get(), ratingStarAnim.get()})
    if (anim) anim->object().SetActive(false);
  if (buttonlayout) buttonlayout->SetActive(false);
  StartSequence(BreakTime());
}

void LevelCleared::OnStart() {
  // Only a level's own progress is stored: clearing a gym or a lab opened by name unlocks nothing.
  if (const int level = LevelNames::ActiveLevel(); level >= 1) {
    engine::Preferences::SetInt("LEVEL_" + std::to_string(level), 1);
    if (level == 1) engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    if (level == 3) engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
    engine::Preferences::Save();
  } else {
    engine::Log::Info("LevelCleared : \"" + engine::SceneManager::ActiveSceneName() +
                      "\" is no level, no progress stored");
  }
  GlobalEvents::AddEvent(EventsRegister::ON_ANIMATION_END,
                         Bound(this, [](LevelCleared& c, engine::SceneObject*, const EventParam&) {
                           // The handler does not look at which object sent the event, so ends
                           // heard while this screen is hidden are dropped here.
                           if (c.object().activeInHierarchy()) c.OnAnimationEnd();
                         }));
}

// Adds one to the state found after the wait, not before it: from BREAK_1 (2) it goes to
// ANIMATING_TIME_SAVED (3). Nothing else may change the state during a break, or a step would be
// skipped.
engine::Sequence LevelCleared::BreakTime() {
  co_await engine::WaitSeconds(mBreakTime);
  SwitchState(static_cast<EState>(static_cast<int>(currentState) + 1));
}

// Keeps the row it was started for. If the animation's end came first, currentState has already
// moved past that row and the late timeout does nothing.
engine::Sequence LevelCleared::RowTimeout(EState row, float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (currentState != row) co_return;
  engine::Log::Info(std::string("LevelCleared : the row of ") + StateName(row) + " did not report its end");
  SwitchState(static_cast<EState>(static_cast<int>(row) + 1));
}

void LevelCleared::OnAnimationEnd() {
  // Only a row that is popping in may end; an end heard in a pause (another dialog's, or a
  // second one of the same row) must not skip the reveal ahead.
  const int state = static_cast<int>(currentState);
  // Even values are LOADING and the breaks; WAITING_FOR_ACTION (11) is odd, so the upper limit of
  // 9 is what keeps it out.
  if (state % 2 == 0 || state < 1 || state > 9) return;
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::SLAM);
  SwitchState(static_cast<EState>(state + 1));
}

void LevelCleared::ShowRow(engine::Animation* anim) {
  float length = 0.0f;
  if (anim) {
    anim->object().SetActive(true);
    anim->Play();
    // The lower bound on the speed avoids dividing by zero or by a negative number.
    if (auto* s = anim->GetState(anim->clip)) length = s->length() / std::max(1e-3f, anim->speed);
  }
  StartSequence(RowTimeout(currentState, length + m_RowTimeout));
}

void LevelCleared::SwitchState(EState nextState) {
  // Must be set before the switch, because ShowRow hands currentState to RowTimeout as the row to
  // watch. Each row's text is likewise filled in before the row becomes visible.
  currentState = nextState;
  engine::Log::Info(std::string("LevelCleared : currentState => ") + StateName(currentState));
  switch (currentState) {
    case EState::ANIMATING_CLEAR_TIME:
      // Keeps the unrounded seconds from which the text below is made.
      shownClearTime = Globals::gClearTime;
      if (clearTime) clearTime->text = FormatClearTime(Globals::gClearTime);
      ShowRow(clearTimeAnim.get());
      break;
    case EState::ANIMATING_TIME_SAVED:
      if (timeSaved) timeSaved->text = FormatTimeSaved(Globals::gTimeSaved);
      ShowRow(timeSavedAnim.get());
      break;
    case EState::ANIMATING_REWIND_USAGE:
      if (rewindUsage) rewindUsage->text = std::to_string(Globals::gRewindUsage);
      ShowRow(rewindUsageAnim.get());
      break;
    case EState::ANIMATING_DAMAGE:
      if (damageCount) damageCount->text = std::to_string(Globals::gDamages);
      ShowRow(damageCountAnim.get());
      break;
    case EState::ANIMATING_RATING_STAR: ShowRow(ratingStarAnim.get()); break;
    case EState::WAITING_FOR_ACTION:
      if (buttonlayout) buttonlayout->SetActive(true);
      break;
    case EState::BREAK_1:
    case EState::BREAK_2:
    case EState::BREAK_3:
    case EState::BREAK_4:
    case EState::BREAK_5: StartSequence(BreakTime()); break;
    // Nothing to start: OnEnable launches the break that leaves this state.
    case EState::LOADING: break;
  }
}

void LevelCleared::OnHomeBtn() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_BACKWORD);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_HOME_BUTTON);
}

// After levels 1 and 3 only the unlock event goes out, and GeneralCanvas answers it by opening the
// notice; ON_CONTINUE_TO_NEXT_LEVEL is not published from here in those cases.
void LevelCleared::OnContinueBtn() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_BACKWORD);
  const int level = LevelNames::ActiveLevel();
  if (level == 1)
    GlobalEvents::ExecuteEvent(EventsRegister::UNLOCK_TIME_REWIND);
  else if (level == 3)
    GlobalEvents::ExecuteEvent(EventsRegister::UNLOCK_DOUBLE_JUMP);
  else
    GlobalEvents::ExecuteEvent(EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL);
}

void LevelCleared::OnRetry() {
  if (SFXController::mInstance) SFXController::mInstance->PlaySFX(ESFXID::BUTTON_BACKWORD);
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
}
