// The names of the game's events on the bus. The field is what code uses; the string value is
// what the bus compares, and several values differ from their field names.
#pragma once

#include <string>

namespace Varnhal::ThirdPersonSystem {

// Gives publishers and listeners one shared constant per event, so both sides hand the bus the
// same string. GlobalEvents compares names exactly, case included, and publishing a name that has
// no registration runs nothing and reports no error, so a mistyped literal fails silently. The
// literals in the namespace below go through the same comparison and share one name space with
// these values.
struct EventsRegister {
  static inline const std::string EVENT_LEVEL_CLEARED = "ON_LEVEL_CLEARED";
  // The value has an EVENT_ prefix that the field lacks: a callback registered under the literal
  // "ON_RAN_OUT_OF_TIME" is not run by a publish through this field.
  static inline const std::string ON_RAN_OUT_OF_TIME = "EVENT_ON_RAN_OUT_OF_TIME";
  static inline const std::string EVENT_TIME_REWIND_TRIGGERED = "EVENT_TIME_REWIND_TRIGGERED";
  static inline const std::string EVENT_TIME_REWIND_ENDED = "EVENT_TIME_REWIND_ENDED";
  static inline const std::string EVENT_TIME_SLOW_TRIGGERED = "EVENT_TIME_SLOW_TRIGGERED";
  static inline const std::string EVENT_TIME_SLOW_ENDED = "EVENT_TIME_SLOW_ENDED";
  static inline const std::string EVENT_ENABLE_INPUT = "EVENT_ENABLE_INPUT";
  static inline const std::string EVENT_DISABLE_INPUT = "EVENT_DISABLE_INPUT";
  static inline const std::string ON_FADE_OUT = "EVENT_ON_FADE_OUT";
  static inline const std::string ON_ANIMATION_END = "EVENT_ON_ANIMATION_END";
  // Here the value is shorter than the field: the bus and its trace see "LEVEL_OVERVIEW_FINISHED",
  // without the ON_.
  static inline const std::string ON_LEVEL_OVERVIEW_FINISHED = "LEVEL_OVERVIEW_FINISHED";
  static inline const std::string EVENT_RESPAWNED_IN_TUTORIAL = "EVENT_RESPAWNED_IN_TUTORIAL";
  static inline const std::string EVENT_DEATH_IMPACT = "EVENT_DEATH_IMPACT";
  static inline const std::string EVENT_DAMAGE_IMPACT = "EVENT_DAMAGE_IMPACT";
  static inline const std::string GAME_CONTROLLER_STATE_CHANGED = "GAME_CONTROLLER_STATE_CHANGED";
  static inline const std::string PLAYER_IS_DEAD = "PLAYER_IS_DEAD";
  static inline const std::string ON_HOME_BUTTON = "ON_HOME_BUTTON";
  static inline const std::string ON_CONTINUE_TO_NEXT_LEVEL = "ON_CONTINUE_TO_NEXT_LEVEL";
  static inline const std::string UNLOCK_TIME_REWIND = "UNLOCK_TIME_REWIND";
  static inline const std::string UNLOCK_DOUBLE_JUMP = "UNLOCK_DOUBLE_JUMP";
  static inline const std::string ON_RESTART_LEVEL = "ON_RESTART_LEVEL";
  static inline const std::string ON_PAUSE_BUTTON = "ON_PAUSE_BUTTON";
  static inline const std::string CLOSE_DIALOG = "CLOSE_DIALOG";
  static inline const std::string PAUSE_DIALOG_CLOSED = "PAUSE_DIALOG_CLOSED";
  static inline const std::string VIDEO_AD_FINISHED_FOR_REVIVE = "VIDEO_AD_FINISHED_FOR_REVIVE";
  static inline const std::string LIFE_UTILIZED = "LIFE_UTILIZED";
  static inline const std::string DO_SETUP_FOR_REVIVE = "DO_SETUP_FOR_REVIVE";
  static inline const std::string RELOAD_SCENE_TO_REVIVE = "RELOAD_SCENE_TO_REVIVE";
  static inline const std::string REVIVE_PLAYER_ON_SPAWN_POSITION = "REVIVE_PLAYER_ON_SPAWN_POSITION";
  // A collectible taken: the collectible's object, its number (1 to 3).
  static inline const std::string COLLECTIBLE_FOUND = "COLLECTIBLE_FOUND";
};

// Names the character package publishes and listens to as literals.
namespace EventLiterals {
inline const std::string Damage = "Damage";
// A separate event from ON_RESTART_LEVEL: the strings differ, so publishing one does not run
// callbacks registered under the other.
inline const std::string Restart = "Restart";
inline const std::string RestoreHealth = "RestoreHealth";
}  // namespace EventLiterals

}  // namespace Varnhal::ThirdPersonSystem
