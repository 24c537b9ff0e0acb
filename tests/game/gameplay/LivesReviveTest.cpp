// Lives, the revive and the statistics, played in level_1: a death, the game-over dialog, a life
// or an advert spent, the reload, and the character back at the spawn point nearest its death.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "game/events/Globals.h"
#include "game/gameplay/DamageSys.h"
#include "game/gameplay/Lives.h"
#include "game/gameplay/PlayerStats.h"
#include "game/gameplay/Revive.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

constexpr int kGameOver = static_cast<int>(EGameState::GAME_OVER);
// Kept as a number because the recorder writes a state change as the event's name, a colon and the
// state's number.
constexpr int kRunning = static_cast<int>(EGameState::RUNNING);

// Plays level_1 up to its game-over dialog, with the character dead at z.
void DieAt(LevelWorld& world, float z, float clockLeft = 40.0f) {
  // Loading stores two lives if none are stored yet, so a test that wants another count must set
  // it before calling this.
  world.Load("level_1");
  world.Step(2);
  world.scene().FindWithTag("Player")->transform().SetPosition({0.0f, 0.0f, z});
  world.scene().FindObjectOfType<CountdownTimer>()->m_RemainingTime = clockLeft;
  world.Step(2);
  // Announces the death directly, which skips the ragdoll and its three seconds; where the
  // character stands and what the clock shows must be set before this.
  GlobalEvents::ExecuteEvent(EventsRegister::PLAYER_IS_DEAD);
  world.Step();
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
  // checks still run afterwards.
  ASSERT_EQ(world.state(), EGameState::GAME_OVER);
}

// Looks the player up anew on each call, so it can also be used after a reload has replaced the
// scene and its objects.
glm::vec3 PlayerPosition(LevelWorld& world) { return world.scene().FindWithTag("Player")->transform().position(); }

// The -1 stands for a first run with nothing stored, which must end up as 2. A stored 0 has to
// stay 0, or a player without lives would get new ones with every load.
TEST(LivesTest, AFirstRunStoresTwoLivesAndTheIconsShowTheCount) {
  for (int stored : {-1, 2, 1, 0}) {
    SCOPED_TRACE(stored);
    LevelWorld world;
    if (stored >= 0) engine::Preferences::SetInt("LIVES", stored);
    world.Load("level_1");
    world.Step();
    // The fallback -5 matches none of the expected counts, so a value that was never stored cannot
    // pass.
    EXPECT_EQ(engine::Preferences::GetInt("LIVES", -5), stored < 0 ? 2 : stored);
    const int shown = stored < 0 ? 2 : stored;
    EXPECT_EQ(world.Shown("Life1"), shown >= 1);
    EXPECT_EQ(world.Shown("Life2"), shown >= 2);
  }
}

// With one life, the short list has only its first icon to show and no second one to reach for.
// The long list shows B, hides A and leaves C alone. A is in both lists and ends up hidden, so the
// long list has the last word on it.
TEST(LivesTest, IconsAreDrivenOnlyAsFarAsTheListGoes) {
  LevelWorld world;
  engine::Preferences::SetInt("LIVES", 1);
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"id": "a", "name": "A"}, {"id": "b", "name": "B"}, {"id": "c", "name": "C"},
    {"name": "Short", "components": [{"type": "Lives", "m_Lives": ["a"]}]},
    {"name": "Long", "components": [{"type": "Lives", "m_Lives": ["b", "a", "c"]}]}]})");
  world.Step();
  // Find does not return hidden objects, so a null result here means that the icon is switched
  // off.
  EXPECT_FALSE(scene.Find("B") == nullptr) << "one life shows the first icon";
  EXPECT_TRUE(scene.Find("A") == nullptr) << "and hides the second";
  EXPECT_FALSE(scene.Find("C") == nullptr) << "a third icon is left alone";
}

