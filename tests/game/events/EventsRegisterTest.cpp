/*
 * Pins the strings behind the event names and preference keys, then shows on the live bus that a
 * subscriber is reached by a field's value and not by its identifier. The first test compares a
 * table of fields with literal text and checks that no two of them are equal. The second registers
 * one callback in the static registry and therefore clears that registry before and after.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// The bus compares these strings, and animation clips publish them by value, so the values bind
// even where they differ from the field names.
TEST(EventsRegisterTest, EveryNameHasItsExactValue) {
  // Each row refers to the field itself and sets it beside a literal typed out by hand, so editing
  // a value in the register fails here. A new event needs its own row to be covered.
  const std::vector<std::pair<const std::string&, const char*>> table{
      {EventsRegister::EVENT_LEVEL_CLEARED, "ON_LEVEL_CLEARED"},
      {EventsRegister::ON_RAN_OUT_OF_TIME, "EVENT_ON_RAN_OUT_OF_TIME"},
      {EventsRegister::EVENT_TIME_REWIND_TRIGGERED, "EVENT_TIME_REWIND_TRIGGERED"},
      {EventsRegister::EVENT_TIME_REWIND_ENDED, "EVENT_TIME_REWIND_ENDED"},
      {EventsRegister::EVENT_TIME_SLOW_TRIGGERED, "EVENT_TIME_SLOW_TRIGGERED"},
      {EventsRegister::EVENT_TIME_SLOW_ENDED, "EVENT_TIME_SLOW_ENDED"},
      {EventsRegister::EVENT_ENABLE_INPUT, "EVENT_ENABLE_INPUT"},
      {EventsRegister::EVENT_DISABLE_INPUT, "EVENT_DISABLE_INPUT"},
      {EventsRegister::ON_FADE_OUT, "EVENT_ON_FADE_OUT"},
      {EventsRegister::ON_ANIMATION_END, "EVENT_ON_ANIMATION_END"},
      {EventsRegister::ON_LEVEL_OVERVIEW_FINISHED, "LEVEL_OVERVIEW_FINISHED"},
      {EventsRegister::EVENT_RESPAWNED_IN_TUTORIAL, "EVENT_RESPAWNED_IN_TUTORIAL"},
      {EventsRegister::EVENT_DEATH_IMPACT, "EVENT_DEATH_IMPACT"},
      {EventsRegister::EVENT_DAMAGE_IMPACT, "EVENT_DAMAGE_IMPACT"},
      {EventsRegister::GAME_CONTROLLER_STATE_CHANGED, "GAME_CONTROLLER_STATE_CHANGED"},
      {EventsRegister::PLAYER_IS_DEAD, "PLAYER_IS_DEAD"},
      {EventsRegister::ON_HOME_BUTTON, "ON_HOME_BUTTON"},
      {EventsRegister::ON_CONTINUE_TO_NEXT_LEVEL, "ON_CONTINUE_TO_NEXT_LEVEL"},
      {EventsRegister::UNLOCK_TIME_REWIND, "UNLOCK_TIME_REWIND"},
      {EventsRegister::UNLOCK_DOUBLE_JUMP, "UNLOCK_DOUBLE_JUMP"},
      {EventsRegister::ON_RESTART_LEVEL, "ON_RESTART_LEVEL"},
      {EventsRegister::ON_PAUSE_BUTTON, "ON_PAUSE_BUTTON"},
      {EventsRegister::CLOSE_DIALOG, "CLOSE_DIALOG"},
      {EventsRegister::PAUSE_DIALOG_CLOSED, "PAUSE_DIALOG_CLOSED"},
      {EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE, "VIDEO_AD_FINISHED_FOR_REVIVE"},
      {EventsRegister::LIFE_UTILIZED, "LIFE_UTILIZED"},
      {EventsRegister::DO_SETUP_FOR_REVIVE, "DO_SETUP_FOR_REVIVE"},
      {EventsRegister::RELOAD_SCENE_TO_REVIVE, "RELOAD_SCENE_TO_REVIVE"},
      {EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION, "REVIVE_PLAYER_ON_SPAWN_POSITION"},
      {Varnhal::ThirdPersonSystem::EventLiterals::Damage, "Damage"},
      {Varnhal::ThirdPersonSystem::EventLiterals::Restart, "Restart"},
      {Varnhal::ThirdPersonSystem::EventLiterals::RestoreHealth, "RestoreHealth"},
  };
  std::set<std::string> distinct;
  // Puts the fields' own strings into the set, so a duplicate shrinks it below the table's size.
  // Two equal names would make listeners of one event hear the other.
  for (auto& [field, value] : table) {
    EXPECT_EQ(field, value);
    distinct.insert(field);
  }
  EXPECT_EQ(distinct.size(), table.size()) << "two events share a name";

  // These are not events, so they stay out of the table and the uniqueness check.
  // TIME_REWIND_ENABLED is a Preferences key, and changing its text would lose touch with values
  // already stored under it.
  EXPECT_EQ(Globals::MUSIC_TOGGLE, "MUSIC_TOGGLE");
  EXPECT_EQ(Globals::SFX_TOGGLE, "SFX_TOGGLE");
  EXPECT_EQ(Globals::TIME_REWIND_ENABLED, "TIME_REWIND_ENABLED");
  EXPECT_EQ(Globals::DOUBLE_JUMP_ENABLED, "DOUBLE_JUMP_ENABLED");
}

TEST(EventsRegisterTest, PublishingTheFieldNameInsteadOfTheValueReachesNobody) {
  // The registry is static, so callbacks left by an earlier test could still be in it.
  GlobalEvents::Reset();
  int heard = 0;
  GlobalEvents::AddEvent(EventsRegister::EVENT_LEVEL_CLEARED,
                         [&](engine::SceneObject*, const EventParam&) { ++heard; });
  GlobalEvents::ExecuteEvent("EVENT_LEVEL_CLEARED");
  // The field EVENT_LEVEL_CLEARED holds "ON_LEVEL_CLEARED", so the text of its identifier matches
  // no entry, and publishing it is silent.
  EXPECT_EQ(heard, 0);
  GlobalEvents::ExecuteEvent("ON_LEVEL_CLEARED");
  EXPECT_EQ(heard, 1);
  // The callback refers to the local counter and must leave the registry before the test returns.
  GlobalEvents::Reset();
}

}  // namespace
