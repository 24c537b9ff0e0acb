/*
 * Checks the clip player component: clips written in scene text are advanced by hand or by the
 * world's frames, and the values they give to transforms and renderers are read back. The fixture
 * loads one chest scene, keeps pointers into it and steps the player with Run; two tests load
 * further scenes and look up their own objects there. Clip events reach a small registered
 * component that counts its calls in a global. Faulty input comes in two kinds: properties that
 * cannot be found are logged while the rest plays on, and bad component settings refuse the whole
 * scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"
#include "support/Refused.h"

namespace {

using engine::Animation;
using Wrap = engine::AnimationClip::Wrap;

// Shared by the registered method and the tests; SetUp zeroes it, so a test sees only the calls
// made during its own run.
int g_opened = 0;

class LidSound : public engine::Component {
 public:
  void Describe(engine::Fields& f) override {
    f.Method("Opened", [](const engine::MethodArg&) { ++g_opened; });
  }
};
ENGINE_REGISTER_COMPONENT(LidSound);

// A four-number key holds time, value and two slopes. The slopes equal the rise from key to key,
// so the curves are straight lines and expected values follow by hand: the lid at 0.5 s stands at
// 0.5 x 90 = 45 degrees. Open does not start by itself, so each test decides when it plays.
const char* kChest = R"({"objects": [{"name": "Chest", "components": [
   {"type": "MeshRenderer"}, {"type": "LidSound"},
   {"type": "Animation", "clip": "Open", "playAutomatically": false, "clips": [
     {"name": "Open", "length": 1, "properties": [
        {"path": "Lid", "property": "localEulerAngles.x", "curve": {"keys": [[0, 0, 90, 90], [1, 90, 90, 90]]}},
        {"component": "MeshRenderer", "property": "color.a", "curve": {"keys": [[0, 1, -1, -1], [1, 0, -1, -1]]}}],
      "events": [{"time": 1, "function": "Opened"}]},
     {"name": "Bob", "length": 1, "wrapMode": "PingPong", "properties": [
        {"path": "Lid", "property": "localPosition.y", "curve": {"keys": [[0, 0, 1, 1], [1, 1, 1, 1]]}}]},
     {"name": "Spin", "length": 2, "loop": true, "properties": [
        {"path": "Lid", "property": "localEulerAngles.y", "curve": {"keys": [[0, 0, 45, 45], [2, 90, 45, 45]]}}]},
     {"name": "Hold", "length": 1, "wrapMode": "ClampForever", "properties": [
        {"path": "Lid", "property": "localScale.z", "curve": {"keys": [[0, 1, 1, 1], [1, 2, 1, 1]]}}]}]}],
   "children": [{"name": "Lid", "position": [0, 0.5, 0]}]}]})";

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_opened = 0;
    world.LoadText(kChest);
    chest = world.scene().Find("Chest");
    anim = chest->GetComponent<Animation>();
    lid = &chest->transform().GetChild(0)->transform();
  }
  // Advances the player directly, without running the world. The step count is rounded, since a
  // quotient falling just under a whole number would lose a step if cut off: 0.7 s at 0.05 s is 14
  // steps.
  void Run(float seconds, float dt = 0.05f) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) anim->Advance(dt);
  }
  testing_support::TestWorld world;
  engine::SceneObject* chest = nullptr;
  Animation* anim = nullptr;
  engine::Transform* lid = nullptr;
};

TEST_F(AnimationTest, AOnceClipDrivesItsPropertiesToTheEndCallsItsEventAndStops) {
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(anim->isPlaying());
  ASSERT_TRUE(anim->Play());
  Run(0.5f);
  EXPECT_NEAR(lid->localEulerAngles().x, 45, 1e-3f);
  EXPECT_NEAR(chest->GetComponent<engine::MeshRenderer>()->color.a, 0.5f, 1e-5f);
  EXPECT_TRUE(anim->IsPlaying("Open"));
  // 1.2 s in all, past the clip's length of 1 s, so the event placed exactly at the end must have
  // been called.
  Run(0.7f);
  EXPECT_FALSE(anim->IsPlaying("Open"));
  EXPECT_NEAR(lid->localEulerAngles().x, 90, 1e-3f);  // left at its last frame
  EXPECT_NEAR(chest->GetComponent<engine::MeshRenderer>()->color.a, 0, 1e-5f);
  EXPECT_EQ(g_opened, 1);
  Run(1.0f);
  EXPECT_EQ(g_opened, 1);

  // Played again it starts over; a speed plays it faster.
  anim->GetState("Open")->speed = 2;
  // The speed set on the state before Play stays in force: 0.25 s at speed 2 is 0.5 s of the clip,
  // hence 45 degrees again.
  anim->Play("Open");
  Run(0.25f);
  EXPECT_NEAR(lid->localEulerAngles().x, 45, 1e-3f);
}

TEST_F(AnimationTest, WrapModesLoopBounceAndHold) {
  // PingPong runs up for one length and down for the next: Bob at 1.5 s reads 2 - 1.5 = 0.5, and
  // at 2.25 s it is 0.25 into a new rise. Unlike a once clip, Hold still counts as playing after
  // its end.
  struct Case {
    const char* clip;
    float seconds;
    float (*read)(engine::Transform&);
    float expected;
    bool playing;
  } cases[] = {
      {"Spin", 3.0f, [](engine::Transform& t) { return t.localEulerAngles().y; }, 45,
       true},  // one second into its second cycle
      {"Bob", 1.5f, [](engine::Transform& t) { return t.localPosition().y; }, 0.5f, true},    // on its way back
      {"Bob", 2.25f, [](engine::Transform& t) { return t.localPosition().y; }, 0.25f, true},  // and out again
      {"Hold", 3.0f, [](engine::Transform& t) { return t.localScale().z; }, 2.0f, true},      // held at its end
  };
  for (const Case& c : cases) {
    // Needed because two Bob cases follow each other, and Play leaves a clip that is already
    // playing at its current time.
    anim->Stop();
    ASSERT_TRUE(anim->Play(c.clip));
    Run(c.seconds);
    EXPECT_NEAR(c.read(*lid), c.expected, 1e-3f) << c.clip << " at " << c.seconds;
    EXPECT_EQ(anim->IsPlaying(c.clip), c.playing) << c.clip;
  }
  // Playing one clip stops the others; a clip already playing carries on.
  anim->Play("Spin");
  float before = anim->GetState("Spin")->time;
  anim->Play("Spin");
  EXPECT_FLOAT_EQ(anim->GetState("Spin")->time, before);
  EXPECT_FALSE(anim->IsPlaying("Hold"));
}

TEST_F(AnimationTest, ThePlayerRunsInTheFrameAndPlaysAutomaticallyWhenAsked) {
  world.LoadText(R"({"objects": [{"name": "Fan", "components": [{"type": "Animation", "clip": "Spin", "clips": [
      {"name": "Spin", "length": 1, "loop": true, "properties": [
         {"property": "localEulerAngles.z", "curve": {"keys": [[0, 0, 90, 90], [1, 90, 90, 90]]}}]}]}]}]})");
  auto* fan = world.scene().Find("Fan");
  // Four frames of 0.1 s turn the fan 0.4 x 90 = 36 degrees. Nothing calls Play here, and without
  // a path the property belongs to the player's own object.
  world.frameDt = 0.1;
  world.Step(4);
  EXPECT_NEAR(fan->transform().localEulerAngles().z, 36, 1e-2f);
  fan->GetComponent<Animation>()->SetEnabled(false);
  world.Step(4);
  EXPECT_NEAR(fan->transform().localEulerAngles().z, 36, 1e-2f);
}

TEST_F(AnimationTest, PropertiesThatDoNotExistAreReportedOnceAndBadFilesRefused) {
  engine::LogCapture log;
  testing_support::ExpectLoggedError broken("animation clip \"Broken\" on \"Box\"");
  world.LoadText(R"({"objects": [{"name": "Box", "components": [{"type": "Animation", "clip": "Broken", "clips": [
      {"name": "Broken", "length": 1, "loop": true, "properties": [
         {"path": "Nowhere", "property": "localPosition.x", "curve": {"keys": [[0, 1]]}},
         {"component": "MeshRenderer", "property": "color.a", "curve": {"keys": [[0, 1]]}},
         {"property": "localPosition.q", "curve": {"keys": [[0, 1]]}},
         {"property": "localPosition.y", "curve": {"keys": [[0, 3]]}}]}]}]}]})");
  // Five frames of a looping clip with three bad properties; an error per frame would make the
  // count far higher than 3.
  world.Step(5);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(log.Contains("no child \"Nowhere\""));
  EXPECT_TRUE(log.Contains("no MeshRenderer"));
  EXPECT_NEAR(world.scene().Find("Box")->transform().localPosition().y, 3, 1e-5f);  // the good one still plays

  struct Case {
    const char* components;
    const char* message;
  } bad[] = {
      {R"({"type": "Animation", "clip": "Nope"})", "clip"},
      {R"({"type": "Animation", "clips": [{"name": "A", "length": -1}]})", "length"},
      {R"({"type": "Animation", "library": "no_such_library"})", "library"},
  };
  for (const Case& c : bad) {
    // Wraps the faulty component in an object named Thing, so the refusal can be checked for
    // naming the object as well as the field.
    const std::string text = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.components + "]}]}";
    EXPECT_TRUE(
        testing_support::Refused<engine::SceneError>([&] { world.LoadText(text, "bad"); }, {c.message, "Thing"}))
        << c.components;
  }
}

}  // namespace
