// The scene calls each per-frame and per-step hook only on components whose type overrides it,
// worked out from the type; the lists keep scene order as components come and go, and the
// per-type indices behind FindObjectsOfType do the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "support/TestWorld.h"

namespace {

using engine::HooksOf;

class Quiet : public engine::Component {};
class Ticker : public engine::Component {
 public:
  void OnFrame() override {}
};
class TickerChild : public Ticker {};  // inherits the override
class Hidden : public engine::Component {
  void OnPhysicsStep() override {}  // private: still an override
};
class Toucher : public engine::Component {
 public:
  void OnCollisionStay(const engine::Collision&) override {}
  void OnTriggerExit(engine::Collider&) override {}
};
class Poser : public engine::Component {
 public:
  void OnAnimatorIK(int) override {}
  void OnLateFrame() override {}
};

TEST(HookMaskTest, AHookCountsWhereTheTypeOrABaseOverridesIt) {
  EXPECT_EQ(HooksOf<Quiet>(), 0u);
  EXPECT_EQ(HooksOf<engine::Transform>(), 0u);
  EXPECT_EQ(HooksOf<Ticker>(), engine::kHookFrame);
  EXPECT_EQ(HooksOf<TickerChild>(), engine::kHookFrame);
  EXPECT_EQ(HooksOf<Hidden>(), engine::kHookPhysicsStep);
  EXPECT_EQ(HooksOf<Toucher>(), engine::kHookCollision | engine::kHookTrigger);
  EXPECT_EQ(HooksOf<Poser>(), engine::kHookAnimatorIK | engine::kHookLateFrame);
}

std::vector<std::string> g_calls;

// Notes its frame and step calls; may add a component to another object from its frame hook.
class Caller : public engine::Component {
 public:
  engine::SceneObject* addTo = nullptr;
  void OnFrame() override {
    g_calls.push_back(object().name() + ".frame");
    if (addTo) {
      addTo->AddComponent<Caller>();
      addTo = nullptr;
    }
  }
  void OnPhysicsStep() override { g_calls.push_back(object().name() + ".step"); }
};
ENGINE_REGISTER_COMPONENT(Caller);

class HookListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  testing_support::TestWorld world;
  engine::Scene& scene() { return world.scene(); }
  std::vector<std::string> Frame() {
    g_calls.clear();
    world.frameDt = 0.01;  // no physics step in most frames; only frame calls are compared
    world.Step();
    std::vector<std::string> frames;
    for (auto& c : g_calls)
      if (c.ends_with(".frame")) frames.push_back(c);
    return frames;
  }
};

TEST_F(HookListTest, ComponentsAddedLaterKeepSceneOrderAndStartTheFrameAfter) {
  auto& a = scene().CreateObject("A");
  auto& b = scene().CreateObject("B");
  b.AddComponent<Caller>();
  world.Step();
  // Added at run time to the earlier object: it comes first from its first frame on.
  a.AddComponent<Caller>();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A.frame", "B.frame"}));
  // Added by a hook during the frame: not called in that frame, then in order.
  auto& c = scene().CreateObject("C");
  b.GetComponent<Caller>()->addTo = &a;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A.frame", "B.frame"}));
  (void)c;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A.frame", "A.frame", "B.frame"}));
  // Destroyed, disabled and inactive ones are not called.
  scene().Destroy(*a.GetComponent<Caller>());
  world.Step();
  EXPECT_EQ(Frame(), (std::vector<std::string>{"A.frame", "B.frame"}));
  a.GetComponent<Caller>()->SetEnabled(false);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"B.frame"}));
  b.SetActive(false);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(HookListTest, AComponentOfATypeTheEngineNeverSawGetsEveryHook) {
  auto& o = scene().CreateObject("Made");
  o.AddComponent(std::unique_ptr<engine::Component>(new Caller()));  // not through AddComponent<T>
  world.frameDt = 0.02;
  world.Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Made.step", "Made.frame"}));
}

TEST_F(HookListTest, FindingComponentsByTypeFollowsTheSceneAsItChanges) {
  auto& a = scene().CreateObject("A");
  auto& b = scene().CreateObject("B");
  b.AddComponent<Ticker>();
  auto names = [&](bool includeInactive) {
    std::vector<std::string> out;
    for (Ticker* t : scene().FindObjectsOfType<Ticker>(includeInactive)) out.push_back(t->object().name());
    return out;
  };
  EXPECT_EQ(names(false), (std::vector<std::string>{"B"}));  // the index is made here
  a.AddComponent<TickerChild>();                             // a subclass counts, in scene order
  EXPECT_EQ(names(false), (std::vector<std::string>{"A", "B"}));
  a.SetActive(false);
  EXPECT_EQ(names(false), (std::vector<std::string>{"B"}));
  EXPECT_EQ(names(true), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(scene().FindObjectOfType<Ticker>(), b.GetComponent<Ticker>());
  scene().Destroy(b);
  EXPECT_EQ(names(true), (std::vector<std::string>{"A"}));  // at once, before the end of the frame
  world.Step();
  EXPECT_EQ(names(true), (std::vector<std::string>{"A"}));
  EXPECT_EQ(scene().FindObjectOfType<Ticker>(), nullptr);
}

struct Marker {
  virtual ~Marker() = default;
};
class MarkedTicker : public Ticker, public Marker {};

TEST_F(HookListTest, LookupsByTypeAnswerTheSameWhetherOrNotTheTypeWasKnown) {
  auto& o = scene().CreateObject("O");
  o.AddComponent<Quiet>();
  o.AddComponent(std::unique_ptr<engine::Component>(new MarkedTicker()));  // made without its type
  auto& known = scene().CreateObject("Known").AddComponent<MarkedTicker>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass reads the remembered answers
    EXPECT_NE(o.GetComponent<Ticker>(), nullptr);
    EXPECT_NE(o.GetComponent<Marker>(), nullptr);
    EXPECT_EQ(o.GetComponent<TickerChild>(), nullptr);
    EXPECT_EQ(known.object().GetComponent<Ticker>(), &known);
    EXPECT_EQ(known.object().GetComponent<Quiet>(), nullptr);
    EXPECT_EQ(known.object().GetComponent<Marker>(), static_cast<Marker*>(&known));
    EXPECT_EQ(o.GetComponents<engine::Component>().size(), 3u);  // the transform too
  }
}

}  // namespace
