// The level kit's standard, checked on every shipped level: spawn points over solid ground, three
// collectibles off the way and reachable, the moves of the route used by the clearing run, a run
// that takes the collectibles and clears, a clearing run that forgives its player's timing, and
// shortcut tries that do not beat it. The files each level adds are listed in support/LevelProofs.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Text.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/VaultAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/character/climbing/WallRun.h"
#include "game/gameplay/Collectible.h"
#include "game/gameplay/CollectibleTracker.h"
#include "game/gameplay/Revive.h"
#include "support/LevelProofs.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"

// A namespace of its own rather than a file-local one: a unity build puts this file in a batch
// with others whose helpers may share these names.
namespace level_kit_scenario {

using testing_support::AwaitsRebuild;
using testing_support::ClearingRun;
using testing_support::LevelScenes;
using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;

constexpr int32_t kAllButPlayer = ~(1 << 15);

int IndexOf(const std::string& level) { return std::stoi(level.substr(6)); }

// A level played from its first frame with a script, up to `maxFrames` or its clear.
struct Played {
  bool cleared = false, died = false;
  int frames = 0;  // frames until the clear (or all of them)
  int livesUsed = 0;
  std::set<std::string> abilities;  // every ability the character was in
  std::vector<int> collectibles;    // the numbers taken, in order
  std::string where;
  std::string tally;  // the level-cleared screen's collectibles caption
};

Played Play(const std::string& level, const engine::InputScript& script, int maxFrames = 60 * 180) {
  Played out;
  LevelWorld world;
  testing_support::PrepareForLevel(IndexOf(level));
  world.input->Play(script);
  world.Load(level, false);
  Varnhal::ThirdPersonSystem::GlobalEvents::AddEvent(
      EventsRegister::COLLECTIBLE_FOUND, [&out](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam& p) {
        out.collectibles.push_back(p.Get<int>());
      });
  auto* system =
      world.scene().FindWithTag("Player")->GetComponentInChildren<Varnhal::ThirdPersonSystem::ThirdPersonSystem>();
  for (out.frames = 0; out.frames < maxFrames && !out.cleared; ++out.frames) {
    world.Step();
    if (system && system->ActiveAbility()) out.abilities.insert(system->ActiveAbility()->TypeName());
    out.died |= world.state() == EGameState::DEAD || world.state() == EGameState::GAME_OVER;
    out.cleared = world.state() == EGameState::LEVEL_CLEARED;
  }
  out.livesUsed = world.Count(EventsRegister::LIFE_UTILIZED);
  const glm::vec3 p = world.scene().FindWithTag("Player")->transform().position();
  out.where = std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
  if (out.cleared) {
    world.Step(90);  // the level-cleared screen comes up
    if (engine::SceneObject* caption = world.Find("TallyCaption"))
      if (auto* text = caption->GetComponent<engine::Text>(); text && caption->activeInHierarchy())
        out.tally = text->text;
  }
  return out;
}

engine::InputScript LoadScript(const std::string& path) {
  return engine::InputScript::Load(path, engine::Input::map());
}

double Seconds(int frames) { return frames / 60.0; }

// The layers a character can reach a thing from without standing under it: ledges, lower climbs,
// ladders, walls to run and to climb.
int32_t ReachMask(engine::Scene& scene) {
  using namespace Varnhal::ThirdPersonSystem;
  engine::SceneObject* player = scene.FindWithTag("Player");
  int32_t mask = 0;
  if (auto* c = player->GetComponentInChildren<ClimbingSystem::ClimbingAbility>()) mask |= c->ClimbingMask();
  if (auto* v = player->GetComponentInChildren<ClimbingSystem::VaultAbility>()) mask |= v->ClimbingMask();
  if (auto* l = player->GetComponentInChildren<ClimbingSystem::LadderAbility>()) mask |= l->LadderMask();
  if (auto* w = player->GetComponentInChildren<ClimbingSystem::WallRun>()) mask |= w->m_WallMask;
  if (auto* w = player->GetComponentInChildren<ClimbingSystem::WallClimb>()) mask |= w->m_ClimbableMask;
  return mask;
}

// Solid ground no more than `depth` below `p`: a floor facing up, not a trigger, not the character.
bool GroundBelow(const glm::vec3& p, float depth) {
  engine::RaycastHit hit;
  return engine::Physics::Raycast(p, glm::vec3(0, -1, 0), hit, depth, kAllButPlayer, engine::QueryTriggers::Ignore) &&
         hit.normal.y > 0.7f;
}

// ---- the level's structure ----

TEST(LevelKitScenarioTest, EverySpawnPointStandsOnSolidGround) {
  for (const std::string& name : LevelScenes()) {
    SCOPED_TRACE(name);
    LevelWorld world;
    world.Load(name);
    world.Step();
    const Revive* revive = world.scene().FindObjectOfType<Revive>();
    ASSERT_NE(revive, nullptr);
    for (const auto& point : revive->m_SpawnPoints) {
      ASSERT_TRUE(point) << "a spawn point that is not there";
      const glm::vec3 p = point->position();
      EXPECT_TRUE(GroundBelow(p + glm::vec3(0, 0.5f, 0), 1.5f))
          << point->object().name() << " at " << p.x << ", " << p.y << ", " << p.z << " has no floor under it";
      EXPECT_FALSE(
          engine::Physics::CheckSphere(p + glm::vec3(0, 0.9f, 0), 0.3f, kAllButPlayer, engine::QueryTriggers::Ignore))
          << point->object().name() << " stands in a wall";
    }
  }
}

// Three in a rebuilt level (any level's are checked): numbers 1 to 3 once each, none inside a
// collider, each over a floor or within reach of something to climb.
TEST(LevelKitScenarioTest, CollectiblesAreThreeClearOfGeometryAndReachable) {
  for (const std::string& name : LevelScenes()) {
    SCOPED_TRACE(name);
    LevelWorld world;
    world.Load(name);
    world.Step();
    const int32_t reach = ReachMask(world.scene());
    std::multiset<int> numbers;
    for (Collectible* c : world.scene().FindObjectsOfType<Collectible>(true)) {
      numbers.insert(c->m_Number);
      const glm::vec3 p = c->transform().position();
      const std::string what =
          c->object().name() + " at " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z);
      EXPECT_FALSE(engine::Physics::CheckSphere(p, 0.2f, kAllButPlayer, engine::QueryTriggers::Ignore))
          << what << " is inside geometry";
      EXPECT_TRUE(GroundBelow(p, 4.0f) || engine::Physics::CheckSphere(p, 1.5f, reach, engine::QueryTriggers::Ignore))
          << what << " is neither over a floor nor by a ledge, ladder or wall to reach it from";
    }
    if (!AwaitsRebuild(name))
      EXPECT_EQ(numbers, (std::multiset<int>{1, 2, 3})) << "collectibles 1, 2 and 3, once each";
    else
      for (int n : {1, 2, 3}) EXPECT_LE(numbers.count(n), 1u) << "collectible " << n << " twice";
  }
}

