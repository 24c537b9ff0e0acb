/*
 * Walks objects through time pickups a frame at a time and checks what follows on the clock, the
 * marks, the sound and the controller's destruction list. A collected pickup is hidden and marked
 * rather than destroyed at once, so a rewind can bring it back; it goes for good only when the
 * timeline no longer reaches it. The fixture's level serves the first two tests, while the text
 * and pulse tests load small levels of their own.
 */
#include "game/timecontrol/ExtraTimePickup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ClockFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/SFXController.h"
#include "game/timecontrol/ExtraTimePickUpAnim.h"
#include "support/LogExpectations.h"

namespace {

using ExtraTimePickupTest = clock_test::ClockFixture;

// Looks for this very object by pointer, so two pickups with equal values are not confused.
bool Marked(TimeRewindController& c, TimeRewindable* r) {
  const auto& list = c.markedForDestruction();
  return std::find(list.begin(), list.end(), r) != list.end();
}

TEST_F(ExtraTimePickupTest, APickupCollectedRewoundAndCollectedAgainGivesItsTimeEachTime) {
  engine::SceneObject& player = Find("Player");
  engine::SceneObject& pickupObject = Find("Pickup10");
  auto* pickup = pickupObject.GetComponent<ExtraTimePickup>();
  // The text in the level is " 10 ", so blanks around the number must not matter.
  EXPECT_EQ(pickup->m_ExtraTime, 10) << "the number written on it";
  auto* sound = SFXController::mInstance->GetComponent<engine::AudioSource>();
  SetGameState(EGameState::RUNNING);

  WalkTo(player, 6.0f);  // through the pickup at x = 4, 24 frames
  EXPECT_FALSE(pickupObject.activeSelf());
  EXPECT_TRUE(pickup->isMarkedToDestroy);
  EXPECT_TRUE(Marked(*controller, pickup));
  EXPECT_EQ(sound->clip, "ui_time_pick_up");
  // The clock runs in each frame but the fixture's first, which passes before play starts. After 1
  // + 24 frames the time is 1.25 s, so 70 - 1.2 = 68.8 is expected, with about a frame of
  // tolerance.
  const float bonus = 60.0f + 10.0f - static_cast<float>(engine::Time::time() - 0.05);
  EXPECT_NEAR(clock->m_RemainingTime, bonus, 0.06f);
  bool plusShown = false;
  for (auto* m : Marks()) plusShown |= m->GetComponent<engine::TextMesh3D>()->text == "+10";
  EXPECT_TRUE(plusShown);

  // Back to before the pickup: it is shown again, off the destruction list, and the clock has
  // the whole seconds it had then, without the bonus.
  Press();
  while (player.transform().position().x > 2.0f && controller->mIsRewinding()) world.Step();
  EXPECT_TRUE(pickupObject.activeSelf());
  EXPECT_FALSE(pickup->isMarkedToDestroy);
  EXPECT_FALSE(Marked(*controller, pickup));
  // At x = 2 the first walk was 8 frames old: 60 - 0.4 = 59.6, handed back as 59.
  EXPECT_EQ(clock->m_RemainingTime, 59.0f);
  Release();

  WalkTo(player, 6.0f);
  EXPECT_FALSE(pickupObject.activeSelf());
  // 59 + 10 less about 0.8 s of walking is near 68.2; without a second bonus it would be under 59.
  EXPECT_GT(clock->m_RemainingTime, 67.0f) << "collected again";
  EXPECT_TRUE(Marked(*controller, pickup));

  // Once no rewind can reach back to it, the controller destroys it.
  engine::Ref<engine::SceneObject> gone(&pickupObject);
  // Longer than the level's timelineLength of 10 s, so the samples from before the pickup have
  // been dropped.
  world.StepSeconds(10.5);
  EXPECT_EQ(gone.get(), nullptr);
}

TEST_F(ExtraTimePickupTest, APickupEnteredByAnythingButTheCharacterOrDuringARewindGivesNothing) {
  SetGameState(EGameState::RUNNING);
  struct Case {
    const char* who;
    bool rewinding;
  };
  // The crate has a body but not the character's tag; the player has the tag, but walks with the
  // rewind flag raised by hand.
  for (const Case& c : {Case{"Crate", false}, Case{"Player", true}}) {
    SCOPED_TRACE(c.who);
    engine::SceneObject& walker = Find(c.who);
    // The crate starts at z = 6 and has to be put on the pickups' line first.
    walker.transform().SetPosition({0, 1, 0});
    world.Step();
    const float before = clock->m_RemainingTime;
    Globals::s_Rewinding = c.rewinding;
    WalkTo(walker, 10.0f);  // through both pickups
    Globals::s_Rewinding = false;
    EXPECT_TRUE(Find("Pickup10").activeSelf());
    EXPECT_TRUE(Find("Pickup5").activeSelf());
    EXPECT_LE(clock->m_RemainingTime, before) << "nothing added (the clock holds during a rewind)";
    EXPECT_TRUE(controller->markedForDestruction().empty());
    // Clears the start point for the next walker. The checks come before it because the flag is
    // down again, and the player could collect on the way back.
    WalkTo(walker, -3.0f);
  }
}

TEST_F(ExtraTimePickupTest, ATextThatIsNotAWholeNumberIsReportedAndGivesTheFilesValue) {
  engine::LogCapture log;
  testing_support::ExpectLoggedError notANumber("\"Odd\": the text \"ten\"");
  world.LoadText(R"({"objects": [{"name": "Odd", "components": [
      {"type": "ExtraTimePickup", "m_ExtraTime": 3, "m_TextData": "t"}],
      "children": [{"id": "t", "name": "T", "components": [{"type": "TextMesh3D", "text": "ten"}]}]}]})");
  world.Step();
  // The unreadable text leaves the 3 from m_ExtraTime in place.
  EXPECT_EQ(world.scene().Find("Odd")->GetComponent<ExtraTimePickup>()->m_ExtraTime, 3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Odd\": the text \"ten\""));
}

TEST(ExtraTimePickUpAnimTest, ThePulseWidensTheBaseAlongTheWaveAndNeverChangesTheHeight) {
  testing_support::TestWorld world;
  world.frameDt = 0.05;
  world.LoadText(R"({"objects": [{"name": "Pulse", "scale": [1, 2, 1], "components": [
      {"type": "ExtraTimePickUpAnim", "m_AnimScaler": 2, "m_CurveSamplingScale": 1,
       "m_Wave": {"keys": [[0, 0], [1, 0.5], [2, 0]]}}]}]})");
  engine::Transform& t = world.scene().Find("Pulse")->transform();
  struct Sample {
    int frames;  // game time = frames x 0.05 s
    float width;
  };
  // Sampled at game time modulo the three keys: 1 s and 4 s are the wave's top.
  const Sample samples[] = {{20, 2.0f}, {40, 1.0f}, {80, 2.0f}};
  int done = 0;
  for (const Sample& s : samples) {
    // Sample frames count from the start, so only the difference is stepped: 20, 20, then 40.
    world.Step(s.frames - done);
    done = s.frames;
    SCOPED_TRACE(engine::Time::time());
    // At 1 s the wave's 0.5 times the scaler 2 adds 1 to the base width of 1; at 2 s it adds 0; 4
    // s modulo 3 is 1 s again.
    EXPECT_NEAR(t.localScale().x, s.width, 1e-3f);
    EXPECT_NEAR(t.localScale().z, s.width, 1e-3f);
    EXPECT_EQ(t.localScale().y, 2.0f);
  }
}

}  // namespace
