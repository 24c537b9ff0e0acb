/*
 * Checks how a look grades colours, how volumes combine into one look, and how a scene file fills
 * in a volume. The first test calls the presets directly; the other two build objects from inline
 * JSON in a TestWorld and read the components back. ActiveLook takes no arguments, so the tests
 * steer it only through each volume's weight and the active flag of its object.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"
#include "support/Refused.h"

namespace {

using engine::PostLook;
using engine::PostProcessVolume;
using testing_support::TestWorld;

// Largest channel minus smallest: any grey gives 0 and the red {0.8, 0.3, 0.25} below gives 0.55.
// It is not divided by brightness, so darkening a colour lowers it too.
float Saturation(glm::vec3 c) { return glm::max(c.r, glm::max(c.g, c.b)) - glm::min(c.r, glm::min(c.g, c.b)); }

TEST(PostProcessTest, TheTwoLooksAreColdAndWashedOutOrWarm) {
  const glm::vec3 grey{0.5f}, red{0.8f, 0.3f, 0.25f};
  PostLook rewind = PostLook::Rewind(), slow = PostLook::SlowMotion();
  glm::vec3 g = rewind.Grade(grey);
  EXPECT_GT(g.b, g.r + 0.05f) << "rewind turns grey blue";
  EXPECT_LT(Saturation(rewind.Grade(red)), Saturation(red)) << "and washes colours out";
  g = slow.Grade(grey);
  EXPECT_GT(g.r, g.b + 0.05f) << "slow motion turns grey warm";
  EXPECT_GT(rewind.vignette, slow.vignette);
  EXPECT_GT(rewind.scanlines, 0.0f);
  // Compared exactly, so the neutral grade has to return its input without any rounding.
  EXPECT_EQ(PostLook::Neutral().Grade(red), red);
  EXPECT_FALSE(PostLook::Named("sepia").has_value());
}

TEST(PostProcessTest, VolumesBlendByWeightFromNeutral) {
  TestWorld world;
  world.LoadText(R"({"objects": [
    {"name": "Rewind", "components": [{"type": "PostProcessVolume", "look": "rewind", "weight": 0}]},
    {"name": "Slow", "components": [{"type": "PostProcessVolume", "look": "slowmotion", "weight": 0}]}]})");
  auto& rewind = *world.scene().Find("Rewind")->GetComponent<PostProcessVolume>();
  auto& slow = *world.scene().Find("Slow")->GetComponent<PostProcessVolume>();
  EXPECT_TRUE(PostProcessVolume::ActiveLook().IsNeutral()) << "weight 0 changes nothing";
  // No world step runs between a weight change and the next ActiveLook call, so the blend has to
  // follow the weights as they stand at the call.
  rewind.weight = 1;
  PostLook full = PostProcessVolume::ActiveLook();
  EXPECT_FLOAT_EQ(full.saturation, PostLook::Rewind().saturation);
  rewind.weight = 0.5f;
  PostLook half = PostProcessVolume::ActiveLook();
  // Half weight is halfway from neutral. Saturation and tint are neutral at 1, giving (1 + x) / 2,
  // while the vignette is neutral at 0, giving x / 2.
  EXPECT_FLOAT_EQ(half.saturation, (1 + PostLook::Rewind().saturation) / 2);
  EXPECT_FLOAT_EQ(half.vignette, PostLook::Rewind().vignette / 2);
  EXPECT_FLOAT_EQ(half.tint.b, (1 + PostLook::Rewind().tint.b) / 2);
  // A volume switched off by its object (as the time effects do) no longer counts.
  world.scene().Find("Rewind")->SetActive(false);
  EXPECT_TRUE(PostProcessVolume::ActiveLook().IsNeutral());
  // Two at once: the later one blends over the earlier.
  rewind.object().SetActive(true);
  rewind.weight = 1;
  // At weight 1 the later volume replaces the blend so far, so nothing of rewind's saturation is
  // left.
  slow.weight = 1;
  EXPECT_FLOAT_EQ(PostProcessVolume::ActiveLook().saturation, PostLook::SlowMotion().saturation);
}

TEST(PostProcessTest, FilesStartFromANamedLookAndAdjustIt) {
  TestWorld world;
  world.LoadText(R"({"objects": [{"name": "V", "components": [
    {"type": "PostProcessVolume", "look": "rewind", "vignette": 0.2, "weight": 0.5}]}]})");
  auto& v = *world.scene().Find("V")->GetComponent<PostProcessVolume>();
  // A field given beside the look wins over the preset's value; one left out, like saturation,
  // keeps it.
  EXPECT_FLOAT_EQ(v.settings.vignette, 0.2f);
  EXPECT_FLOAT_EQ(v.settings.saturation, PostLook::Rewind().saturation);
  // A copy keeps the adjusted look.
  auto& copy = world.scene().Instantiate(*world.scene().Find("V"));
  EXPECT_FLOAT_EQ(copy.GetComponent<PostProcessVolume>()->settings.vignette, 0.2f);
  for (const char* bad : {R"("look": "sepia")", R"("weight": 1.5)"}) {
    const std::string text =
        std::string(R"({"objects": [{"name": "V", "components": [{"type": "PostProcessVolume", )") + bad + "}]}]}";
    // Skips the opening quote and takes four letters, giving "look" and "weig", enough to
    // recognise the field in the message.
    const std::string field = std::string(bad).substr(1, 4);
    EXPECT_TRUE(testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "volumes"); }, {field})) << bad;
  }
}

}  // namespace
