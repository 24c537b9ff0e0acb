#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "support/TestWorld.h"

namespace {

std::vector<std::string> g_hooks;

// Makes another scene active from inside a hook, in the physics step or the frame, and notes
// every later hook of its own scene.
class SceneSwapper : public engine::Component {
 public:
  std::string swapIn;  // "step" or "frame"
  void Swap(const char* hook) {
    if (swapIn != hook) return;
    swapIn.clear();
    engine::Engine::Get().scenes().SetActive(std::make_unique<engine::Scene>("next"));
  }
  void OnPhysicsStep() override {
    g_hooks.push_back(object().scene().name() + ".step");
    Swap("step");
  }
  void OnFrame() override {
    g_hooks.push_back(object().scene().name() + ".frame");
    Swap("frame");
  }
  void OnLateFrame() override { g_hooks.push_back(object().scene().name() + ".late"); }
};

// A scene made active while a frame runs waits for the next frame's start: the frame that asked
// ends on the scene it started with, and the next one runs on the new scene.
TEST(SceneManagerTest, ASceneMadeActiveDuringAFrameIsActiveFromTheNextFrame) {
  for (const char* when : {"step", "frame"}) {
    SCOPED_TRACE(when);
    g_hooks.clear();
    testing_support::TestWorld world;
    world.frameDt = 0.05;  // two physics steps per frame
    auto& swapper = world.scene().CreateObject("Swapper").AddComponent<SceneSwapper>();
    swapper.swapIn = when;
    world.Step();
    EXPECT_EQ(world.scene().name(), "test");
    const std::vector<std::string> expected = {"test.step", "test.step", "test.frame", "test.late"};
    EXPECT_EQ(g_hooks, expected);
    world.Step();
    EXPECT_EQ(world.scene().name(), "next");
    EXPECT_EQ(g_hooks.size(), expected.size()) << "no hook of the old scene after it went";
  }
}

}  // namespace