// Each level's theme has its own music: a loop of the synthesiser's, no two levels the same.
TEST(LevelKitScenarioTest, EveryLevelPlaysAThemeOfItsOwn) {
  std::map<std::string, std::string> levelOf;
  for (const std::string& name : LevelScenes()) {
    SCOPED_TRACE(name);
    LevelWorld world;
    world.Load(name);
    world.Step();
    const engine::AudioSource* music = world.controller().levelMusic.get();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip.rfind("music_", 0), 0u) << music->clip;
    EXPECT_TRUE(engine::AudioClip::Exists(music->clip)) << music->clip;
    const auto [at, fresh] = levelOf.emplace(music->clip, name);
    EXPECT_TRUE(fresh) << music->clip << " is " << at->second << "'s music too";
  }
}

TEST(LevelKitScenarioTest, EveryRebuiltLevelHasItsProofs) {
  for (const std::string& name : LevelScenes()) {
    if (AwaitsRebuild(name)) continue;
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::filesystem::exists(testing_support::CollectingRunScript(name))) << "a run that collects";
    EXPECT_TRUE(std::filesystem::exists(testing_support::RouteFile(name))) << "the moves of its route";
    EXPECT_FALSE(testing_support::ShortcutTries(name).empty()) << "shortcut tries";
  }
}

// ---- the runs ----

std::vector<std::string> RebuiltLevels() {
  std::vector<std::string> out;
  for (const std::string& name : LevelScenes())
    if (!AwaitsRebuild(name)) out.push_back(name);
  return out;
}
std::vector<std::string> LevelsWithACollectingRun() {
  std::vector<std::string> out;
  for (const std::string& name : LevelScenes())
    if (std::filesystem::exists(testing_support::CollectingRunScript(name))) out.push_back(name);
  return out;
}

class CollectingRunTest : public ::testing::TestWithParam<std::string> {};

// The run takes collectibles 1, 2 and 3, clears the level without a death, and the clear saves
// them and says so on its screen.
TEST_P(CollectingRunTest, TheRunTakesTheThreeCollectiblesAndClears) {
  const std::string& level = GetParam();
  const Played run = Play(level, LoadScript(testing_support::CollectingRunScript(level)));
  EXPECT_TRUE(run.cleared) << "the player stood at " << run.where;
  EXPECT_FALSE(run.died);
  EXPECT_EQ(run.livesUsed, 0);
  std::vector<int> taken = run.collectibles;
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(engine::Preferences::GetInt(CollectibleTracker::Key(IndexOf(level))), CollectibleTracker::kAllBits);
  EXPECT_EQ(run.tally, "3 of 3 found");
}

