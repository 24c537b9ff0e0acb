// The modifier manager hands its listed modifiers the character system and drives their hooks,
// in list order, whatever the order of creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "game/character/Modifier.h"
#include "game/character/ModifierManager.h"
#include "game/character/ThirdPersonSystem.h"
#include "support/TestWorld.h"
#include "support/Refused.h"

namespace character_test {

using namespace Varnhal::ThirdPersonSystem;

// Counts the hooks the manager calls and keeps the system it could see at its own start. The test
// compares these counts between listed and unlisted probes.
class CharacterProbeModifier : public Modifier {
 public:
  int initialized = 0, frames = 0, steps = 0;
  ThirdPersonSystem* systemAtStart = nullptr;
  // Points at a list owned by the test, shared by the probes to record their relative order. It
  // may stay null, and then nothing is noted.
  std::vector<std::string>* order = nullptr;
  void Initialize(ThirdPersonSystem* system) override {
    // The base class stores the system in m_System; without this call OnStart would find null
    // there.
    Modifier::Initialize(system);
    ++initialized;
  }
  void UpdateModifier() override {
    ++frames;
    if (order) order->push_back(object().name());
  }
  void FixedUpdateModifier() override { ++steps; }
  // Taking the pointer at start, not later, shows whether Initialize came first. A later
  // Initialize would leave null here.
  void OnStart() override { systemAtStart = m_System; }
};
// Needed for the scene texts below to name the probe as a component type.
ENGINE_REGISTER_COMPONENT(character_test::CharacterProbeModifier);

namespace {

TEST(ModifierManagerTest, ListedModifiersGetTheSystemBeforeTheirFirstFrameAndRunInListOrderAsOftenAsListed) {
  testing_support::TestWorld world;
  world.frameDt = 0.02;
  // "Early" is created before the character, "Late" after it; Early is listed twice, after Late.
  world.LoadText(R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Early", "components": [{"id": "early", "type": "CharacterProbeModifier"}]},
    {"name": "Character", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "CapsuleCollider"},
      {"type": "Animator"}, {"type": "AnimatorManager"}, {"type": "InputManager"}, {"type": "ThirdPersonSystem"},
      {"type": "ModifierManager", "m_Modifiers": ["late", "early", "early"]}]},
    {"name": "Late", "components": [{"id": "late", "type": "CharacterProbeModifier"}]},
    {"name": "Unlisted", "components": [{"type": "CharacterProbeModifier"}]}]})");
  auto* system = world.scene().Find("Character")->GetComponent<ThirdPersonSystem>();
  auto* early = world.scene().Find("Early")->GetComponent<CharacterProbeModifier>();
  auto* late = world.scene().Find("Late")->GetComponent<CharacterProbeModifier>();
  auto* unlisted = world.scene().Find("Unlisted")->GetComponent<CharacterProbeModifier>();
  std::vector<std::string> order;
  // Attached before the first step, so the list opens with the first frame's calls.
  early->order = late->order = &order;
  world.Step(3);
  EXPECT_EQ(early->systemAtStart, system);
  EXPECT_EQ(late->systemAtStart, system);
  // A modifier that is in the scene but not in the list is never handed the system.
  EXPECT_EQ(unlisted->m_System, nullptr);
  // Each listing counts separately: two entries give Early two initializations and, over three
  // frames, 2 x 3 = 6 updates against Late's 3.
  EXPECT_EQ(early->initialized, 2);
  EXPECT_EQ(late->initialized, 1);
  EXPECT_EQ(early->frames, 6);
  EXPECT_EQ(late->frames, 3);
  // Only the ratio is checked, so the test does not depend on how many physics steps fall into the
  // three frames. The next check rules out a match of zero with zero.
  EXPECT_EQ(early->steps, 2 * late->steps);
  EXPECT_GT(late->steps, 0);
  // The first three entries are read by index, so the test stops here if there are fewer.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "Late");
  EXPECT_EQ(order[1], "Early");
  EXPECT_EQ(order[2], "Early");
}

TEST(ModifierManagerTest, AnEmptySlotIsRefusedWithTheFieldNamed) {
  testing_support::TestWorld world;
  EXPECT_TRUE(testing_support::Refused(
      [&] {
        // No frame is stepped, so the refusal has to come from loading the scene itself.
        world.LoadText(R"({"objects": [{"name": "Character", "components": [{"type": "ThirdPersonSystem"},
          {"type": "ModifierManager", "m_Modifiers": [null]}]}]})");
      },
      {"m_Modifiers", "empty slot"}));
}

}  // namespace
}  // namespace character_test
