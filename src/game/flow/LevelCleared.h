// The level-cleared screen. At its first display it records the progress ("LEVEL_" + the level
// number, the time-rewind unlock after level 1, the double-jump unlock after level 3, then one
// save), and it reveals the level's statistics one row at a time: a pause, a row pops in, the
// row's animation reports its end, a pause, the next row, and at last the buttons (home, retry,
// continue). Continue after levels 1 and 3 opens the ability notice first. The level is the
// active scene's own number; a scene that is no level (a gym or lab opened by name) stores nothing.
//
// A row whose animation never reports its end is given up on after its clip's length plus
// m_RowTimeout, so the buttons always come.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animation;
class Text;
}  // namespace engine

class LevelCleared : public engine::Component {
 public:
  enum class EState : int {
    LOADING = 0,
    ANIMATING_CLEAR_TIME = 1,
    BREAK_1 = 2,
    ANIMATING_TIME_SAVED = 3,
    BREAK_2 = 4,
    ANIMATING_REWIND_USAGE = 5,
    BREAK_3 = 6,
    ANIMATING_DAMAGE = 7,
    BREAK_4 = 8,
    ANIMATING_RATING_STAR = 9,
    BREAK_5 = 10,
    WAITING_FOR_ACTION = 11,
  };

  EState currentState = EState::LOADING;
  engine::Ref<engine::Text> clearTime, timeSaved, rewindUsage, damageCount;
  engine::Ref<engine::Animation> clearTimeAnim, timeSavedAnim, rewindUsageAnim, damageCountAnim, ratingStarAnim;
  float mBreakTime = 0.4f;  // seconds of game time between rows
  engine::Ref<engine::SceneObject> buttonlayout;
  float m_RowTimeout = 2.0f;  // seconds past a row's clip before the reveal goes on without its end
  // The clear time the screen showed (seconds), once its row has shown; -1 before. The race's best
  // times are this number, so the best a player is told of is the time they saw.
  double shownClearTime = -1.0;

  void SwitchState(EState nextState);
  void OnAnimationEnd();

  void OnHomeBtn();
  void OnContinueBtn();
  void OnRetry();

  // "MM m : SS s : mmm ms" with the minutes in total (an hour and two minutes reads 62 m).
  static std::string FormatClearTime(float seconds);
  // Whole seconds, halves to the even neighbour, and " s".
  static std::string FormatTimeSaved(float seconds);
  static const char* StateName(EState state);

  void Describe(engine::Fields& f) override;
  void OnEnable() override;
  void OnStart() override;

 private:
  void ShowRow(engine::Animation* anim);
  engine::Sequence BreakTime();
  engine::Sequence RowTimeout(EState row, float seconds);
};