INSTANTIATE_TEST_SUITE_P(Levels, CollectingRunTest, ::testing::ValuesIn(LevelsWithACollectingRun()),
                         [](const auto& info) { return info.param; });

class RouteTest : public ::testing::TestWithParam<std::string> {};

// Every move the route asks for (level_N_route.json) is one the clearing run makes, and the run
// keeps off the collectibles, which lie off its way.
TEST_P(RouteTest, TheClearingRunMakesEveryMoveOfTheRouteAndTakesNoCollectible) {
  const std::string& level = GetParam();
  std::ifstream in(testing_support::RouteFile(level));
  ASSERT_TRUE(in) << testing_support::RouteFile(level);
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json route = nlohmann::json::parse(text.str(), nullptr, false, true);
  ASSERT_TRUE(route.is_object() && route.contains("moves") && route["moves"].is_array()) << "{\"moves\": [...]}";
  const Played run = Play(level, LoadScript(testing_support::ClearingRunScript(level)));
  ASSERT_TRUE(run.cleared) << "the player stood at " << run.where;
  for (const auto& move : route["moves"])
    EXPECT_TRUE(run.abilities.count(move.get<std::string>())) << "the clearing run never makes the move " << move;
  EXPECT_TRUE(run.collectibles.empty()) << "the clearing run takes a collectible: it lies on the way";
}

INSTANTIATE_TEST_SUITE_P(Levels, RouteTest, ::testing::ValuesIn(RebuiltLevels()),
                         [](const auto& info) { return info.param; });

class ForgivenessTest : public ::testing::TestWithParam<ClearingRun> {};

// The clearing run played with every action moved by a seeded shift of up to 0.1 s either way,
// in the recorded order, still clears: a player's timing need not be a recording's.
TEST_P(ForgivenessTest, TheClearingRunClearsWithEveryActionShiftedByUpToATenthOfASecond) {
  const ClearingRun& level = GetParam();
  if (!testing_support::kTimingProofs) GTEST_SKIP() << "timing is proved in the release build";
  const std::string path = testing_support::ClearingRunScript(level.level);
  const engine::InputScript recorded = LoadScript(path);
  const Played baseline = Play(level.level, recorded);
  ASSERT_TRUE(baseline.cleared) << "the recorded run itself: the player stood at " << baseline.where;
  const int seeds = testing_support::ForgivenessSeeds(Seconds(baseline.frames));
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string shifted = testing_support::ShiftedScript(recorded, static_cast<uint64_t>(seed), 1.0 / 60.0);
    const Played run = Play(level.level, engine::InputScript::Parse(shifted, path + " shifted", engine::Input::map()),
                            baseline.frames + 60 * 20);
    EXPECT_TRUE(run.cleared) << "the player stood at " << run.where << "; the script:\n" << shifted;
    EXPECT_FALSE(run.died);
  }
}

std::vector<ClearingRun> RebuiltLevelsClearingRuns() {
  std::vector<ClearingRun> out;
  for (const ClearingRun& run : testing_support::ClearingRuns())
    if (!AwaitsRebuild(run.level)) out.push_back(run);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, ForgivenessTest, ::testing::ValuesIn(RebuiltLevelsClearingRuns()),
                         [](const auto& info) { return info.param.level; });

class ShortcutTest : public ::testing::TestWithParam<std::string> {};

// Each try of a shortcut either fails to clear the level or clears it no sooner than the
// clearing run: the way the level asks for is the quickest.
TEST_P(ShortcutTest, NoShortcutClearsTheLevelSoonerThanTheWayItAsksFor) {
  const std::string& level = GetParam();
  const std::vector<std::string> tries = testing_support::ShortcutTries(level);
  ASSERT_FALSE(tries.empty()) << level << " has no shortcut tries";
  if (!testing_support::kTimingProofs) GTEST_SKIP() << "timing is proved in the release build";
  const Played baseline = Play(level, LoadScript(testing_support::ClearingRunScript(level)));
  ASSERT_TRUE(baseline.cleared) << "the recorded run itself: the player stood at " << baseline.where;
  for (const std::string& name : tries) {
    SCOPED_TRACE(name);
    const Played run = Play(level, LoadScript(testing_support::ScenarioFile(name)), baseline.frames);
    EXPECT_FALSE(run.cleared) << "the shortcut clears in " << Seconds(run.frames) << " s, the way in "
                              << Seconds(baseline.frames) << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShortcutTest, ::testing::ValuesIn(RebuiltLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace level_kit_scenario
