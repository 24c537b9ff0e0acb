/*
 * Pins down when component hooks run and in what order, from creation to destruction. A recording
 * component writes its calls to one shared log as "object.hook"; the tests build a scene, step the
 * world and compare the log. That log outlives a single test, so it is emptied before each one,
 * and again within a test where only later calls matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> g_log;

// Records every hook it gets, tagged with its object's name.
class HookRecorder : public engine::Component {
 public:
  int priority = 0;
  void Describe(engine::Fields& f) override { f("priority", priority); }
  // Describe has to fill the field before this is asked: Bus, loaded with 1000, is created ahead
  // of A and B, which keep the default 0 and their scene order.
  int CreationPriority() const override { return priority; }
  void Note(const char* hook) { g_log.push_back(object().name() + "." + hook); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override { Note("frame"); }
  void OnPhysicsStep() override { Note("step"); }
  void OnLateFrame() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};
ENGINE_REGISTER_COMPONENT(HookRecorder);

// Keeps the log's order. The length is tested first because the start position is an unsigned
// difference that would wrap for a shorter entry; for "Off.start" and ".start" the comparison
// begins at 9 - 6 = 3.
std::vector<std::string> Only(const std::string& suffix) {
  std::vector<std::string> out;
  for (auto& s : g_log)
    if (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(s);
  return out;
}

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  testing_support::TestWorld world;
};

TEST_F(LifecycleTest, HigherPriorityIsCreatedFirstAndEveryCreationPrecedesEveryStart) {
  world.LoadText(R"({"objects": [
    {"name": "A", "components": [{"type": "HookRecorder"}]},
    {"name": "Bus", "components": [{"type": "HookRecorder", "priority": 1000}]},
    {"name": "B", "components": [{"type": "HookRecorder"}]}]})");
  world.Step();
  std::vector<std::string> expected{"Bus.create", "Bus.enable", "A.create", "A.enable", "B.create",
                                    "B.enable",   "Bus.start",  "A.start",  "B.start"};
  // Frame hooks may follow these nine entries, so only the front of the log is compared; without
  // this check the range below could run past its end.
  ASSERT_GE(g_log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(g_log.begin(), g_log.begin() + expected.size()), expected);
}

TEST_F(LifecycleTest, InactiveObjectsAndDisabledComponentsGetNoFrameHooks) {
  world.LoadText(R"({"objects": [
    {"name": "Off", "active": false, "components": [{"type": "HookRecorder"}],
     "children": [{"name": "Child", "components": [{"type": "HookRecorder"}]}]},
    {"name": "Disabled", "components": [{"type": "HookRecorder", "enabled": false}]}]})");
  world.Step(3);
  // A disabled component is still created; it is not enabled, started or updated.
  EXPECT_EQ(g_log, std::vector<std::string>{"Disabled.create"});

  g_log.clear();
  for (auto& o : world.scene().objects())
    if (o->name() == "Off") o->SetActive(true);
  // No step has run since the log was emptied, so creating and enabling happen inside SetActive,
  // parent before child, while starting waits for the next step.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Off.create", "Off.enable", "Child.create", "Child.enable"}));
  world.Step();
  EXPECT_EQ(Only(".start"), (std::vector<std::string>{"Off.start", "Child.start"}));
}

TEST_F(LifecycleTest, DestroyHappensAtTheEndOfTheFrame) {
  auto& scene = world.LoadText(R"({"objects": [{"name": "Victim", "components": [{"type": "HookRecorder"}],
                                   "children": [{"name": "Kid", "components": [{"type": "HookRecorder"}]}]}]})");
  world.Step();
  engine::SceneObject* victim = scene.Find("Victim");
  ASSERT_NE(victim, nullptr);
  // A Ref turns false once its target is gone, whereas the raw pointer must not be used after
  // EndFrame.
  engine::Ref<engine::SceneObject> ref(victim);
  engine::Ref<HookRecorder> kid(scene.Find("Kid")->GetComponent<HookRecorder>());
  g_log.clear();
  scene.Destroy(*victim);
  EXPECT_TRUE(ref);  // still there until the frame ends
  scene.EndFrame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid);
  // The whole subtree is disabled before any of it is destroyed, parent first in both passes.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Victim.disable", "Kid.disable", "Victim.destroy", "Kid.destroy"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  world.LoadText(R"({"objects": [{"name": "S", "components": [{"type": "HookRecorder"}]}]})");
  world.StepSeconds(1.0);
  EXPECT_EQ(Only(".step").size(), 50u);
  EXPECT_EQ(Only(".frame").size(), 60u);
  g_log.clear();
  // One second at half scale is 0.5 s of scaled time, so 25 steps instead of 50.
  engine::Time::SetTimeScale(0.5f);
  world.StepSeconds(1.0);
  EXPECT_EQ(Only(".step").size(), 25u);
  engine::Time::SetTimeScale(0.0f);
  g_log.clear();
  world.Step(10);
  EXPECT_TRUE(Only(".step").empty());
  EXPECT_EQ(Only(".frame").size(), 10u);
}

TEST_F(LifecycleTest, ComponentsAddedAtRunTimeAreCreatedAtOnceAndStartedBeforeTheirFirstFrame) {
  auto& o = world.scene().CreateObject("Late");
  o.AddComponent<HookRecorder>();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Late.create", "Late.enable"}));
  world.Step();
  ASSERT_GE(g_log.size(), 3u);
  EXPECT_EQ(g_log[2], "Late.start");
}

}  // namespace
