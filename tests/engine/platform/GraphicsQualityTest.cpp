// The graphics quality: the screen's pixel count chooses until the player does, each level's
// settings stay within the project's, and the world is drawn at no more pixels than a level allows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Project.h"
#include "engine/platform/GraphicsQuality.h"
#include "engine/platform/Preferences.h"
#include "support/LogExpectations.h"
#include "support/TestWorld.h"

namespace {

using engine::GraphicsQuality;
using Level = engine::GraphicsQuality::Level;

TEST(GraphicsQualityTest, TheScreensPixelsChooseUntilThePlayerDoes) {
  struct Case {
    int width, height;
    Level level;
  } cases[] = {
      {1280, 720, Level::High},     // a desktop window
      {750, 1334, Level::High},     // a 2x phone
      {1920, 1080, Level::Medium},  // a 1080p screen
      {1080, 2400, Level::Low},     // a 3x Android phone
      {1170, 2532, Level::Low},     // a 3x phone
      {3840, 2160, Level::Low},    {0, 0, Level::High},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GraphicsQuality::ForScreen(c.width, c.height), c.level) << c.width << "x" << c.height;
  // A 3x phone does not start at 4x multisampling with a 2048 shadow map.
  const GraphicsQuality::Settings phone = GraphicsQuality::SettingsOf(GraphicsQuality::ForScreen(1170, 2532));
  EXPECT_LT(phone.multisampling, 4);
  EXPECT_LT(phone.shadowMapSize, 2048);

  testing_support::TestWorld world;
  EXPECT_EQ(GraphicsQuality::Chosen(1170, 2532), Level::Low);
  GraphicsQuality::Choose(Level::High);
  EXPECT_EQ(engine::Preferences::GetInt("GRAPHICS_QUALITY"), 2);
  EXPECT_EQ(GraphicsQuality::Chosen(1170, 2532), Level::High) << "the player's choice wins";
  {
    testing_support::ExpectLoggedError e("GRAPHICS_QUALITY 7 is not a graphics quality");
    engine::Preferences::SetInt("GRAPHICS_QUALITY", 7);
    EXPECT_EQ(GraphicsQuality::Chosen(1920, 1080), Level::Medium);
    EXPECT_EQ(GraphicsQuality::Chosen(1920, 1080), Level::Medium);  // reported once
  }
  EXPECT_EQ(engine::Preferences::GetInt("GRAPHICS_QUALITY"), 7) << "a value not understood is left as it is";
}

TEST(GraphicsQualityTest, LevelsStayWithinTheProjectsSettingsAndCapTheWorldsPixels) {
  const GraphicsQuality::Settings high = GraphicsQuality::SettingsOf(Level::High);
  const GraphicsQuality::Settings medium = GraphicsQuality::SettingsOf(Level::Medium);
  const GraphicsQuality::Settings low = GraphicsQuality::SettingsOf(Level::Low);
  EXPECT_EQ(high.multisampling, 4);
  EXPECT_EQ(high.shadowMapSize, 2048);
  EXPECT_GT(high.multisampling, medium.multisampling);
  EXPECT_GT(medium.multisampling, low.multisampling);
  EXPECT_EQ(low.multisampling, 1);
  EXPECT_LE(low.shadowMapSize, medium.shadowMapSize);

  engine::Project::LoadFromText(R"({"graphics": {"multisampling": 2, "shadowMapSize": 512}})", "project.json");
  const GraphicsQuality::Settings capped = GraphicsQuality::SettingsOf(Level::High);
  engine::Project::Load();  // back to the real settings
  EXPECT_EQ(capped.multisampling, 2);
  EXPECT_EQ(capped.shadowMapSize, 512);

  EXPECT_EQ(GraphicsQuality::WorldScale(Level::High, 3840, 2160), 1.0f);
  EXPECT_EQ(GraphicsQuality::WorldScale(Level::Low, 1280, 720), 1.0f) << "a small screen is drawn whole";
  const float phone = GraphicsQuality::WorldScale(Level::Low, 1170, 2532);
  EXPECT_NEAR(1170 * phone * 2532 * phone, low.maxWorldPixels, low.maxWorldPixels * 0.001);
  const float fullHd = GraphicsQuality::WorldScale(Level::Medium, 1920, 1200);
  EXPECT_LT(fullHd, 1.0f);
  EXPECT_GT(fullHd, 0.9f);
  EXPECT_STREQ(GraphicsQuality::Name(Level::Medium), "medium");
}

}  // namespace