TEST(LivesTest, UsingALifeRevivesAtTheNearestSpawnPointWithTheClockCarriedOver) {
  LevelWorld world;
  // Spawn points at 0, 18 and 34: a death at 21 is nearest the middle one.
  DieAt(world, 21.0f, 37.0f);
  EXPECT_TRUE(world.Shown("UseLife"));
  EXPECT_FALSE(world.Shown("AdParent"));
  // Spends one of the two lives stored by the first run; the count drops at once, before the scene
  // is loaded again.
  world.Tap("UseLife");
  EXPECT_EQ(engine::Preferences::GetInt("LIVES"), 1);
  ASSERT_TRUE(world.StepUntilScene("level_1"));
  const int used = world.IndexOf(EventsRegister::LIFE_UTILIZED);
  const int setup = world.IndexOf(EventsRegister::DO_SETUP_FOR_REVIVE);
  const int reload = world.IndexOf(EventsRegister::RELOAD_SCENE_TO_REVIVE);
  // Checking the first index is enough for all three: an event that never came has a negative
  // index, which would break the rising order tested next.
  ASSERT_GE(used, 0);
  EXPECT_LT(used, setup);
  EXPECT_LT(setup, reload);
  // The reloaded scene: the recorder starts again with its bus.
  world.events.clear();
  world.RecordEvents();
  world.Step(2);
  // The reloaded scene must use up the revive request. Left standing, it would put the next
  // ordinary start at a spawn point as well.
  EXPECT_FALSE(Globals::pendingRevive);
  EXPECT_EQ(Globals::revivePosition, glm::vec3(0.0f));
  EXPECT_NEAR(PlayerPosition(world).z, 18.0f, 0.05f);
  EXPECT_EQ(world.state(), EGameState::RUNNING);
  // The 37 s left at death were carried across the reload; the tolerance covers the frames run
  // since.
  EXPECT_NEAR(world.scene().FindObjectOfType<CountdownTimer>()->m_RemainingTime, 37.0f, 0.2f);
  EXPECT_FALSE(world.Shown("Life2"));
  EXPECT_TRUE(world.Shown("Life1"));
}

// A fall into the sea beside the fish quay: the body stops a few metres under the water line
// instead of falling without end, and a life used long after the death still brings the character
// back at the spawn point nearest to where it died, not to where its body has got to.
TEST(LivesTest, ARevivePicksTheSpawnPointFromThePlaceOfDeathAndTheBodyStopsFalling) {
  LevelWorld world;
  world.Load("level_1");
  world.Step(2);
  engine::SceneObject& player = *world.scene().FindWithTag("Player");
  player.transform().SetPosition({60.0f, 0.0f, 24.5f});
  world.scene().FindObjectOfType<CountdownTimer>()->m_RemainingTime = 40.0f;
  world.StepSeconds(20.0);  // the death, the game-over dialog and a long read of it
  ASSERT_EQ(world.state(), EGameState::GAME_OVER);
  const DamageSys& damage = *player.GetComponent<DamageSys>();
  ASSERT_TRUE(damage.dead());
  EXPECT_TRUE(damage.bodyStopped());
  EXPECT_GT(player.transform().position().y, damage.deathPosition().y - DamageSys::kDeadBodyDrop - 1.0f);
  EXPECT_NEAR(damage.deathPosition().z, 24.5f, 0.5f);
  // Wherever the body has been carried since (a ragdoll slides and tumbles), the death counts.
  player.transform().SetPosition({60.0f, -8.0f, 0.0f});
  world.Tap("UseLife");
  ASSERT_TRUE(world.StepUntilScene("level_1"));
  world.Step(2);
  EXPECT_NEAR(PlayerPosition(world).z, 24.5f, 0.05f) << "the fish quay's spawn point";
}

TEST(LivesTest, TheReviveIsAnnouncedBeforeTheSwitchToRunning) {
  LevelWorld world;
  // Sets by hand what the scene before would have left behind, so the start of a revived level can
  // be watched without playing a death first.
  Globals::pendingRevive = true;
  Globals::revivePosition = {0.0f, 0.0f, 34.0f};
  world.Load("level_1", false);
  world.Step();
  const int revive = world.IndexOf(EventsRegister::REVIVE_PLAYER_ON_SPAWN_POSITION);
  const int running = world.IndexOf(EventsRegister::GAME_CONTROLLER_STATE_CHANGED + ":" + std::to_string(kRunning));
  // If the revive event is present and comes before the running one, both are there, as a missing
  // event has a negative index.
  ASSERT_GE(revive, 0);
  EXPECT_LT(revive, running);
  EXPECT_NEAR(PlayerPosition(world).z, 34.0f, 0.05f);
  // A later plain restart starts at the level's own start.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_RESTART_LEVEL);
  ASSERT_TRUE(world.StepUntilScene("level_1"));
  world.Step();
  // Back at 0 and not at 34, because the first load already used up the revive position.
  EXPECT_NEAR(PlayerPosition(world).z, 0.0f, 0.05f);
}

