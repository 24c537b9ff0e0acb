// The hidden collectibles of a level, on the collectible template: taken by the character, counted
// only by a clear, kept over a revive and forgotten by a restart, put back by a rewind, and shown
// as glass once a clear has saved them.
#include "game/gameplay/Collectible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/EGameState.h"
#include "game/flow/CollectiblesTally.h"
#include "game/gameplay/CollectibleTracker.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/Refused.h"
#include "support/RewindButton.h"
#include "support/TestWorld.h"

// A namespace of its own rather than a file-local one: a unity build puts this file in a batch
// with others whose helpers may share these names.
namespace collectible_test {

using Events = Varnhal::ThirdPersonSystem::EventsRegister;
using Bus = Varnhal::ThirdPersonSystem::GlobalEvents;
using Param = Varnhal::ThirdPersonSystem::EventParam;

// Level 5 of a test: the tracker, a kinematic character (rewound with the rest), two of the three collectibles on its
// way along +x, and a rewind controller.
const char* const kLevel = R"({"objects": [
  {"name": "Events", "components": [{"type": "GlobalEvents"}]},
  {"name": "Rules", "components": [{"type": "CollectibleTracker"}]},
  {"name": "Player", "tag": "Player", "position": [0, 1, 0],
   "components": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.8},
                  {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "TimeRewindable"}]},
  {"template": "collectible", "name": "First", "position": [4, 1, 0], "with": {"number": 1}},
  {"template": "collectible", "name": "Third", "position": [8, 1, 0], "with": {"number": 3}},
  {"name": "Rewind", "components": [{"type": "TimeRewindController", "timelineLength": 10, "recordInterval": 0.05,
                                     "rewindSpeed": 2}]}]})";

class CollectibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.frameDt = 0.05;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    Load();
  }
  void Load() {
    world.LoadText(kLevel, "level_5");
    found.clear();
    Bus::AddEvent(Events::COLLECTIBLE_FOUND,
                  [this](engine::SceneObject*, const Param& p) { found.push_back(p.Get<int>()); });
    rewindButton.Attach(*world.scene().FindObjectOfType<TimeRewindController>());
    world.Step();
  }
  Collectible& Get(const char* name) { return *world.scene().Find(name)->GetComponent<Collectible>(); }
  bool Golden(const char* name) { return Get(name).m_Look->activeSelf(); }
  bool Glass(const char* name) { return Get(name).m_FoundLook->activeSelf(); }
  // Moves the character along x to `x` in steps of 0.25 m, a frame each.
  void WalkTo(float x) {
    engine::Transform& t = world.scene().Find("Player")->transform();
    glm::vec3 p = t.position();
    while (std::abs(p.x - x) > 1e-4f) {
      p.x += std::clamp(x - p.x, -0.25f, 0.25f);
      t.SetPosition(p);
      world.Step();
    }
  }
  void Clear() {
    Bus::ExecuteEvent(Events::EVENT_LEVEL_CLEARED);
    world.Step();
  }

  testing_support::TestWorld world;
  testing_support::RewindButton rewindButton;
  std::vector<int> found;
};

