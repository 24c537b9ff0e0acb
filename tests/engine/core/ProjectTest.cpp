// The project file's graphics settings: read when valid, refused with the field named otherwise.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Project.h"

namespace {

// The second argument of GraphicsSetting is the fallback for a setting the file leaves out.
TEST(ProjectTest, GraphicsSettingsAreCheckedWhenTheFileLoads) {
  engine::Project::LoadFromText(R"({"graphics": {"multisampling": 2, "shadowMapSize": 1024}})", "project.json");
  EXPECT_EQ(engine::Project::GraphicsSetting("multisampling", 4), 2);
  EXPECT_EQ(engine::Project::GraphicsSetting("shadowMapSize", 2048), 1024);
  // Loading replaces the earlier settings: the 2 from the first text is gone and the fallback 4
  // comes back.
  engine::Project::LoadFromText(R"({})", "project.json");
  EXPECT_EQ(engine::Project::GraphicsSetting("multisampling", 4), 4);

  struct Case {
    const char* text;
    const char* field;
  };
  // Wrong types are refused as well as wrong numbers: 1000 is not a power of two, 8192 is one and
  // is still refused, and 512.5 is not whole.
  const Case bad[] = {
      {R"({"graphics": 4})", "field \"graphics\""},
      {R"({"graphics": {"multisampling": 3}})", "field \"graphics.multisampling\""},
      {R"({"graphics": {"multisampling": "4"}})", "field \"graphics.multisampling\""},
      {R"({"graphics": {"shadowMapSize": 1000}})", "field \"graphics.shadowMapSize\""},
      {R"({"graphics": {"shadowMapSize": 8192}})", "field \"graphics.shadowMapSize\""},
      {R"({"graphics": {"shadowMapSize": 512.5}})", "field \"graphics.shadowMapSize\""},
  };
  for (const Case& c : bad) {
    try {
      engine::Project::LoadFromText(c.text, "project.json");
      // Reached when nothing was thrown; the failure is recorded and the remaining cases still
      // run.
      ADD_FAILURE() << c.text << " was taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("project.json: ") + c.field), std::string::npos) << e.what();
    }
  }
  engine::Project::Load();  // back to the real settings
  // The fallback 0 differs from the expected value, so 2048 must come from the loaded file.
  EXPECT_EQ(engine::Project::GraphicsSetting("shadowMapSize", 0), 2048);
}

}  // namespace