TEST(LivesTest, NoLifeLeftOffersTheAdvertAndALifeRequestRevivesNobody) {
  LevelWorld world;
  engine::Preferences::SetInt("LIVES", 0);
  DieAt(world, 5.0f);
  EXPECT_FALSE(world.Shown("UseLife"));
  EXPECT_TRUE(world.Shown("AdParent"));
  // Sent directly although the button is hidden: the rule must hold in the handler and not just in
  // the dialog. The count stays at 0 instead of dropping to -1.
  GlobalEvents::ExecuteEvent(EventsRegister::LIFE_UTILIZED);
  world.Step(2);
  EXPECT_EQ(world.Count(EventsRegister::DO_SETUP_FOR_REVIVE), 0);
  EXPECT_EQ(engine::Preferences::GetInt("LIVES"), 0);
  EXPECT_EQ(world.state(), EGameState::GAME_OVER);
}

TEST(LivesTest, ARewardOutsideTheGameOverDialogRevivesNobody) {
  LevelWorld world;
  engine::Preferences::SetInt("LIVES", 0);
  world.Load("level_1");
  world.Step(2);
  // The level is running and nobody has died, so the reward must neither start a revive nor fill
  // up the lives.
  GlobalEvents::ExecuteEvent(EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE);
  world.Step(2);
  EXPECT_EQ(world.Count(EventsRegister::DO_SETUP_FOR_REVIVE), 0);
  EXPECT_EQ(engine::Preferences::GetInt("LIVES"), 0);
}

// The advert road at zero lives, with the network behaving in each of its ways.
TEST(LivesTest, TheAdvertRevivesOnlyWhenWatchedToTheEndAndOnlyOnce) {
  struct Case {
    const char* name;
    void (*knobs)(engine::SimulatedAdvertProvider::Knobs&);
    bool revives;
  };
  // Each case changes one knob of the advert provider. The lambdas capture nothing, which is what
  // lets them be stored as plain function pointers.
  const Case cases[] = {
      {"watched", [](engine::SimulatedAdvertProvider::Knobs&) {}, true},
      {"reward after the close", [](engine::SimulatedAdvertProvider::Knobs& k) { k.rewardAfterClose = true; }, true},
      {"reward sent twice", [](engine::SimulatedAdvertProvider::Knobs& k) { k.duplicateReward = true; }, true},
      {"closed early", [](engine::SimulatedAdvertProvider::Knobs& k) { k.closeEarlyAfter = 0.3f; }, false},
      {"fails to show", [](engine::SimulatedAdvertProvider::Knobs& k) { k.failToShow = true; }, false},
      {"no fill", [](engine::SimulatedAdvertProvider::Knobs& k) { k.noFill = true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The knobs are changed on a local copy and handed over when the world is built, so every case
    // starts from the defaults.
    auto knobs = LevelWorld::Knobs();
    c.knobs(knobs);
    LevelWorld world(knobs);
    engine::Preferences::SetInt("LIVES", 0);
    DieAt(world, 30.0f);
    world.StepSeconds(0.3);  // the video loads
    world.Tap("WatchVideo");
    bool reloaded = false;
    // Stops at the first reload event. The cases that must not revive run through all 240 frames,
    // which gives a late or wrong reward time to appear.
    for (int i = 0; i < 240 && !reloaded; ++i) {
      world.Step();
      reloaded = world.Count(EventsRegister::RELOAD_SCENE_TO_REVIVE) > 0;
    }
    EXPECT_EQ(reloaded, c.revives);
    // One even when the reward is sent twice: the repeat must not be passed on as a second
    // finished advert.
    EXPECT_EQ(world.Count(EventsRegister::VIDEO_AD_FINISHED_FOR_REVIVE), c.revives ? 1 : 0);
    // A watched advert takes the stored lives from 0 to 2, while a failed or broken-off one leaves
    // them at 0.
    EXPECT_EQ(engine::Preferences::GetInt("LIVES"), c.revives ? 2 : 0);
    if (c.revives) {
      // A second reward arriving in the revived level changes nothing.
      world.events.clear();
      world.StepUntilScene("level_1");
      world.RecordEvents();
      world.StepSeconds(1.5);
      EXPECT_EQ(world.Count(EventsRegister::DO_SETUP_FOR_REVIVE), 0);
      EXPECT_EQ(world.state(), EGameState::RUNNING);
    } else {
      EXPECT_EQ(world.state(), EGameState::GAME_OVER) << "the dialog stays";
      EXPECT_TRUE(world.Shown("GameOverDialog"));
    }
  }
}

TEST(ReviveTest, TheNearestSpawnPointWinsAndATieKeepsTheEarlierOne) {
  struct Case {
    float z;
    // Position in the list of spawn points, not an order along z.
    int expected;
  };
  // Points at z = 10, 0, 20 (in that order); 5 is as near 10 as 0.
  for (Case c : {Case{5.0f, 0}, Case{-3.0f, 1}, Case{15.0f, 0}, Case{16.0f, 2}}) {
    SCOPED_TRACE(c.z);
    LevelWorld world;
    world.LoadText(R"({"objects": [
      {"name": "Events", "components": [{"type": "GlobalEvents"}]},
      {"id": "p0", "name": "P0", "position": [0, 0, 10]}, {"id": "p1", "name": "P1", "position": [0, 0, 0]},
      {"id": "p2", "name": "P2", "position": [0, 0, 20]},
      {"id": "hero", "name": "Hero", "position": [0, 0, 0]},
      {"name": "Rules", "components": [{"type": "Revive", "m_SpawnPoints": ["p0", "p1", "p2"], "character": "hero"}]}]})");
    world.Step();
    // Hiding a spawn point does not take it out of the choice; its position is still used below.
    EXPECT_EQ(world.Find("P0"), nullptr) << "spawn points are hidden";
    world.Find("Hero")->transform().SetPosition({0.0f, 0.0f, c.z});
    // Must be in place before the event, since the chosen index is logged while the event is being
    // handled.
    engine::LogCapture log;
    GlobalEvents::ExecuteEvent(EventsRegister::DO_SETUP_FOR_REVIVE);
    EXPECT_TRUE(log.Contains("spawn position index " + std::to_string(c.expected)));
    EXPECT_TRUE(Globals::pendingRevive);
    EXPECT_FLOAT_EQ(Globals::revivePosition.z, c.expected == 0 ? 10.0f : c.expected == 1 ? 0.0f : 20.0f);
  }
}