TEST_F(CollectibleTest, TakingOneChimesAndAnnouncesItAndOnlyAClearSavesIt) {
  EXPECT_TRUE(Golden("First"));
  WalkTo(5.0f);
  EXPECT_EQ(found, std::vector<int>{1});
  EXPECT_TRUE(Get("First").taken());
  EXPECT_FALSE(Golden("First"));
  EXPECT_TRUE(Get("First").m_Chime->isPlaying());
  EXPECT_EQ(CollectibleTracker::Saved(5), 0) << "not counted before the clear";
  WalkTo(3.0f);
  EXPECT_EQ(found.size(), 1u) << "taken once";

  Clear();
  EXPECT_EQ(engine::Preferences::GetInt("COLLECTIBLES_5"), 1);
  const auto tally = world.scene().FindObjectOfType<CollectibleTracker>()->CurrentTally();
  EXPECT_EQ(tally.present, 0b101);
  EXPECT_EQ(tally.total, 2);
  EXPECT_EQ(tally.found, 1);
  EXPECT_EQ(tally.fresh, 1);

  // Played again, the one found shows as glass and counts nothing new; the other is gold.
  Load();
  EXPECT_TRUE(Glass("First"));
  EXPECT_FALSE(Golden("First"));
  EXPECT_TRUE(Golden("Third"));
  WalkTo(9.0f);
  EXPECT_EQ(found, (std::vector<int>{1, 3}));
  Clear();
  EXPECT_EQ(engine::Preferences::GetInt("COLLECTIBLES_5"), 0b101);
  EXPECT_EQ(world.scene().FindObjectOfType<CollectibleTracker>()->CurrentTally().fresh, 0b100);
}

TEST_F(CollectibleTest, AReviveKeepsWhatWasTakenARestartStartsAfresh) {
  WalkTo(5.0f);
  ASSERT_TRUE(Get("First").taken());
  Globals::pendingRevive = true;  // a game over and a life used: the level reloads
  Load();
  Globals::pendingRevive = false;
  EXPECT_TRUE(Get("First").taken());
  EXPECT_FALSE(Golden("First"));
  Clear();
  EXPECT_EQ(engine::Preferences::GetInt("COLLECTIBLES_5"), 1) << "found before the game over, counted by the clear";

  engine::Preferences::DeleteKey("COLLECTIBLES_5");
  WalkTo(9.0f);
  Load();  // a restart
  EXPECT_FALSE(Get("First").taken());
  EXPECT_FALSE(Get("Third").taken());
  EXPECT_TRUE(Golden("Third"));
}

TEST_F(CollectibleTest, ARewindToBeforeTheTakePutsItBack) {
  Globals::gRewindUsage = 0;
  Bus::ExecuteEvent(Events::GAME_CONTROLLER_STATE_CHANGED, nullptr, Param(EGameState::RUNNING));
  WalkTo(5.0f);
  ASSERT_TRUE(Get("First").taken());
  rewindButton.Press(world);
  for (int i = 0; i < 200 && world.scene().Find("Player")->transform().position().x > 2.0f; ++i) world.Step();
  rewindButton.Release(world);
  EXPECT_FALSE(Get("First").taken());
  EXPECT_TRUE(Golden("First"));
  EXPECT_EQ(CollectibleTracker::TakenBits(), 0);
  world.Step(4);
  WalkTo(5.0f);
  EXPECT_TRUE(Get("First").taken());
  EXPECT_EQ(found, (std::vector<int>{1, 1})) << "taken again";
}

// A stored value beyond the three bits never shows more than three found; a number outside 1 to 3
// is refused, naming the field.
TEST_F(CollectibleTest, DamagedProgressAndBadNumbersAreHandled) {
  for (int stored : {-1, 255, 8 | 2}) {
    engine::Preferences::SetInt("COLLECTIBLES_2", stored);
    EXPECT_LE(CollectibleTracker::Count(CollectibleTracker::Saved(2)), 3) << stored;
    EXPECT_EQ(CollectibleTracker::Saved(2) & ~CollectibleTracker::kAllBits, 0) << stored;
  }
  EXPECT_EQ(CollectiblesTally::Caption(2, 3), "2 of 3 found");
  for (int number : {0, 4}) {
    const std::string text =
        R"({"objects": [{"template": "collectible", "with": {"number": )" + std::to_string(number) + "}}]}";
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>(
        [&] {
          auto def = engine::SceneFile::ParseText(text, "bad.json");
          engine::SceneFile::Build(*def, "bad");
        },
        {"collectible.json as instanced in bad.json", "m_Number", "1 to 3"}))
        << number;
  }
}

}  // namespace collectible_test
