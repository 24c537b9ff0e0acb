// Every level scene checked for what a level needs, the eight levels together for every hazard and
// every move, and the levels that have a recorded clearing run played headless from their first
// frame to the result screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/core/Project.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/abilities/CrawlAbility.h"
#include "game/character/abilities/CrouchAbility.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/VaultAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/character/climbing/WallRun.h"
#include "game/flow/FinishPoint.h"
#include "game/flow/LevelOverview.h"
#include "game/race/LevelMedals.h"
#include "game/race/RaceController.h"
#include "game/timecontrol/CountdownTimer.h"
#include "support/LevelRuns.h"
#include "support/LevelWorld.h"

namespace {

using testing_support::ClearingRun;
using testing_support::LevelScenes;
using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventsRegister;

TEST(LevelsScenarioTest, EveryLevelHasTheKitSpawnPointsATourAFinishAndSomethingToClimb) {
  for (const std::string& name : LevelScenes()) {
    SCOPED_TRACE(name);
    LevelWorld world;
    world.Load(name);
    engine::Scene& scene = world.scene();
    EXPECT_NE(scene.Find("Level Kit"), nullptr) << "built on the level kit";
    EXPECT_NE(scene.FindObjectOfType<GameController>(), nullptr);
    EXPECT_GE(scene.FindObjectsWithTag("Respawn").size(), 1u);
    EXPECT_EQ(scene.FindObjectsOfType<FinishPoint>().size(), 1u);
    auto tours = scene.FindObjectsOfType<LevelOverview>(true);
    ASSERT_EQ(tours.size(), 1u);
    engine::Transform* waypoints = tours[0]->transform().Find("Waypoints");
    ASSERT_NE(waypoints, nullptr);
    EXPECT_GE(waypoints->childCount(), 2);
    auto* climbing = scene.FindWithTag("Player")
                         ->GetComponentInChildren<Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility>();
    ASSERT_NE(climbing, nullptr);
    int climbable = 0;
    for (engine::Collider* c : scene.FindObjectsOfType<engine::Collider>())
      if (!c->isTrigger && (climbing->ClimbingMask() & (1 << c->object().layer()))) ++climbable;
    EXPECT_GE(climbable, 1) << "a ledge on a layer the climbing searches";
    // The designer's medal marks, on a top-level object where the level selection reads them.
    EXPECT_EQ(scene.FindObjectsOfType<LevelMedals>().size(), 1u) << "medal marks";
    std::string error;
    EXPECT_TRUE(LevelMedals::ReadFromLevelFile(name, &error)) << error;
  }
}

// The scenes folder holds the eight shipped levels and no other level scene: a missing one would
// leave a gap in the level selection (and the game would end early), an extra one is never reached.
TEST(LevelsScenarioTest, TheEightShippedLevelsAreAllThere) {
  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(std::string(RETRO_SOURCE_ASSETS) + "/scenes")) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".json" && stem.rfind("level_", 0) == 0) found.insert(stem);
  }
  const std::vector<std::string> shipped = LevelScenes();
  EXPECT_EQ(found, std::set<std::string>(shipped.begin(), shipped.end()));
}

