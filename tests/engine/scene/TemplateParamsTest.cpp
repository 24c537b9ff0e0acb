// Template parameters and the scene's own templates and constants: a piece is named with what
// differs, its expressions put in the values, and every mistake is one message naming the file
// and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh3D.h"
#include "engine/scene/SceneFile.h"
#include "support/Refused.h"
#include "support/TestWorld.h"

// A namespace of its own rather than a file-local one: a unity build puts this file in a batch
// with others whose helpers may share these names.
namespace template_params_test {

using testing_support::Refused;
using testing_support::TestWorld;

// An assets folder of its own with the templates a test writes, the real one back afterwards.
class TemplatesFolder {
 public:
  // The old root is read before SetRoot replaces it, so the destructor can put it back. The cache
  // is cleared after the switch; otherwise a template parsed earlier under the same name could
  // answer for the one a test writes here.
  TemplatesFolder() : oldRoot_(engine::Assets::Root()) {
    std::filesystem::create_directories(dir_.file("templates"));
    std::ofstream(dir_.file("project.json")) << "{}";
    engine::Assets::SetRoot(dir_.path());
    engine::SceneFile::ClearCache();
  }
  // The root is restored in the body because dir_ is destroyed after the body, so assets no longer
  // point into the folder by then. The second clear drops what was parsed from this folder, which
  // a later test could otherwise meet under the same name.
  ~TemplatesFolder() {
    engine::Assets::SetRoot(oldRoot_);
    engine::SceneFile::ClearCache();
  }
  // The stream is a temporary, so it is closed at the end of the statement and the text is in the
  // file before a scene loads it. The name has no folder or extension: "quay" becomes
  // templates/quay.json. The cache is left alone, so write a template before loading a scene that
  // names it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.file("templates/" + name + ".json")) << text;
  }

 private:
  testing_support::TempDir dir_;
  std::string oldRoot_;
};

// A block whose collider and mesh share one size, with a lip along its top front edge.
const char* const kLedgeBlock = R"({"params": {"size": [4, 2, 3], "color": [0.8, 0.8, 0.8, 1], "pattern": "none"},
  "objects": [{"id": "body", "name": "Block", "layer": 14, "components": [
    {"type": "BoxCollider", "size": "$size"},
    {"type": "MeshRenderer", "size": "$size", "color": "$color", "pattern": "$pattern"}],
   "children": [{"id": "lip", "name": "Lip", "layer": 18, "position": [0, "$size.y / 2 + 0.15", "$-size.z / 2 + 0.15"],
     "components": [{"type": "BoxCollider", "size": "$[size.x, 0.3, 0.3]"}, {"type": "MeshRenderer", "size": "$[size.x, 0.3, 0.3]",
       "color": "$color * [1, 0.5, 0.5, 1]"}]}]}]})";

// The object must exist and carry a BoxCollider, as neither pointer is checked here; the tests
// assert the result of Find before they pass it on.
glm::vec3 Size(engine::SceneObject* o) { return o->GetComponent<engine::BoxCollider>()->size(); }