TEST(ReviveTest, ALevelWithoutSpawnPointsRevivesAtTheCharactersStart) {
  LevelWorld world;
  world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"id": "hero", "name": "Hero", "position": [2, 1, 3]},
    {"name": "Rules", "components": [{"type": "Revive", "character": "hero"}]}]})");
  // This frame has to run before the hero is moved, so that its start position can be noted while
  // it still stands there.
  world.Step();
  // Far away from the start, so a revive at the place of death could not pass for one at the
  // start.
  world.Find("Hero")->transform().SetPosition({9.0f, 0.0f, 40.0f});
  GlobalEvents::ExecuteEvent(EventsRegister::DO_SETUP_FOR_REVIVE);
  EXPECT_TRUE(Globals::pendingRevive);
  EXPECT_EQ(Globals::revivePosition, glm::vec3(2.0f, 1.0f, 3.0f));
}

TEST(PlayerStatsTest, ALevelLoadZeroesTheStatisticsAndTheClearTimeRunsInGameTimeOnly) {
  LevelWorld world;
  world.Load("level_1");
  // Checked straight after loading, without a step of the test's own, so the zeroing belongs to
  // the load.
  EXPECT_EQ(Globals::gRewindUsage, 0) << "the program-start values are gone";
  EXPECT_EQ(Globals::gDamages, 0);
  EXPECT_EQ(Globals::gTimeSaved, 0.0f);
  world.StepSeconds(1.0);
  EXPECT_NEAR(Globals::gClearTime, 1.0f, 0.05f);
  // Paused: the first pause of a level stops time at once.
  GlobalEvents::ExecuteEvent(EventsRegister::ON_PAUSE_BUTTON);
  world.Step();
  // Read one frame after the pause button, so the frame in which the pause takes hold does not
  // count against the comparison.
  const float paused = Globals::gClearTime;
  world.StepSeconds(1.0);
  EXPECT_NEAR(Globals::gClearTime, paused, 1e-4f);
  // After the finish the clock goes on until the result screen reads it.
  GlobalEvents::ExecuteEvent(EventsRegister::CLOSE_DIALOG);
  world.StepSeconds(2.0);
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_LEVEL_CLEARED);
  const float atFinish = Globals::gClearTime;
  world.StepSeconds(0.2);
  EXPECT_GT(Globals::gClearTime, atFinish);
}

}  // namespace
