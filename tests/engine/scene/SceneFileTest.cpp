/*
 * Feeds scene text, good and bad, to the scene reader and checks the objects that come out or the
 * message of the error thrown. Text goes through ParseText to a definition and through Build to a
 * scene, and LoadText on a test world gives a running scene to inspect. The Probe component has
 * fields of many kinds, so that the reading of fields and references can be seen from outside.
 * Templates come from memory or from a temporary folder, and both are process-wide settings that a
 * test has to put back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Assets.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneManager.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

enum class Mood { Calm = 0, Angry = 1 };

// Carries one field for each kind of value the tests read: numbers, text, a vector, an enum,
// single and listed references, and an event list. Its starting values matter too, since a field
// absent from the file must keep them.
class Probe : public engine::Component {
 public:
  int count = 0;
  float speed = 1.5f;
  std::string label;
  glm::vec3 offset{0.0f};
  Mood mood = Mood::Calm;
  engine::Ref<engine::SceneObject> other;
  engine::Ref<Probe> peer;
  std::vector<engine::Ref<Probe>> peers;
  engine::EventList onPoke;
  // Not described as a field, so only the Poke method changes it, and a test can tell that an
  // event arrived.
  int poked = 0;

  // Ties the names used in scene text to the members. A key not named here is an unknown field,
  // which is how the misspelled "cuont" is caught.
  void Describe(engine::Fields& f) override {
    f("count", count);
    f("speed", speed);
    f("label", label);
    f("offset", offset);
    f("mood", mood);
    f("other", other);
    f("peer", peer);
    f("peers", peers);
    f("onPoke", onPoke);
    // Zero is allowed. The check needs the value from the file, so it comes after speed has been
    // read.
    f.Require(speed >= 0, "speed", "must not be negative");
    // Without an argument a call counts as 1, otherwise the argument is added.
    f.Method("Poke", [this](const engine::MethodArg& a) { poked += a.empty() ? 1 : a.Int(); });
  }
};
ENGINE_REGISTER_COMPONENT(Probe);

}  // namespace

// The names also appear in the error for a wrong value, "expected one of Calm, Angry", in this
// order.
ENGINE_ENUM_NAMES(Mood, {0, "Calm"}, {1, "Angry"});

namespace {

using testing_support::TestWorld;

TEST(SceneFileTest, ReadsObjectsHierarchyFieldsAndReferences) {
  TestWorld world;
  // A refers to "b" and "pb" before the text defines them, so references cannot be settled until
  // all objects have been read.
  auto& scene = world.LoadText(R"({"objects": [
    {"id": "a", "name": "A", "tag": "Player", "layer": 15, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Probe", "id": "pa", "count": 3, "label": "hi", "mood": "Angry", "other": "b",
                     "peer": "b", "peers": ["pb", "a"], "onPoke": [{"target": "b", "method": "Poke", "arg": 5}]}],
     "children": [{"id": "c", "name": "C", "position": [0, 0, 1]}]},
    {"id": "b", "name": "B", "components": [{"type": "Probe", "id": "pb", "speed": 0}]}]})");
  auto* a = scene.Find("A");
  ASSERT_NE(a, nullptr);
  auto* p = a->GetComponent<Probe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->mood, Mood::Angry);
  EXPECT_FLOAT_EQ(p->speed, 1.5f);  // absent keeps the constructor's value
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->layer(), 15);
  auto* b = scene.Find("B");
  EXPECT_EQ(p->other.get(), b);
  EXPECT_EQ(p->peer.get(), b->GetComponent<Probe>());
  ASSERT_EQ(p->peers.size(), 2u);
  EXPECT_EQ(p->peers[1].get(), p);  // an object id stands for its component of the field's type
  // A's turn of 90 degrees takes C's local (0, 0, 1) to (1, 0, 0), and adding A's (1, 2, 3) gives
  // (2, 2, 3).
  glm::vec3 c = scene.Find("C")->transform().position();
  EXPECT_NEAR(c.x, 2.0f, 1e-5f);  // child of A: A faces +x, so local forward is world +x
  EXPECT_NEAR(c.y, 2.0f, 1e-5f);
  // The event names the object "b", the method is found on its Probe, and the argument 5 is added
  // to a count of 0.
  p->onPoke.Invoke();
  EXPECT_EQ(b->GetComponent<Probe>()->poked, 5);
}

// The message only has to occur somewhere in the error, so a case can leave out the parts it does
// not test.
struct BadCase {
  const char* what;
  const char* text;
  const char* message;
};

TEST(SceneFileTest, BadFilesAreRefusedWithOneMessageNamingFileObjectAndField) {
  const BadCase cases[] = {
      {"not JSON", "{\"objects\": [", "bad.json: not valid JSON"},
      {"no object list", "{\"things\": []}", "bad.json: field \"things\": unknown field"},
      {"unknown component", R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})",
       "bad.json: object \"X\", component Nope: unknown component type"},
      {"unknown field", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "cuont": 1}]}]})",
       "bad.json: object \"X\", component Probe, field \"cuont\": unknown field"},
      {"wrong type", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "count": "three"}]}]})",
       "bad.json: object \"X\", component Probe, field \"count\": expected a whole number"},
      {"dangling reference",
       R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Probe", "other": "ghost"}]}]})",
       "bad.json: object \"X\" (id \"x\"), component Probe, field \"other\": no object or component with id \"ghost\""},
      {"reference of the wrong kind",
       R"({"objects": [{"name": "X", "components": [{"type": "Probe", "peer": "y"}]}, {"id": "y", "name": "Y"}]})",
       "field \"peer\": does not name an object with a Probe"},
      {"bad list element",
       R"({"objects": [{"name": "X", "components": [{"type": "Probe", "peers": ["y", 3]}]}, {"id": "y", "name": "Y", "components": [{"type": "Probe"}]}]})",
       "field \"peers[1]\": no object or component with id \"3\""},
      {"failed check", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "speed": -1}]}]})",
       "field \"speed\": must not be negative"},
      {"bad enum", R"({"objects": [{"name": "X", "components": [{"type": "Probe", "mood": "Sleepy"}]}]})",
       "field \"mood\": expected one of Calm, Angry"},
      {"layer out of range", R"({"objects": [{"name": "X", "layer": 32}]})",
       "bad.json: object \"X\", field \"layer\": must be 0 to 31, not 32"},
      {"unknown tag", R"({"objects": [{"name": "X", "tag": "Plyer"}]})", "field \"tag\": unknown tag \"Plyer\""},
      {"duplicate id", R"({"objects": [{"id": "x", "name": "X"}, {"id": "x", "name": "Y"}]})",
       "the id \"x\" is used twice"},
      {"unknown object key", R"({"objects": [{"name": "X", "postion": [0, 0, 0]}]})",
       "bad.json: object \"X\", field \"postion\": unknown field"},
      {"bad position", R"({"objects": [{"name": "X", "position": [0, 0]}]})",
       "field \"position\": expected a list of 3 numbers"},
      {"unknown template", R"({"objects": [{"template": "no_such_template"}]})",
       "unknown template \"no_such_template\""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A case may be refused while parsing or only when the scene is built. Both throw SceneError,
    // so one handler covers them.
    try {
      engine::SceneFile::ParseText(c.text, "bad.json");
      auto def = engine::SceneFile::ParseText(c.text, "bad.json");
      TestWorld world;
      engine::SceneFile::Build(*def, "bad");
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

// What a hostile or damaged file can hold: numbers beyond a double or a float, integers beyond
// their field, nesting and parent chains deep enough to exhaust the stack, names with folders.
TEST(SceneFileTest, NumbersNestingAndNamesBeyondTheirRangeAreRefused) {
  // Wraps the given keys in a scene with one object X, and probe below does the same for one field
  // of a Probe on it. Each case then shows only the value that matters.
  auto object = [](const std::string& keys) { return R"({"objects": [{"name": "X", )" + keys + "}]}"; };
  auto probe = [&](const std::string& field) { return object(R"("components": [{"type": "Probe", )" + field + "}]"); };
  std::string deepChildren = R"({"objects": [)";
  for (int i = 0; i < 10000; ++i) deepChildren += R"({"name": "N", "children": [)";
  deepChildren += std::string(10000, ']') + "}";  // not closed properly: the depth is found first
  std::string deepValue = probe(R"("label": )" + std::string(100000, '[') + std::string(100000, ']'));
  std::string chain = R"({"objects": [{"id": "o0", "name": "N"})";
  // The objects stand in one flat list, so the JSON itself is shallow and only the parent links
  // run deep. This gets past the limit on nested text and has to be stopped by the one on parents.
  for (int i = 1; i < 50000; ++i)
    chain += R"(, {"id": "o)" + std::to_string(i) + R"(", "name": "N", "parent": "o)" + std::to_string(i - 1) + "\"}";
  chain += "]}";
  struct Case {
    std::string what, text, message;
  };
  // The value 4294967297 is 2^32 + 1. Cut to 32 bits it would become 1, a valid layer and a valid
  // Mood, so the range must be checked before the value is narrowed. In the same way 3e9 is a
  // whole number but above the int limit of 2147483647.
  const Case cases[] = {
      {"a number too big for a double", object(R"("position": [1e400, 0, 0])"),
       "bad.json: line 1: the number 1e400 is too big"},
      {"a position beyond a float", object(R"("position": [1e39, 30, 0])"),
       "object \"X\", field \"position\": number out of range for a float: 1e+39"},
      {"a rotation beyond a float", object(R"("rotation": [0, 1e39, 0])"), "field \"rotation\": number out of range"},
      {"a huge quaternion", object(R"("rotation": [3e38, 3e38, 3e38, 3e38])"), ""},
      {"a layer that wraps", object(R"("layer": 4294967297)"), "field \"layer\": must be 0 to 31, not 4294967297"},
      {"an int field beyond int", probe(R"("count": 3e9)"), "field \"count\": number out of range"},
      {"an int field beyond long long", probe(R"("count": 1e19)"), "field \"count\": number out of range"},
      {"an int field at the top of unsigned", probe(R"("count": 18446744073709551615)"),
       "field \"count\": number out of range"},
      {"a float field beyond a float", probe(R"("speed": 1e39)"), "field \"speed\": number out of range for a float"},
      {"a vector beyond a float", probe(R"("offset": [0, -1e39, 0])"),
       "field \"offset\": number out of range for a float at [1]"},
      {"an enum that wraps", probe(R"("mood": 4294967297)"), "field \"mood\": no such value 4294967297"},
      {"children nested 10000 deep", deepChildren, "bad.json: line 1: nested deeper than 100 levels"},
      {"a field value nested 100000 deep", deepValue, "nested deeper than 100 levels"},
      {"a parent chain of 50000", chain, "field \"parent\": objects nest deeper than 100 levels"},
      {"a template path", R"({"objects": [{"template": "../scenes/level_1"}]})",
       "bad.json: template \"../scenes/level_1\": a template is named by its file name in templates/, without folders"},
      {"a template hidden file", R"({"objects": [{"template": ".hidden"}]})", "a template is named by its file name"},
  };
  TestWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      auto def = engine::SceneFile::ParseText(c.text, "bad.json");
      engine::SceneFile::Build(*def, "bad");
      // An empty message marks a case that must load. The handler below checks the opposite, that
      // such a case did not throw.
      if (!c.message.empty()) ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      EXPECT_FALSE(c.message.empty()) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A huge but finite quaternion is a rotation like any other.
  auto& scene = world.LoadText(object(R"("rotation": [3e38, 3e38, 3e38, 3e38])"));
  // The square of 3e38 does not fit a float, so normalising with plain float squares would not
  // give a usable rotation. Four equal parts of a unit quaternion are 0.5 each.
  glm::quat q = scene.Find("X")->transform().localRotation();
  EXPECT_NEAR(q.w, 0.5f, 1e-5f);
  EXPECT_NEAR(q.x, 0.5f, 1e-5f);
}

// Templates given by name for one test, read before the files.
class TemplateTexts {
 public:
  // The installed function keeps a pointer to this object, so the object must stay where it is for
  // as long as the source is set.
  explicit TemplateTexts(std::map<std::string, std::string> texts) : texts_(std::move(texts)) {
    engine::SceneFile::SetTemplateSource([this](const std::string& name) -> std::optional<std::string> {
      auto it = texts_.find(name);
      // An empty optional says that this source does not have the template.
      return it == texts_.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
  }
  // Has to run before texts_ is gone, since the function would otherwise read a destroyed map. It
  // clears the source altogether and does not bring back an earlier one, so two of these must not
  // overlap.
  ~TemplateTexts() { engine::SceneFile::SetTemplateSource(nullptr); }

 private:
  std::map<std::string, std::string> texts_;
};

TEST(SceneFileTest, TemplateChainsAndFanOutsAreRefusedNamingTheFileAndTheTemplate) {
  TestWorld world;
  auto numbered = [](const char* stem, int i) { return std::string(stem) + std::to_string(i); };
  struct Case {
    std::string what;
    std::map<std::string, std::string> templates;
    std::string message;
  };
  std::vector<Case> cases;
  {
    // Each template only an instance of the next: no object nests, the templates do.
    Case c{"a chain of 3000 templates", {}, ""};
    for (int i = 0; i < 3000; ++i)
      c.templates[numbered("t", i)] = R"({"objects": [{"template": ")" + numbered("t", i + 1) + R"("}]})";
    c.templates["t3000"] = R"({"objects": [{"name": "End"}]})";
    // Counted from t0, t99 is the hundredth template in the chain. The error names the file that
    // asks for it, t98.
    c.message = engine::SceneFile::TemplatePath("t98") +
                ": object \"Object\", field \"template\": templates and objects nest deeper than 100 levels "
                "(template \"t99\")";
    cases.push_back(std::move(c));
  }
  {
    // 40 files of 100 bytes, each two copies of the next: 2^41 - 1 objects, refused at once.
    Case c{"a fan-out of 40 doubling templates", {}, ""};
    for (int i = 0; i < 40; ++i)
      c.templates[numbered("f", i)] = R"({"objects": [{"name": "N", "children": [{"template": ")" +
                                      numbered("f", i + 1) + R"("}, {"template": ")" + numbered("f", i + 1) +
                                      R"("}]}]})";
    c.templates["f40"] = R"({"objects": [{"name": "Leaf"}]})";
    // A template holds one object plus two copies of the next, so f40 is 1, f39 is 3, f38 is 7,
    // and f0 comes to 2^41 - 1. The number can only come from counting ahead, as building that
    // many objects could not finish.
    c.message =
        "scene.json: object \"Object\", field \"template\": template \"f0\" expands to 2199023255551 objects, "
        "more than a scene may hold (50000)";
    cases.push_back(std::move(c));
  }
  {
    // Few objects, but each a copy of a large field value.
    Case c{"a fan-out of large templates", {}, ""};
    const std::string big = R"({"objects": [{"name": "Big", "components": [{"type": "Probe", "label": ")" +
                            std::string(100000, 'x') + R"("}]}]})";
    c.templates["big"] = big;
    std::string many = R"({"objects": [{"name": "Many", "children": [)";
    for (int i = 0; i < 1000; ++i) many += std::string(i ? ", " : "") + R"({"template": "big"})";
    c.templates["f0"] = many + "]}]}";
    // The text of "big" is 100078 bytes, and 1000 copies make 100078000. The 21045 bytes of f0
    // itself bring the sum to 100099045. Only 1001 objects are involved, so the limit on objects
    // would not catch this.
    c.message =
        "scene.json: object \"Object\", field \"template\": template \"f0\" expands to 100099045 bytes of "
        "template text, more than a scene may hold (67108864)";
    cases.push_back(std::move(c));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemplateTexts texts(c.templates);
    // Chains start at t0 and fan-outs at f0.
    const std::string first = c.templates.count("t0") ? "t0" : "f0";
    try {
      // Build is not called: the refusal must come from parsing, before any object is made.
      engine::SceneFile::ParseText(R"({"objects": [{"template": ")" + first + R"("}]})", "scene.json");
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      // Position 0 and not just found, because the message has to open with the name of the file
      // at fault.
      EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
    }
  }
  // A chain within the limit, and a fan-out within it, load.
  std::map<std::string, std::string> fine;
  // From t0 to the last leaf there are 51 templates of the chain and 11 of the fan-out, 62 in all
  // and so below the limit of 100.
  for (int i = 0; i < 50; ++i)
    fine[numbered("t", i)] = R"({"objects": [{"template": ")" + numbered("t", i + 1) + R"("}]})";
  fine["t50"] = R"({"objects": [{"name": "End", "children": [{"template": "f0"}, {"template": "f0"}]}]})";
  for (int i = 0; i < 10; ++i)
    fine[numbered("f", i)] = R"({"objects": [{"name": "N", "children": [{"template": ")" + numbered("f", i + 1) +
                             R"("}, {"template": ")" + numbered("f", i + 1) + R"("}]}]})";
  fine["f10"] = R"({"objects": [{"name": "Leaf"}]})";
  TemplateTexts texts(fine);
  auto& scene = world.LoadText(R"({"objects": [{"template": "t0"}]})");
  EXPECT_EQ(scene.Find("End")->transform().childCount(), 2);
  // The chain adds no objects of its own, only End. Each of its two fan-outs holds 2^11 - 1 =
  // 2047, so the scene has 4095.
  EXPECT_EQ(scene.objects().size(), 1u + 2u * ((1u << 11) - 1u));
}

TEST(SceneFileTest, AParentCycleOfManyObjectsIsFoundAtOnce) {
  // Checked by following each parent chain once: tens of thousands of objects take no time.
  std::string text = R"({"objects": [)";
  // The remainder below gives the last object o0 as its parent, which closes the ring. No object
  // in it is a root to start from.
  const int n = 50000;
  for (int i = 0; i < n; ++i)
    text += std::string(i ? ", " : "") + R"({"id": "o)" + std::to_string(i) + R"(", "name": "N", "parent": "o)" +
            std::to_string((i + 1) % n) + "\"}";
  text += "]}";
  try {
    engine::SceneFile::ParseText(text, "ring.json");
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneError& e) {
    // The id is left open after "o", because any object on the ring may rightly be the one named.
    EXPECT_NE(std::string(e.what()).find("ring.json: object \"N\" (id \"o"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("field \"parent\": makes a cycle"), std::string::npos) << e.what();
  }
}

TEST(SceneFileTest, AFailedLoadKeepsTheRunningScene) {
  TestWorld world;
  world.LoadText(R"({"objects": [{"name": "Keep"}]})", "good");
  // The capture and the expected error are both set up before the load, so that they are in place
  // when the error is logged.
  engine::LogCapture log;
  testing_support::ExpectLoggedError failed("unknown scene \"no_such_scene\"");
  engine::SceneManager::LoadScene("no_such_scene");
  // Stepping before the check gives a load that waits for the next frame the chance to replace the
  // scene.
  world.Step();
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "good");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unknown scene \"no_such_scene\""));
}

TEST(SceneFileTest, CopiesRemapInnerReferencesAndKeepOuterOnes) {
  TestWorld world;
  auto& scene = world.LoadText(R"({"objects": [
    {"id": "outside", "name": "Outside"},
    {"id": "root", "name": "Root", "active": false,
     "components": [{"type": "Probe", "count": 7, "other": "outside", "peer": "kid"}],
     "children": [{"id": "kid", "name": "Kid", "components": [{"type": "Probe", "other": "root"}]}]}]})");
  world.Step();
  engine::SceneObject* root = nullptr;
  for (auto& o : scene.objects())
    if (o->name() == "Root") root = o.get();
  ASSERT_NE(root, nullptr);
  auto& copy = scene.Instantiate(*root, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_NE(&copy, root);
  EXPECT_FALSE(copy.activeSelf());  // copies keep the original's active flag
  auto* p = copy.GetComponent<Probe>();
  EXPECT_EQ(p->count, 7);
  // "Outside" is not part of what was copied, so the copy shares it with the original.
  EXPECT_EQ(p->other.get(), scene.Find("Outside"));
  ASSERT_TRUE(p->peer);
  // Comparing with the copy's own child shows that the reference was moved over. A plain copy of
  // the pointer would still lead to the original Kid.
  EXPECT_EQ(&p->peer->object().transform(), copy.transform().GetChild(0));
  // The same in the other direction: the child's reference to the root leads to the new root.
  EXPECT_EQ(p->peer->other.get(), &copy);
  EXPECT_NEAR(copy.transform().position().x, 5.0f, 1e-6f);
}

TEST(SceneFileTest, TemplateInstancesTakeOverridesAndScopedIds) {
  TestWorld world;
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.file("templates"));
  std::filesystem::create_directories(dir.file("scenes"));
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(dir.file("templates/gadget.json")) << R"({"objects": [
    {"id": "body", "name": "Gadget", "components": [{"type": "Probe", "id": "brain", "count": 1, "peer": "part"}],
     "children": [{"id": "part", "name": "Part", "components": [{"type": "Probe", "label": "part"}]}]}]})";
  std::ofstream(dir.file("project.json")) << "{}";
  // The root is shared by the whole process, so it is kept to be put back.
  std::string oldRoot = engine::Assets::Root();
  engine::Assets::SetRoot(dir.path());
  // Templates read under the old root must not be used for the new one. The cache is cleared again
  // after the root is restored, for the same reason.
  engine::SceneFile::ClearCache();
  // The id "part" is used both in the scene and in the template, which is allowed because an
  // instance has ids of its own. From outside, an inner object is reached through its instance, as
  // in "g2/part". Overrides find a component by type, as g1 does, or by component id, as g2 does
  // with "brain".
  auto def = engine::SceneFile::ParseText(R"({"objects": [
    {"id": "part", "name": "ScenePart", "components": [{"type": "Probe"}]},
    {"id": "g1", "template": "gadget", "name": "First", "position": [1, 0, 0],
     "overrides": {"part": {"components": {"Probe": {"label": "changed", "other": "part"}}}}},
    {"id": "g2", "template": "gadget", "overrides": {"body": {"components": {"brain": {"count": 2}}}}},
    {"name": "User", "components": [{"type": "Probe", "peer": "g2/part", "other": "g1"}]}]})",
                                          "inst.json");
  auto built = engine::SceneFile::Build(*def, "inst");
  // Restored before the checks below, so that a failed ASSERT, which leaves the test at once,
  // cannot pass the temporary root on to later tests.
  engine::Assets::SetRoot(oldRoot);
  engine::SceneFile::ClearCache();
  world.engine().scenes().SetActive(std::move(built));
  auto& scene = world.scene();
  auto* first = scene.Find("First");
  ASSERT_NE(first, nullptr);
  auto* brain = first->GetComponent<Probe>();
  EXPECT_EQ(brain->count, 1);
  ASSERT_TRUE(brain->peer);
  EXPECT_EQ(brain->peer->label, "changed");                     // the template's own "part"
  EXPECT_EQ(brain->peer->other.get(), &brain->peer->object());  // inner ids win over the scene's
  auto* user = scene.Find("User")->GetComponent<Probe>();
  EXPECT_EQ(user->other.get(), first);
  // The label changed for g1 must not show in g2, though both come from the same template.
  EXPECT_EQ(user->peer->label, "part");
  // The parent of g2's part is its body, whose count was overridden to 2, while First keeps the
  // template's 1.
  EXPECT_EQ(user->peer->object().transform().parent()->object().GetComponent<Probe>()->count, 2);
}

}  // namespace
