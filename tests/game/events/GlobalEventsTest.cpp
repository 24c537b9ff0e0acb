/*
 * Exercises the static event bus: callbacks are registered under a name, publishing that name
 * walks its entry in registration order, and target and parameter are passed along. Most tests
 * register labelled callbacks and compare the list of labels with the expected order. The later
 * ones disturb the walk by registering, throwing, resetting or destroying an owner. Since the
 * registry is shared by the whole process, the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "game/events/GlobalEvents.h"
#include "support/TestWorld.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::GameAction;
using Varnhal::ThirdPersonSystem::GameCallback;
using Varnhal::ThirdPersonSystem::GlobalEvents;

struct Listener : engine::Component {
  int heard = 0;
};

class GlobalEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { GlobalEvents::Reset(); }
  // Callbacks made by Note hold the fixture's address, so they must be gone before the fixture is.
  void TearDown() override { GlobalEvents::Reset(); }

  // A callback that appends `label` to the calls seen.
  GameCallback Note(std::string label) {
    // The label is copied into the callback, which outlives this call; the calls list is reached
    // through the fixture.
    return [this, label](engine::SceneObject*, const EventParam&) { calls.push_back(label); };
  }
  std::vector<std::string> calls;
};

TEST_F(GlobalEventsTest, CallbacksOfOneNameShareOneEntryAndRunInRegistrationOrder) {
  GlobalEvents::ExecuteEvent("NOBODY_LISTENS");  // silent, and registers nothing
  EXPECT_TRUE(GlobalEvents::gameEvents().empty());

  GameCallback twice = Note("twice");
  GlobalEvents::AddEvent("PING", Note("first"));
  GlobalEvents::AddEvent("OTHER", Note("other"));
  GlobalEvents::AddEvent("PING", twice);
  // The same callback again is not merged with the first registration and runs twice.
  GlobalEvents::AddEvent("PING", twice);
  GameAction pair(Note("pair-a"));
  pair += Note("pair-b");
  GlobalEvents::AddEvent("PING", pair);

  ASSERT_EQ(GlobalEvents::gameEvents().size(), 2u);
  EXPECT_EQ(GlobalEvents::gameEvents()[0].EventName, "PING");
  // One for "first", two for "twice" and two from the pair, which is unpacked into the entry
  // instead of being stored as one.
  EXPECT_EQ(GlobalEvents::gameEvents()[0].ExecuteEvent.size(), 5u);
  EXPECT_EQ(GlobalEvents::gameEvents()[1].EventName, "OTHER");

  GlobalEvents::ExecuteEvent("PING");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "twice", "twice", "pair-a", "pair-b"}));
}

TEST_F(GlobalEventsTest, NamesCompareExactlyAndCaseSensitively) {
  GlobalEvents::AddEvent("Damage", Note("Damage"));
  // Covers case, a space at either end, and a name that is one letter shorter or longer, so
  // neither trimming nor prefix matching can slip in.
  for (const char* name : {"DAMAGE", "damage", "Damage ", " Damage", "Damag", "Damages"})
    GlobalEvents::ExecuteEvent(name);
  EXPECT_TRUE(calls.empty());
  GlobalEvents::ExecuteEvent("Damage");
  EXPECT_EQ(calls, std::vector<std::string>{"Damage"});
}

TEST_F(GlobalEventsTest, TargetAndParameterReachEveryCallbackUnchanged) {
  testing_support::TestWorld world;
  engine::SceneObject& hit = world.scene().CreateObject("Hit");
  struct Seen {
    engine::SceneObject* target;
    EventParam parameter;
  };
  std::vector<Seen> seen;
  auto record = [&](engine::SceneObject* t, const EventParam& p) { seen.push_back({t, p}); };
  GlobalEvents::AddEvent("E", record);
  // Registered twice so that each publish is recorded twice, which shows that the first callback
  // leaves nothing changed for the second.
  GlobalEvents::AddEvent("E", record);

  const std::vector<std::pair<engine::SceneObject*, EventParam>> sent{
      {nullptr, EventParam()},
      {&hit, EventParam(7)},
      {nullptr, EventParam(2.5f)},
      {&hit, EventParam(glm::vec3(1, -2, 3))},
      {nullptr, EventParam(EGameState::PAUSED)},
  };
  for (auto& [target, parameter] : sent) GlobalEvents::ExecuteEvent("E", target, parameter);

  ASSERT_EQ(seen.size(), 2 * sent.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    // Two records per publish, in order: records 4 and 5 both belong to sent[2], the 2.5
    // parameter.
    const auto& [target, parameter] = sent[i / 2];
    EXPECT_EQ(seen[i].target, target) << i;
    EXPECT_EQ(seen[i].parameter.TraceText(), parameter.TraceText()) << i;
  }
  EXPECT_TRUE(seen[0].parameter.empty());
  EXPECT_EQ(seen[2].parameter.Get<int>(), 7);
  EXPECT_FLOAT_EQ(seen[4].parameter.Get<float>(), 2.5f);
  EXPECT_EQ(seen[6].parameter.Get<glm::vec3>(), glm::vec3(1, -2, 3));
  EXPECT_EQ(seen[8].parameter.Get<EGameState>(), EGameState::PAUSED);
  // Read back as another type, a parameter holds nothing of it.
  EXPECT_FALSE(seen[2].parameter.Is<float>());
  // A stored int is not converted to float: the fallback passed to Get comes back, not 7.
  EXPECT_EQ(seen[2].parameter.Get<float>(-1.0f), -1.0f);
  EXPECT_FALSE(seen[8].parameter.Is<int>());
}

TEST_F(GlobalEventsTest, CreatingABusComponentEmptiesTheRegistry) {
  testing_support::TestWorld world;
  GlobalEvents::AddEvent("OLD", Note("old"));
  world.LoadText(R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]}]})");
  // Loading the level created the bus component, which dropped the callback registered just
  // before. Listeners therefore have to register after that component exists.
  GlobalEvents::ExecuteEvent("OLD");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(GlobalEvents::gameEvents().empty());

  GlobalEvents::AddEvent("OLD", Note("again"));
  GlobalEvents::ExecuteEvent("OLD");
  EXPECT_EQ(calls, std::vector<std::string>{"again"});
}

TEST_F(GlobalEventsTest, RegistrationsDuringAPublishRunFromTheNextPublishOn) {
  int registrations = 0;
  GlobalEvents::AddEvent("A", [&](engine::SceneObject*, const EventParam&) {
    calls.push_back("a");
    ++registrations;
    // Joins the very entry being walked, so it would run in this publish if the walk did not stop
    // at the callbacks present at its start.
    GlobalEvents::AddEvent("A", Note("late-a"));
    // Enough new names to make the registry grow under the walk.
    for (int i = 0; i < 64; ++i)
      GlobalEvents::AddEvent("NEW_" + std::to_string(registrations) + "_" + std::to_string(i), Note("new"));
  });
  GlobalEvents::AddEvent("A", Note("a2"));
  GlobalEvents::AddEvent("B", Note("b"));

  GlobalEvents::ExecuteEvent("A");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a2"}));

  calls.clear();
  GlobalEvents::ExecuteEvent("A");
  // The "late-a" seen here was added by the first publish. This publish adds another one, which
  // again has to wait.
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a2", "late-a"}));
  GlobalEvents::ExecuteEvent("B");
  // The last of the 64 names added in the first publish. The second used the prefix NEW_2, so this
  // one has a single listener.
  GlobalEvents::ExecuteEvent("NEW_1_63");
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a2", "late-a", "b", "new"}));
}

TEST_F(GlobalEventsTest, AThrowingCallbackEndsThatPublishOnly) {
  GlobalEvents::AddEvent("E", Note("before"));
  GlobalEvents::AddEvent("E", [](engine::SceneObject*, const EventParam&) { throw std::runtime_error("boom"); });
  GlobalEvents::AddEvent("E", Note("after"));
  // The exception reaches the publisher, and "after" is skipped because it comes later in the
  // entry.
  EXPECT_THROW(GlobalEvents::ExecuteEvent("E"), std::runtime_error);
  EXPECT_EQ(calls, std::vector<std::string>{"before"});

  // The bus keeps working: the next publish walks again from the start.
  calls.clear();
  EXPECT_THROW(GlobalEvents::ExecuteEvent("E"), std::runtime_error);
  EXPECT_EQ(calls, std::vector<std::string>{"before"});
}

TEST_F(GlobalEventsTest, AResetFromInsideACallbackEndsTheWalkSafely) {
  GlobalEvents::AddEvent("E", [&](engine::SceneObject*, const EventParam&) {
    calls.push_back("resetting");
    GlobalEvents::Reset();
    // Goes into the emptied registry under the same name, so it must not be mistaken for part of
    // the entry being walked.
    GlobalEvents::AddEvent("E", Note("registered-after-reset"));
  });
  GlobalEvents::AddEvent("E", Note("same-entry"));
  GlobalEvents::AddEvent("LATER", Note("later"));
  GlobalEvents::ExecuteEvent("E");
  // The entry being walked finishes (its callables were registered when the publish began).
  EXPECT_EQ(calls, (std::vector<std::string>{"resetting", "same-entry"}));
  calls.clear();
  GlobalEvents::ExecuteEvent("E");
  GlobalEvents::ExecuteEvent("LATER");
  // "later" is missing because the reset removed its entry, and "same-entry" does not return
  // either.
  EXPECT_EQ(calls, std::vector<std::string>{"registered-after-reset"});
}

TEST_F(GlobalEventsTest, ABoundCallbackDoesNothingOnceItsOwnerIsDestroyed) {
  testing_support::TestWorld world;
  auto& o = world.scene().CreateObject("Listener");
  auto& listener = o.AddComponent<Listener>();
  // A second counter outside the component, because listener.heard cannot be read once the
  // listener is destroyed.
  int heard = 0;
  GlobalEvents::AddEvent(
      "E", Varnhal::ThirdPersonSystem::Bound(&listener, [&heard](Listener& l, engine::SceneObject*, const EventParam&) {
        ++l.heard;
        ++heard;
      }));
  GlobalEvents::ExecuteEvent("E");
  EXPECT_EQ(listener.heard, 1);
  world.scene().Destroy(o);
  // Destroy is followed by the end of the frame so that the object is really gone before the next
  // publish.
  world.scene().EndFrame();
  GlobalEvents::ExecuteEvent("E");  // the registration stays; its owner is gone
  EXPECT_EQ(GlobalEvents::gameEvents().size(), 1u);
  EXPECT_EQ(heard, 1);
}

}  // namespace