// One template is instanced twice, bare and with values, so the test also shows that what one
// instance is given does not change the defaults of the other.
TEST(TemplateParamsTest, AnInstanceGivesWhatDiffersAndTheExpressionsPlaceTheRest) {
  TestWorld world;
  TemplatesFolder folder;
  folder.Write("ledge_block", kLedgeBlock);
  auto& scene = world.LoadText(R"({"objects": [
    {"template": "ledge_block", "name": "Default"},
    {"template": "ledge_block", "name": "Harbour Wall", "position": [0, -1.3, 35.75],
     "with": {"size": [10, 6.4, 9.5], "pattern": "grid"}, "overrides": {"lip": {"name": "Harbour Lip"}}}]})");
  engine::SceneObject* plain = scene.Find("Default");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Size(plain), glm::vec3(4, 2, 3)) << "the defaults";
  engine::SceneObject* wall = scene.Find("Harbour Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(Size(wall), glm::vec3(10, 6.4f, 9.5f));
  auto* mesh = wall->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(mesh->size, Size(wall)) << "one size for the collider and the mesh";
  EXPECT_EQ(mesh->pattern, "grid");
  // The override is keyed by the id "lip", not by the name "Lip", and changes the name alone: the
  // layer still comes from the template.
  engine::SceneObject* lip = scene.Find("Harbour Lip");
  ASSERT_NE(lip, nullptr);
  EXPECT_EQ(lip->layer(), 18);
  EXPECT_EQ(Size(lip), glm::vec3(10, 0.3f, 0.3f));
  // World position, from the wall's own position and the lip's expressions: y is -1.3 + 6.4 / 2 +
  // 0.15 = 2.05, and z is 35.75 - 9.5 / 2 + 0.15 = 31.15.
  const glm::vec3 at = lip->transform().position();
  EXPECT_NEAR(at.y, 2.05f, 1e-5f) << "on the top";
  EXPECT_NEAR(at.z, 31.15f, 1e-5f) << "at the front edge";
  // The instance gives no color, so the default is multiplied part by part: 0.8 * 1, 0.8 * 0.5,
  // 0.8 * 0.5 and 1 * 1.
  EXPECT_EQ(lip->GetComponent<engine::MeshRenderer>()->color, glm::vec4(0.8f, 0.4f, 0.4f, 1)) << "a list times a list";
}

// Two templates share the name "quay", one in the scene and one in a file. Which one is meant
// depends on where the name is written: in the scene's own objects it is the scene's, inside a
// file template it is the file's.
TEST(TemplateParamsTest, TheScenesOwnTemplatesReadItsConstantsAndHideFilesOnlyFromIt) {
  TestWorld world;
  TemplatesFolder folder;
  folder.Write("ledge_block", kLedgeBlock);
  // A file template that instances "quay": inside it, the file's "quay" is meant, not the scene's.
  folder.Write("quay", R"({"objects": [{"name": "File Quay", "components": [{"type": "BoxCollider"}]}]})");
  folder.Write("pier", R"({"objects": [{"name": "Pier", "children": [{"template": "quay"}]}]})");
  auto& scene = world.LoadText(R"({
    "params": {"sandstone": [0.88, 0.73, 0.53, 1], "deep": 4.5},
    "templates": {"quay": {"params": {"length": 10}, "objects": [{"template": "ledge_block", "name": "Own Quay",
      "with": {"size": "$[8, deep, length]", "color": "$sandstone"}}]}},
    "objects": [{"template": "quay", "with": {"length": 18}}, {"template": "pier"},
                {"name": "Sign", "components": [{"type": "MeshRenderer", "color": "$sandstone"},
                                                 {"type": "TextMesh3D", "text": "$$5 a head"}]}]})");
  engine::SceneObject* quay = scene.Find("Own Quay");
  ASSERT_NE(quay, nullptr);
  // Three sources meet in one list: 8 is written out, deep is the scene's constant 4.5, and length
  // is the 18 of the instance, which beats the default of 10.
  EXPECT_EQ(Size(quay), glm::vec3(8, 4.5f, 18));
  EXPECT_EQ(quay->GetComponent<engine::MeshRenderer>()->color, glm::vec4(0.88f, 0.73f, 0.53f, 1));
  // If the pier had picked the scene's template, its child would be a second "Own Quay" and this
  // name would not be found.
  EXPECT_NE(scene.Find("File Quay"), nullptr) << "the file's quay inside the pier";
  EXPECT_EQ(scene.Find("Sign")->GetComponent<engine::MeshRenderer>()->color, glm::vec4(0.88f, 0.73f, 0.53f, 1));
  EXPECT_EQ(scene.Find("Sign")->GetComponent<engine::TextMesh3D>()->text, "$5 a head") << "\"$$\" is a plain \"$\"";
}

