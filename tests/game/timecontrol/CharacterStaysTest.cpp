// The character's stays in a volume, through rewinds: what is undone, what goes on, and the entry
// or leave physics had not reported yet at the moment a rewind ended on.
#include "game/timecontrol/CharacterStays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/events/Globals.h"
#include "support/TestWorld.h"

namespace {

using Then = CharacterStays::Then;

// One thing physics reports, at a moment of the physics clock, while time runs or while a rewind
// plays back.
struct Report {
  double at;
  bool enter;  // else a leave
  bool playedBack = false;
};

struct Case {
  const char* what;
  std::vector<Report> reports;
  double reached;  // the moment the rewind ended on (reports after it were played back)
  Then then;
};

TEST(CharacterStaysTest, ARewindEndsWithTheStayThatWasUnderWayAndAnEntryOrLeaveFallsDueWhenPhysicsLagged) {
  const Case cases[] = {
      {"never in", {}, 5.0, Then::Outside},
      {"in before the moment, still in", {{1.0, true}}, 5.0, Then::Inside},
      {"in and out before the moment", {{1.0, true}, {2.0, false}}, 5.0, Then::Outside},
      // Played back: the character went back out past where it came in.
      {"in after the moment, out while played back", {{6.0, true}, {7.0, false, true}}, 5.0, Then::Outside},
      {"in before the moment, out after it and in again while played back",
       {{1.0, true}, {6.0, false}, {7.0, true, true}},
       5.0,
       Then::Inside},
      // Physics saw the character inside at that moment and reported the entry a step later.
      {"an entry physics had not reported yet",
       {{6.0, true}, {8.0, false, true}, {9.0, true, true}},
       5.0,
       Then::Entering},
      {"a leave physics had not reported yet", {{1.0, true}, {9.0, false, true}}, 5.0, Then::Leaving},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestWorld world;
    engine::SceneObject& character = world.scene().CreateObject("Character");
    character.SetTag("Player");
    engine::SceneObject& crate = world.scene().CreateObject("Crate");
    CharacterStays stays;
    for (const Report& r : c.reports) {
      engine::Time::state().fixedTime = r.at;
      Globals::s_Rewinding = r.playedBack;
      const bool acted = r.enter ? stays.Enter(character) : stays.Leave(character);
      EXPECT_NE(acted, r.playedBack) << "acted on while time runs, never while played back, at " << r.at;
      EXPECT_FALSE(stays.Enter(crate)) << "only the character counts";
    }
    Globals::s_Rewinding = false;
    engine::Time::state().fixedTime = 10.0;  // where the rewind began, and the clock plays on from
    EXPECT_EQ(stays.Resume(c.reached, 10.0), c.then);
    const bool inside = c.then == Then::Inside || c.then == Then::Entering;
    EXPECT_EQ(stays.inside(), inside);
    if (c.then == Then::Inside) {
      EXPECT_DOUBLE_EQ(stays.enteredAt(), 10.0 - (c.reached - 1.0)) << "as long in as it was then";
      EXPECT_FALSE(stays.Enter(character)) << "the entry physics reports for the pose a rewind left is that stay's";
    }
  }
}

}  // namespace
