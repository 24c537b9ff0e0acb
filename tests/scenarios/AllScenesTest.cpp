// Every scene the game ships loads and runs a few seconds headless without an error logged, and
// every animation state its characters' components name is a state of their animation graph.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/events/Globals.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(engine::Assets::Path("scenes")))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The states named by the string fields ending in "State" (m_EnterState, m_HardLandState, ...) of
// every component on an object with an animator, that its graph does not have.
std::vector<std::string> UnknownStates(const engine::Scene& scene) {
  std::vector<std::string> unknown;
  for (const auto& object : scene.objects()) {
    const auto* animator = object->GetComponent<engine::Animator>();
    if (!animator || !animator->graph()) continue;
    const engine::AnimatorGraph& graph = *animator->graph();
    for (const auto& component : object->components()) {
      nlohmann::json fields = nlohmann::json::object();
      engine::Fields writer = engine::Fields::Writer(&fields, {});
      component->Describe(writer);
      for (auto& [name, value] : fields.items()) {
        if (!value.is_string() || value.get<std::string>().empty()) continue;
        if (name.size() < 5 || name.compare(name.size() - 5, 5, "State") != 0) continue;
        bool found = false;
        for (int layer = 0; layer < static_cast<int>(graph.layers.size()) && !found; ++layer)
          found = graph.FindState(layer, value.get<std::string>()) >= 0;
        if (!found)
          unknown.push_back(object->name() + "/" + component->TypeName() + "." + name + " = \"" +
                            value.get<std::string>() + "\"");
      }
    }
  }
  return unknown;
}

class AllScenesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AllScenesTest, LoadsAndRunsWithoutErrors) {
  testing_support::TestWorld world;
  engine::LogCapture log;
  Globals::nextSceneName = "level_1";  // where the loading scene goes on to
  world.LoadScene(GetParam());
  for (const std::string& state : UnknownStates(world.scene())) ADD_FAILURE() << "no animation state: " << state;
  world.StepSeconds(3.0);
  for (auto& [level, text] : log.Lines()) {
    EXPECT_NE(level, engine::LogLevel::Error) << text;
    // A state the animator was asked to play and does not have is only a warning in the game.
    EXPECT_EQ(text.find(": no state \""), std::string::npos) << text;
  }
}

// The check above finds a misspelt state on the character of a real scene.
TEST(AnimationStateNames, AMisspeltStateOfAnAbilityIsFound) {
  testing_support::TestWorld world;
  world.LoadScene("sandbox");
  ASSERT_TRUE(UnknownStates(world.scene()).empty());
  auto* jump = world.scene().FindObjectOfType<Varnhal::ThirdPersonSystem::JumpAbility>();
  ASSERT_NE(jump, nullptr);
  jump->m_EnterState = "Air.Jmup";
  auto unknown = UnknownStates(world.scene());
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_NE(unknown[0].find("m_EnterState = \"Air.Jmup\""), std::string::npos) << unknown[0];
}

INSTANTIATE_TEST_SUITE_P(Shipped, AllScenesTest, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
