// Every scene the game ships loads and runs a few seconds headless without an error logged, and
// every animation state its characters' components name is a state of their animation graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/character/abilities/FallAbility.h"
#include "game/character/abilities/JumpAbility.h"
#include "game/character/climbing/ClimbingAbility.h"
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
      auto has = [&](const std::string& state) {
        for (int layer = 0; layer < static_cast<int>(graph.layers.size()); ++layer)
          if (graph.FindState(layer, state) >= 0) return true;
        return false;
      };
      // Fields ending in "SubState" name a folder of states ("Climb Right"); a component that has
      // them plays its leaf names ("Hop End") under each folder ("Climb Right.Hop End").
      auto endsWith = [](const std::string& s, const char* tail) {
        const size_t n = std::char_traits<char>::length(tail);
        return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
      };
      std::vector<std::string> folders;
      for (auto& [name, value] : fields.items())
        if (endsWith(name, "SubState") && value.is_string()) folders.push_back(value.get<std::string>());
      for (auto& [name, value] : fields.items()) {
        if (!value.is_string() || value.get<std::string>().empty()) continue;
        if (name.size() < 5 || name.compare(name.size() - 5, 5, "State") != 0) continue;
        const std::string state = value.get<std::string>();
        bool found = has(state);
        if (!found && endsWith(name, "SubState")) {
          for (int layer = 0; layer < static_cast<int>(graph.layers.size()) && !found; ++layer)
            for (const auto& s : graph.layers[layer].states)
              if (s.path.compare(0, state.size() + 1, state + ".") == 0) found = true;
        } else if (!found && !folders.empty()) {
          found = true;
          for (const std::string& folder : folders) found = found && has(folder + "." + state);
        }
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
  // A water line above the ground a character starts on makes every fall a death there.
  for (auto* fall : world.scene().FindObjectsOfType<Varnhal::ThirdPersonSystem::FallAbility>(true))
    EXPECT_LT(fall->m_WaterLevel, fall->transform().position().y - 1.0f)
        << fall->object().name() << ": the water line is at or above its start";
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
  jump->m_EnterState = "Air.Jump";
  // A leaf played under the ledge ability's side folders, and a folder, misspelt.
  auto* climbing = world.scene().FindObjectOfType<Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility>();
  ASSERT_NE(climbing, nullptr);
  climbing->m_HopSideEndState = "Hop Edn";
  unknown = UnknownStates(world.scene());
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_NE(unknown[0].find("m_HopSideEndState = \"Hop Edn\""), std::string::npos) << unknown[0];
  climbing->m_HopSideEndState = "Hop End";
  climbing->m_LeftSubState = "Climb Lfet";
  EXPECT_FALSE(UnknownStates(world.scene()).empty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, AllScenesTest, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
