// Level 7, the Deep Foundry, played headless from its recorded clearing run: the run has to go low
// and under the way the level asks (not over or round), the crushers have to come to rest with a
// gap only a slide passes, and the pressure plate has to spring its spikes on a runner who steps
// on it instead of jumping it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "support/LevelWorld.h"
#include "support/JsonReader.h"

namespace {

using testing_support::LevelWorld;
using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;
using Varnhal::ThirdPersonSystem::ThirdPersonSystem;

const std::string kScript = std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/level_7_clear.json";

// The recorded run's actions, one JSON value each.
std::vector<testing_support::JsonValue> RecordedActions() { return testing_support::ReadJsonFile(kScript).items(); }

class Level7ScenarioTest : public ::testing::Test {
 protected:
  LevelWorld world;
  ThirdPersonSystem* system = nullptr;
  std::vector<int> hurts;  // the time each hurt cost, in order

  void Play(const std::vector<testing_support::JsonValue>& actions) {
    std::string script = "[";
    for (const auto& a : actions) script += (script.size() > 1 ? "," : "") + a.dump();
    script += "]";
    engine::Preferences::SetInt("CAMERA_RECENTER", 0);
    engine::Preferences::SetInt("TIME_REWIND_ENABLED", 1);
    engine::Preferences::SetInt("DOUBLE_JUMP_ENABLED", 1);
    world.input->Play(engine::InputScript::Parse(script, kScript, engine::Input::map()));
    world.Load("level_7", false);
    GlobalEvents::AddEvent(EventsRegister::EVENT_DAMAGE_IMPACT, [this](engine::SceneObject*, const EventParam& p) {
      hurts.push_back(p.Is<int>() ? p.Get<int>() : -1);
    });
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
  }
  // Plays `seconds` and returns every ability the character was in.
  std::set<std::string> Run(double seconds) {
    std::set<std::string> seen;
    for (int i = 0, n = static_cast<int>(seconds * 60); i < n; ++i) {
      world.Step();
      if (auto* a = system->ActiveAbility()) seen.insert(a->TypeName());
    }
    return seen;
  }
  // The height of the free space under a box's edge nearest the start, down to what lies below it.
  float GapUnder(const std::string& name) {
    engine::SceneObject* o = world.Find(name);
    const auto* box = o->GetComponent<engine::BoxCollider>();
    const glm::vec3 p = o->transform().position();
    const glm::vec3 edge(p.x, p.y - box->size().y / 2 - 0.01f, p.z - box->size().z / 2 + 0.01f);
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(edge, glm::vec3(0, -1, 0), hit, 10.0f, engine::Physics::kDefaultRaycastLayers,
                                  engine::QueryTriggers::Ignore))
      return -1;
    return hit.distance;
  }
};

TEST_F(Level7ScenarioTest, TheClearingRunGoesLowAndUnderAndTheCrushersLeaveAGapOnlyASlidePasses) {
  Play(RecordedActions());
  const std::set<std::string> seen = Run(30);
  EXPECT_EQ(world.state(), EGameState::LEVEL_CLEARED);
  EXPECT_TRUE(hurts.empty());
  for (const char* move : {"CrouchAbility", "CrawlAbility", "VaultAbility", "RollAbility", "SlideAbility",
                           "DoubleJumpAbility", "ClimbingAbility"})
    EXPECT_EQ(seen.count(move), 1u) << move;
  for (const char* crusher : {"Crusher 1", "Crusher 2"}) {
    SCOPED_TRACE(crusher);
    const float gap = GapUnder(crusher);
    EXPECT_GT(gap, 0.6f) << "a slide passes under it";
    EXPECT_LT(gap, 1.5f) << "a standing character does not";
  }
}

TEST_F(Level7ScenarioTest, StepOnThePressurePlateAndTheSpikesSpringUpInFrontOfYouLowEnoughToJump) {
  std::vector<testing_support::JsonValue> script = RecordedActions();
  // The same run, but straight across the plate instead of over it.
  auto over = std::find_if(script.begin(), script.end(), [](const testing_support::JsonValue& a) {
    return a["comment"].str().find("pressure plate") != std::string::npos;
  });
  ASSERT_NE(over, script.end());
  const double at = (*over)["time"].num();
  script.erase(over, over + 2);
  Play(script);
  Run(at + 1.5);
  ASSERT_FALSE(hurts.empty());
  EXPECT_EQ(hurts.front(), 3) << "the spikes cost three seconds";
  for (const char* row : {"Floor Spikes 1", "Floor Spikes 2"}) {
    SCOPED_TRACE(row);
    engine::SceneObject* spikes = world.Find(row);
    const float top = spikes->transform().position().y + spikes->GetComponent<engine::BoxCollider>()->size().y / 2;
    EXPECT_GT(top, 0.3f) << "sprung out of the floor";
    EXPECT_LT(top, 0.8f) << "and low enough to jump";
  }
}

}  // namespace