// Between them the levels ask for every move and set every hazard the game has: each hazard's
// component is in some level, and so is the geometry each move needs, on the layers the
// character's abilities search.
TEST(LevelsScenarioTest, EveryMoveAndEveryHazardIsInSomeLevel) {
  const std::vector<std::string> hazards = {"Spikes",
                                            "ActivateTrap",
                                            "Crusher",
                                            "CrusherController",
                                            "lasershooter",
                                            "laser",
                                            "IntervaleBasedShooting",
                                            "Projectile",
                                            "ThraserMovement",
                                            "BiDirMovement",
                                            "BrokeLedge",
                                            "Breakable",
                                            "Tornado",
                                            "DamageImpact",
                                            "ContDamageImpact",
                                            "DeathImpact"};
  std::set<std::string> types;
  std::map<std::string, std::string> moves;  // move -> a level that has geometry for it
  for (const std::string& name : LevelScenes()) {
    LevelWorld world;
    world.Load(name);
    engine::Scene& scene = world.scene();
    for (const auto& object : scene.objects())
      for (const auto& component : object->components()) types.insert(component->TypeName());

    using namespace Varnhal::ThirdPersonSystem;
    engine::SceneObject* player = scene.FindWithTag("Player");
    ASSERT_NE(player, nullptr) << name;
    auto* system = player->GetComponentInChildren<ThirdPersonSystem>();
    auto* ladder = player->GetComponentInChildren<ClimbingSystem::LadderAbility>();
    auto* wallRun = player->GetComponentInChildren<ClimbingSystem::WallRun>();
    auto* wallClimb = player->GetComponentInChildren<ClimbingSystem::WallClimb>();
    auto* vault = player->GetComponentInChildren<ClimbingSystem::VaultAbility>();
    auto* crouch = player->GetComponentInChildren<CrouchAbility>();
    auto* crawl = player->GetComponentInChildren<CrawlAbility>();
    ASSERT_TRUE(system && ladder && wallRun && wallClimb && vault && crouch && crawl) << name;
    const int slideLayer = engine::Project::LayerByName("Slide");
    const float standing = system->m_Capsule->height();

    std::vector<engine::Collider*> solid;
    for (engine::Collider* c : scene.FindObjectsOfType<engine::Collider>())
      if (!c->isTrigger && !c->object().CompareTag("Player") && !c->object().GetComponentInParent<ThirdPersonSystem>())
        solid.push_back(c);
    auto on = [](engine::Collider* c, int32_t mask) { return (mask & (1 << c->object().layer())) != 0; };
    auto note = [&](const char* move) { moves.emplace(move, name); };
    for (engine::Collider* c : solid) {
      if (on(c, ladder->LadderMask())) note("ladder");
      if (on(c, wallRun->m_WallMask)) note("wall run");
      if (on(c, wallClimb->m_ClimbableMask)) note("wall climb");
      if (on(c, vault->ClimbingMask())) note("vault, step up or lower climb");
      if (slideLayer >= 0 && c->object().layer() == slideLayer) note("slide");
      // A ceiling over walkable ground: low enough to crouch under, or only to crawl.
      if (!on(c, crouch->m_ObstacleMask)) continue;
      glm::vec3 lo, hi;
      c->GetBounds(lo, hi);
      for (engine::Collider* floor : solid) {
        if (floor == c || !on(floor, system->GroundMask())) continue;
        glm::vec3 flo, fhi;
        floor->GetBounds(flo, fhi);
        const bool over = lo.x < fhi.x && hi.x > flo.x && lo.z < fhi.z && hi.z > flo.z;
        const float gap = lo.y - fhi.y;
        if (!over || gap <= crawl->m_CapsuleHeight) continue;
        if (gap < crawl->m_CapsuleHeight + 0.25f)
          note("crawl");
        else if (gap < standing)
          note("crouch");
      }
    }
  }
  for (const std::string& h : hazards) EXPECT_TRUE(types.count(h)) << "no level has the hazard " << h;
  for (const char* move :
       {"ladder", "wall run", "wall climb", "vault, step up or lower climb", "slide", "crouch", "crawl"})
    EXPECT_TRUE(moves.count(move)) << "no level has geometry for the move: " << move;
}

TEST(LevelsScenarioTest, EveryLevelHasARecordedClearingRun) {
  for (const std::string& name : LevelScenes()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(
        std::filesystem::exists(std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + name + "_clear.json"));
  }
}

// One test for each recorded run; the parameter gives the level's scene name and its index.
class LevelClearTest : public ::testing::TestWithParam<ClearingRun> {};

// The run starts with the camera tour (its script skips it) and must reach the result screen
// with time on the clock, without a life lost or the game-over dialog.
TEST_P(LevelClearTest, TheRecordedRunClearsTheLevelWithTimeToSpare) {
  const ClearingRun& run = GetParam();
  LevelWorld world;
  testing_support::PrepareForLevel(run.index);
  world.input->Play(engine::InputScript::Load(testing_support::ClearingRunScript(run.level), engine::Input::map()));
  world.Load(run.level, false);
  ASSERT_NE(world.scene().FindObjectOfType<CountdownTimer>(), nullptr);
  const testing_support::RunOutcome outcome = testing_support::PlayToTheEnd(world);
  EXPECT_TRUE(outcome.cleared) << "the player stood at " << outcome.where;
  EXPECT_FALSE(outcome.died);
  EXPECT_EQ(world.Count(EventsRegister::LIFE_UTILIZED), 0);
  EXPECT_GT(outcome.timeLeft, 5.0f) << "time to spare";
  // A clean run keeps no hit: a level built around the rewind may take one and turn it back.
  const auto lastRewind =
      std::find(world.events.rbegin(), world.events.rend(), EventsRegister::EVENT_TIME_REWIND_TRIGGERED);
  EXPECT_EQ(std::count(world.events.rbegin(), lastRewind, EventsRegister::EVENT_DAMAGE_IMPACT), 0)
      << "hits taken and not rewound";
  EXPECT_EQ(engine::Preferences::GetInt("LEVEL_" + std::to_string(run.index)), 1);
  if (run.index == 1) {
    EXPECT_EQ(engine::Preferences::GetInt("TIME_REWIND_ENABLED"), 1) << "the rewind unlocked";
  }
  if (run.index == 3) {
    EXPECT_EQ(engine::Preferences::GetInt("DOUBLE_JUMP_ENABLED"), 1) << "the double jump unlocked";
  }
  // A clean clear is timed (with the clear time the result screen shows), and the marks are ones a
  // clear can reach.
  world.StepSeconds(1.0);
  const RaceController* race = world.scene().FindObjectOfType<RaceController>();
  ASSERT_TRUE(race && race->result());
  EXPECT_TRUE(race->result()->clean);
  EXPECT_NE(race->result()->medal, EMedal::NONE) << "the recorded run took " << race->result()->time << " s";
}

// The level's name becomes the suffix of the test's name, so a failure shows which level it was.
// googletest wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, LevelClearTest, ::testing::ValuesIn(testing_support::ClearingRuns()),
                         [](const auto& info) { return info.param.level; });

}  // namespace