TEST(TemplateParamsTest, EveryMistakeIsRefusedNamingTheFileAndTheField) {
  TestWorld world;
  TemplatesFolder folder;
  folder.Write("ledge_block", kLedgeBlock);
  // Declares no parameters at all, for the case where any "with" is refused.
  folder.Write("plain", R"({"objects": [{"name": "Plain"}]})");
  // The misspelt name is inside the template, so the message has to name typo.json and the path
  // within it, not the scene that instances it.
  folder.Write("typo", R"({"params": {"size": [1, 1, 1]}, "objects": [{"name": "T",
    "components": [{"type": "BoxCollider", "size": "$sise"}]}]})");
  // A default may not itself be an expression, so this template is refused even when the instance
  // gives nothing.
  folder.Write("bad_default", R"({"params": {"size": "$other"}, "objects": [{"name": "T"}]})");
  // Forty brackets around a 1: well formed, and refused for its depth alone.
  const std::string deep =
      R"({"name": "X", "position": "$)" + std::string(40, '(') + "1" + std::string(40, ')') + "\"}";
  struct Case {
    std::string objects;
    // Pieces the message must contain, in any order. The views point at string literals, which
    // outlive the table.
    std::vector<std::string_view> names;
  };
  const Case cases[] = {
      {R"({"template": "ledge_block", "name": "W", "with": {"sise": [1, 2, 3]}})",
       {"bad.json", "object \"W\"", "with.sise", "no parameter \"sise\"", "size"}},
      {R"({"template": "ledge_block", "with": {"size": [1, 2]}})", {"bad.json", "with.size", "a list of 3 numbers"}},
      {R"({"template": "ledge_block", "with": {"pattern": 3}})", {"bad.json", "with.pattern", "a string"}},
      {R"({"template": "ledge_block", "with": [1]})", {"bad.json", "\"with\"", "expected an object"}},
      {R"({"template": "plain", "with": {"size": 1}})", {"bad.json", "with", "has no parameters"}},
      {R"({"template": "typo"})", {"typo.json", "objects[0].components[0].size", "no parameter \"sise\""}},
      {R"({"template": "bad_default"})", {"bad_default.json", "params.size", "plain value"}},
      {R"({"name": "X", "position": "$[1, 2"})", {"bad.json", "objects[0].position", "expected \"]\""}},
      {R"({"name": "X", "position": "$[1, 2, 3] / 0"})", {"bad.json", "objects[0].position", "division by zero"}},
      {R"({"name": "X", "position": "$[1, 2, 3] + [1, 2]"})", {"bad.json", "lists of 3 and 2 numbers"}},
      {R"({"name": "X", "layer": "$deep.x"})", {"bad.json", "objects[0].layer", ".x of a number"}},
      {deep, {"bad.json", "objects[0].position", "nested deeper"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    // Each case is one object in a scene with the constant deep = 2, which "$deep.x" needs in
    // order to fail on taking .x of a number rather than on an unknown name.
    const std::string text = R"({"params": {"deep": 2}, "objects": [)" + c.objects + "]}";
    try {
      engine::SceneFile::ParseText(text, "bad.json");
      // Reached when nothing was thrown. The failure does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      for (std::string_view name : c.names)
        EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << name << " in " << e.what();
    }
  }
  // A big constant read in many places stops at the scene's share of values.
  std::string big = R"({"params": {"big": [)", uses;
  for (int i = 0; i < 1000; ++i) big += (i ? ", " : "") + std::to_string(i);
  // 1200 uses of a list of 1000 numbers ask for 1,200,000 values from a text of about 15
  // kilobytes, so the limit has to count values put in, not the length of the file.
  for (int i = 0; i < 1200; ++i) uses += std::string(i ? ", " : "") + "\"$big\"";
  big += R"(]}, "objects": [{"name": "X", "components": [{"type": "MeshRenderer", "vertices": [)" + uses + "]}]}]}";
  EXPECT_TRUE(Refused<engine::SceneError>([&] { engine::SceneFile::ParseText(big, "big.json"); },
                                          {"big.json", "objects[0].components[0].vertices", "values into the scene"}));
  // The scene's own templates and constants are checked as files are.
  for (const char* doc :
       {R"({"params": {"2x": 1}, "objects": []})", R"({"templates": {"t": {"objects": []}}, "objects": []})",
        R"({"templates": {"t": {"objects": [{}], "with": {}}}, "objects": []})"})
    EXPECT_TRUE(Refused<engine::SceneError>([&] { engine::SceneFile::ParseText(doc, "bad.json"); }, {"bad.json"}))
        << doc;
}

}  // namespace template_params_test
