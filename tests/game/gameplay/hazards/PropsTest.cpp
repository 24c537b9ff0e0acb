// The small props: rotators and their conditions, the swing's sound switch, the speed setter, the
// billboard, the two relays and the poke toy.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/ApplyImpulse.h"
#include "game/gameplay/hazards/FadeInOut.h"
#include "game/gameplay/hazards/ScaleDown.h"
#include "game/gameplay/hazards/Swing.h"
#include "support/TestWorld.h"

namespace {

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GlobalEvents;

// Yaw in degrees from the local Euler angles. Expected angles here stay at 45 or below, so a wrap
// past 360 needs no handling.
float YawOf(engine::SceneObject* o) { return o->transform().localEulerAngles().y; }

TEST(ConstRotTest, TurnsNearTheCharacterOrAlwaysWithAvoidRangeButNeverDuringARewind) {
  testing_support::TestWorld world;
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Hero", "position": [0, 0, 0]},
    {"name": "Near", "position": [0, 0, 10], "components": [{"type": "ConstRot", "m_Axis": [0, 1, 0], "m_AngularSpeed": 60}]},
    {"name": "Far", "position": [0, 0, 50], "components": [{"type": "ConstRot", "m_Axis": [0, 1, 0], "m_AngularSpeed": 60}]},
    {"name": "Always", "position": [0, 0, 80],
     "components": [{"type": "ConstRot", "m_Axis": [0, 1, 0], "m_AngularSpeed": 60, "avoidRange": true}]}]})");
  // Range is measured from this transform, which exists only after the load. With the hero at the
  // origin, the three rotators stand 10, 50 and 80 units away.
  Globals::s_CharacterTransform = &scene.Find("Hero")->transform();
  world.StepSeconds(0.5);
  // 60 degrees a second for 0.5 s gives 30; the tolerance of 1.5 degrees equals 0.025 s of
  // turning.
  EXPECT_NEAR(YawOf(scene.Find("Near")), 30.0f, 1.5f);
  EXPECT_NEAR(YawOf(scene.Find("Far")), 0.0f, 1e-3f) << "50 units away is out of range";
  EXPECT_NEAR(YawOf(scene.Find("Always")), 30.0f, 1.5f);
  // At half scale the next 0.5 s adds 60 x 0.5 x 0.5 = 15 degrees to the 30 already turned.
  Globals::timeSlowScale = 0.5f;
  world.StepSeconds(0.5);
  EXPECT_NEAR(YawOf(scene.Find("Near")), 45.0f, 1.5f) << "slow motion turns it slower";
  Globals::s_Rewinding = true;
  world.StepSeconds(0.5);
  // Also at 45 before the rewind, so it has not moved; another half second of slow turning would
  // have made it 60. Using this object shows that avoidRange lifts the distance condition but not
  // the rewind one.
  EXPECT_NEAR(YawOf(scene.Find("Always")), 45.0f, 1.5f);
}

TEST(PropsTest, RotateObjectAndCircleAnimationTurnAtTheirRates) {
  testing_support::TestWorld world;
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Disc", "components": [{"type": "RotateObject", "angularSpeed": 30}]},
    {"id": "ring", "name": "Ring"},
    {"name": "Spinner", "components": [{"type": "CircleAnimation", "animObjects": ["ring"]}]}]})");
  Globals::s_Rewinding = true;  // ignored by both
  world.StepSeconds(0.3);
  EXPECT_NEAR(YawOf(scene.Find("Disc")), 9.0f, 0.7f);
  // The level gives no speed for the spinner, so the expected 30 degrees in 0.3 s rests on the
  // component's own default, about 100 degrees a second. The ring carries no component and is
  // turned only through animObjects.
  EXPECT_NEAR(scene.Find("Ring")->transform().eulerAngles().z, 30.0f, 2.0f);
}

TEST(PropsTest, TheSwingIsSilentUnlessSoundEffectsAreOn) {
  // -1 leaves the preference unset, and it comes first, before another pass of the loop has stored
  // a value. An unset preference must be as silent as a stored 0.
  for (int stored : {-1, 0, 1}) {
    SCOPED_TRACE(stored);
    testing_support::TestWorld world;
    // Written before the level loads, so the value is there whether the swing reads it at start-up
    // or when asked to play.
    if (stored >= 0) engine::Preferences::SetInt("SFX_TOGGLE", stored);
    // With playOnAwake off, a playing source can only be the result of PlaySwishSound.
    auto& scene = world.LoadText(R"({"objects": [
      {"name": "Events", "components": [{"type": "GlobalEvents"}]},
      {"id": "hammer", "name": "Hammer", "components": [{"type": "AudioSource", "clip": "ui_slam", "playOnAwake": false},
                                                         {"type": "Swing", "source": "hammer"}]}]})");
    world.Step();
    scene.Find("Hammer")->GetComponent<Swing>()->PlaySwishSound();
    EXPECT_EQ(scene.Find("Hammer")->GetComponent<engine::AudioSource>()->isPlaying(), stored == 1);
  }
}

TEST(PropsTest, TheRelaysPublishAndTheBillboardFacesTheCamera) {
  testing_support::TestWorld world;
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Camera", "tag": "MainCamera", "rotation": [20, 135, 0], "components": [{"type": "Camera"}]},
    {"name": "Sign", "components": [{"type": "Billboarding"}, {"type": "ScaleDown"}, {"type": "FadeInOut"}]}]})");
  int ends = 0, fades = 0;
  GlobalEvents::AddEvent(EventsRegister::ON_ANIMATION_END, [&](engine::SceneObject*, const EventParam&) { ++ends; });
  GlobalEvents::AddEvent(EventsRegister::ON_FADE_OUT, [&](engine::SceneObject*, const EventParam&) { ++fades; });
  world.Step();
  engine::SceneObject* sign = scene.Find("Sign");
  // Nothing in this level plays an animation, so the relay methods are called by hand. Counts of
  // exactly 1 also show that the frame before published neither event.
  sign->GetComponent<ScaleDown>()->OnAnimationEnd();
  sign->GetComponent<FadeInOut>()->OnFadeOut();
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(fades, 1);
  const glm::quat a = sign->transform().rotation(), b = scene.Find("Camera")->transform().rotation();
  // A quaternion and its negation are the same rotation, so the absolute dot product is compared:
  // it is 1 when the sign turns exactly as the camera does, pitch included.
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f);
}

TEST(PropsTest, APokePushesTheBodyByAtMostItsMagnitude) {
  testing_support::TestWorld world;
  // Gravity is off so that the measured speed comes from the poke alone, without any falling speed
  // added.
  auto& scene = world.LoadText(R"({"objects": [
    {"name": "Events", "components": [{"type": "GlobalEvents"}]},
    {"name": "Ball", "components": [{"type": "Rigidbody", "mass": 2, "useGravity": false}, {"type": "SphereCollider"},
                                    {"type": "ApplyImpulse", "magnitude": 6}]}]})");
  world.Step();
  auto* body = scene.Find("Ball")->GetComponent<engine::Rigidbody>();
  scene.Find("Ball")->GetComponent<ApplyImpulse>()->Poke();
  // The velocity is read after a physics step, once the impulse has been applied.
  world.Step();
  const float speed = glm::length(body->velocity());
  EXPECT_GT(speed, 0.0f);
  // An impulse changes speed by its size over the mass, 6 / 2 = 3, and the small margin covers
  // rounding.
  EXPECT_LE(speed, 3.0f + 1e-4f) << "an impulse of at most 6 on 2 kg";
}

}  // namespace
