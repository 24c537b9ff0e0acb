/*
 * Checks the controller that plays interface sounds through one audio source. Each test loads a
 * small scene from text and reaches the controller through the shared mInstance reference, which
 * loading has to fill. The stored preference is set before a load, and the source's state is read
 * after PlaySFX.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"
#include "game/flow/SFXController.h"
#include "support/TestWorld.h"

namespace {

// The list of clips is left out here, so these tests run on the controller's default clips.
const char* kScene = R"({"objects": [{"name": "Sounds", "components": [
    {"type": "AudioSource", "id": "sfxSource"}, {"type": "SFXController"}]}]})";

class SFXControllerTest : public ::testing::Test {
 protected:
  // Returns whatever mInstance refers to after the load. Loading again replaces the scene, so a
  // reference from an earlier call should not be used afterwards.
  SFXController& Load(const std::string& name = "level") {
    world.LoadText(kScene, name);
    return *SFXController::mInstance;
  }
  engine::AudioSource& SourceOf(SFXController& c) { return *c.GetComponent<engine::AudioSource>(); }
  testing_support::TestWorld world;
};

TEST_F(SFXControllerTest, EachSoundPlaysItsClipAndANewOneCutsOffTheLast) {
  SFXController& sfx = Load();
  engine::AudioSource& source = SourceOf(sfx);
  EXPECT_EQ(sfx.source, &source);
  sfx.PlaySFX(ESFXID::SETTINGS_DIALOG, false);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.clip, "ui_settings_dialog");
  world.StepSeconds(0.1);
  sfx.PlaySFX(ESFXID::SLAM, false);
  EXPECT_EQ(source.clip, "ui_slam");
  EXPECT_LT(source.time(), 0.001f);  // from the start, on the same one source
  // A count of zero shows that the sound went through the source's main clip and was not layered
  // on top as a one-shot.
  EXPECT_EQ(source.oneShotCount(), 0);
  // Stepping just past the clip's length shows that it plays once and does not loop.
  world.StepSeconds(source.clipLength() + 0.05);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(SFXControllerTest, TheStoredSwitchDecidesWhetherAnyInterfaceSoundPlays) {
  struct Case {
    int stored;  // -1: no key
    bool plays;
  } cases[] = {{-1, true}, {1, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Clears what the previous case stored; the -1 case then runs with no key at all, which counts
    // as on.
    engine::Preferences::DeleteKey(SFXController::SFX_TOGGLE);
    if (c.stored >= 0) engine::Preferences::SetInt(SFXController::SFX_TOGGLE, c.stored);
    // Adding 1 gives the three cases the scene names level_0, level_2 and level_1.
    SFXController& sfx = Load("level_" + std::to_string(c.stored + 1));
    sfx.PlaySFX(ESFXID::BUTTON_FORWARD);
    EXPECT_EQ(SourceOf(sfx).isPlaying(), c.plays);
    // The settings switch turns it back on while the scene runs.
    sfx.SetEnabled(true);
    sfx.PlaySFX(ESFXID::BUTTON_FORWARD);
    EXPECT_TRUE(SourceOf(sfx).isPlaying());
  }
}

TEST_F(SFXControllerTest, TheSharedReferenceMovesToTheNextScenesController) {
  SFXController* first = &Load("menu");
  EXPECT_EQ(SFXController::mInstance.get(), first);
  // A second controller in the same scene does not take over.
  auto& extra = world.scene().CreateObject("Extra");
  extra.AddComponent<engine::AudioSource>();
  extra.AddComponent<SFXController>();
  EXPECT_EQ(SFXController::mInstance.get(), first);
  SFXController* second = &Load("level");
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(SFXController::mInstance.get(), second);
  // The reference must belong to the scene now loaded, not to the one it replaced.
  EXPECT_EQ(&second->object().scene(), &world.scene());
}

TEST_F(SFXControllerTest, AClipListThatDoesNotCoverEverySoundIsRefused) {
  // The first list has a single clip; the second has six, the last a name with no sound behind it.
  const char* cases[] = {R"(["ui_slam"])", R"(["ui_button_forward", "ui_button_backward", "ui_scrolling",
      "ui_settings_dialog", "ui_slam", "no_such_sound"])"};
  for (const char* list : cases) {
    SCOPED_TRACE(list);
    try {
      // The list is pasted in as raw JSON, so each case must be a complete array.
      world.LoadText(std::string(R"({"objects": [{"name": "Sounds", "components": [{"type": "AudioSource"},
          {"type": "SFXController", "sfxs": )") +
                         list + "}]}]}",
                     "broken");
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      // The message has to name both the field and the scene file, so that a faulty scene can be
      // found from the error alone.
      EXPECT_NE(std::string(e.what()).find("sfxs"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
