/*
 * Checks the ramp that TimeEffect puts on a look and its sounds. MakeItActive starts the first
 * clip and the way up to a weight of 0.5, reaching the top switches to the looping clip, and
 * DeactivateIt plays the last clip on the way down until the object switches itself off. Stepping
 * the test world moves the weight, so the expected figures follow from frame time and speed.
 * Refusal of a bad clip list at loading is checked too.
 */
#include "game/timecontrol/TimeEffect.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"

namespace {

class TimeEffectTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  engine::AudioSource* audio = nullptr;
  TimeEffect* effect = nullptr;

  void SetUp() override {
    world.frameDt = 0.1;
    engine::SceneObject& o = world.scene().CreateObject("RewindEffect");
    audio = &o.AddComponent<engine::AudioSource>();
    effect = &o.AddComponent<TimeEffect>();
    // The place in the list decides the use: way up, held at the top, way down.
    effect->clipsToPlay = {"rewind_start", "rewind_loop", "rewind_end"};
    effect->Initialize();
  }
};

TEST_F(TimeEffectTest, TheRampTakesTenSecondsAtTheDefaultSpeedAndNeverPassesHalfWeight) {
  effect->MakeItActive();
  EXPECT_EQ(audio->clip, "rewind_start");
  EXPECT_FALSE(audio->loop);
  // Fifty frames of 0.1 s are 5 s, half of the ten-second ramp, hence half of the top weight:
  // 0.25.
  world.Step(50);
  effect->MakeItActive();  // asked again: nothing restarts
  EXPECT_NEAR(effect->weight(), 0.25f, 1e-3f);
  float highest = 0.0f;
  // About 50 frames are left, so the limit of 60 lets the ramp finish and still ends the loop if
  // it never does.
  for (int i = 0; i < 60 && effect->currentState == ETimeEffectState::ACTIVATING; ++i) {
    world.Step();
    highest = std::max(highest, effect->weight());
  }
  EXPECT_EQ(effect->currentState, ETimeEffectState::ACTIVE);
  EXPECT_NEAR(engine::Time::time(), 10.0, 0.11);
  EXPECT_LE(highest, 0.5f);
  EXPECT_EQ(audio->clip, "rewind_loop");
  EXPECT_TRUE(audio->loop);
}

TEST_F(TimeEffectTest, DeactivatingMidRampStartsDownFromFullWeightAndEndsSwitchedOff) {
  effect->speed = 1.0f;
  effect->MakeItActive();
  // Each frame at speed 1 adds 0.05, so the way up has only reached 0.15 when it is broken off.
  world.Step(3);
  effect->DeactivateIt();
  EXPECT_EQ(audio->clip, "rewind_end");
  world.Step();
  EXPECT_NEAR(effect->weight(), 0.45f, 1e-4f) << "down from 0.5, not from where the way up stopped";
  world.Step(10);
  EXPECT_EQ(effect->currentState, ETimeEffectState::NOT_ACTIVE);
  EXPECT_FALSE(effect->object().activeSelf());
  EXPECT_FALSE(audio->isPlaying());
  // The effect has switched its own object off, so starting it again has to switch the object back
  // on.
  effect->MakeItActive();
  EXPECT_TRUE(effect->object().activeSelf());
}

TEST(TimeEffectLookTest, TheRampDrivesItsVolumeAndAnEffectThatIsOffShowsNothing) {
  testing_support::TestWorld world;
  world.frameDt = 0.05;
  world.LoadText(R"({"objects": [{"id": "fx", "name": "RewindEffect", "components": [
      {"type": "PostProcessVolume", "look": "rewind", "weight": 1},
      {"type": "AudioSource"},
      {"type": "TimeEffect", "speed": 2, "clipsToPlay": ["rewind_start", "rewind_loop", "rewind_end"]}]}]})");
  auto* effect = world.scene().Find("RewindEffect")->GetComponent<TimeEffect>();
  auto* volume = effect->GetComponent<engine::PostProcessVolume>();
  effect->Initialize();
  EXPECT_EQ(effect->_effect.get(), volume);
  EXPECT_EQ(volume->weight, 0.0f) << "the file's weight does not show while the effect is off";
  EXPECT_TRUE(engine::PostProcessVolume::ActiveLook().IsNeutral());

  effect->MakeItActive();
  world.Step(5);  // a quarter of a second at speed 2: half way up
  EXPECT_NEAR(volume->weight, 0.25f, 1e-4f);
  EXPECT_FALSE(engine::PostProcessVolume::ActiveLook().IsNeutral());
  world.Step(10);
  EXPECT_EQ(effect->currentState, ETimeEffectState::ACTIVE);
  EXPECT_FLOAT_EQ(volume->weight, 0.5f);
  effect->DeactivateIt();
  // At speed 2 a frame of 0.05 s takes off 0.05, so ten frames undo 0.5; the eleventh leaves room
  // for rounding.
  world.Step(11);
  EXPECT_EQ(effect->currentState, ETimeEffectState::NOT_ACTIVE);
  EXPECT_NEAR(volume->weight, 0.0f, 1e-6f);
  EXPECT_TRUE(engine::PostProcessVolume::ActiveLook().IsNeutral());
}

TEST(TimeEffectLookTest, ClipListsThatAreNotThreeGeneratedSoundsAreRefused) {
  testing_support::TestWorld world;
  // One list is a clip short, the other has three with an unknown name at the end.
  const char* cases[] = {R"(["rewind_start", "rewind_loop"])", R"(["rewind_start", "rewind_loop", "no_such_end"])"};
  for (const char* clips : cases) {
    SCOPED_TRACE(clips);
    try {
      world.LoadText(
          std::string(R"({"objects": [{"name": "Fx", "components": [{"type": "TimeEffect", "clipsToPlay": )") + clips +
              "}]}]}",
          "badfx");
      ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("clipsToPlay"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("badfx.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
