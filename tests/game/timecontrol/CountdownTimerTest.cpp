#include "game/timecontrol/CountdownTimer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ClockFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/GameController.h"
#include "game/timecontrol/TimeOpText.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "support/LevelWorld.h"

namespace {

using CountdownTimerTest = clock_test::ClockFixture;

TEST_F(CountdownTimerTest, TheTextShowsWholeSecondsAndTheClockRunsOnlyInPlay) {
  EXPECT_EQ(clockText->text, "60") << "the starting time shows before play";
  struct Case {
    float left;  // after one running frame
    const char* shown;
  };
  const Case cases[] = {{12.7f, "12"}, {0.4f, "0"}, {9.96f, "9"}, {10.0f, "10"}, {59.5f, "59"}};
  SetGameState(EGameState::RUNNING);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    clock->m_RemainingTime = c.left + static_cast<float>(world.frameDt);
    world.Step();
    EXPECT_NEAR(clock->m_RemainingTime, c.left, 1e-4f);
    EXPECT_EQ(clockText->text, c.shown);
  }
  for (EGameState stopped : {EGameState::PAUSED, EGameState::LEVEL_OVERVIEW, EGameState::GAME_OVER}) {
    SetGameState(stopped);
    world.Step(10);
    EXPECT_NEAR(clock->m_RemainingTime, 59.5f, 1e-4f);
  }
  SetGameState(EGameState::RUNNING);
  world.Step(10);
  EXPECT_NEAR(clock->m_RemainingTime, 59.0f, 1e-3f);
  SetGameState(EGameState::LEVEL_CLEARED);
  EXPECT_NEAR(Globals::gTimeSaved, 59.0f, 1e-3f);
  EXPECT_EQ(ranOut, 0);
}

TEST_F(CountdownTimerTest, DeductionsStopAtZeroAndTheNextRunningFrameRunsOutOnce) {
  clock->m_RemainingTime = 5.0f;
  Damage(Param(2));
  EXPECT_FLOAT_EQ(clock->m_RemainingTime, 3.0f);
  Damage(Param(1.5f));  // not a number of whole seconds: no deduction
  EXPECT_FLOAT_EQ(clock->m_RemainingTime, 3.0f);
  Damage(Param(10));
  EXPECT_FLOAT_EQ(clock->m_RemainingTime, 0.0f);
  EXPECT_EQ(clockText->text, "0");
  world.Step(5);
  EXPECT_EQ(ranOut, 0) << "the clock is stopped until the game runs";
  SetGameState(EGameState::RUNNING);
  world.Step();
  EXPECT_EQ(ranOut, 1);
  EXPECT_FALSE(clock->isGameRunning);
  world.Step(30);
  EXPECT_EQ(ranOut, 1);

  // Running out by itself: in the frame the time reaches zero.
  clock->m_RemainingTime = 0.12f;
  SetGameState(EGameState::RUNNING);
  world.Step(2);
  EXPECT_EQ(ranOut, 1);
  world.Step();
  EXPECT_EQ(ranOut, 2);
  EXPECT_EQ(clockText->text, "0");
}

TEST_F(CountdownTimerTest, MarksComeFromAPoolOfTenAtTheClockTextAndFloatUpFading) {
  std::vector<engine::SceneObject*> pool = Marks();
  ASSERT_EQ(pool.size(), 10u);
  for (auto* m : pool) EXPECT_FALSE(m->activeSelf());

  clock->DeductTime(3);
  engine::SceneObject* first = pool[0];
  ASSERT_TRUE(first->activeSelf());
  auto* op = first->GetComponent<TimeOpText>();
  auto* text = first->GetComponent<engine::TextMesh3D>();
  EXPECT_EQ(text->text, "-3");
  EXPECT_EQ(text->color, glm::vec4(1, 0, 0, 1));
  // It starts clear of the clock's digits: a line above them, half of each text's height apart.
  const glm::vec3 start = first->transform().position();
  const glm::vec3 digits = clockText->transform().position();
  EXPECT_EQ(glm::vec2(start.x, start.z), glm::vec2(digits.x, digits.z));
  EXPECT_GE(start.y - digits.y, 0.5f * (clockText->size + text->size));
  EXPECT_EQ(first->transform().rotation(), glm::quat(1, 0, 0, 0));

  world.Step(5);  // a quarter of a second at the default speed: half way
  EXPECT_NEAR(first->transform().position().y, start.y + 2.0f, 1e-3f);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
  // Reset mid-way: starts again from where it is.
  const glm::vec3 midway = first->transform().position();
  op->Reset(glm::vec4(0, 0, 1, 0.2f), "+1");
  EXPECT_EQ(text->color, glm::vec4(0, 0, 1, 1)) << "a reset mark is opaque";
  world.Step(5);
  EXPECT_NEAR(first->transform().position().y, midway.y + 2.0f, 1e-3f);
  world.Step(6);
  EXPECT_FALSE(first->activeSelf()) << "back in the pool once it has risen all the way";

  // The ring hands out the eleventh mark from the first copy again, in use or not.
  for (int i = 0; i < 9; ++i) clock->AddTime(1);
  EXPECT_EQ(pool[9]->GetComponent<engine::TextMesh3D>()->text, "+1");
  EXPECT_EQ(pool[9]->GetComponent<engine::TextMesh3D>()->color, glm::vec4(0, 1, 0, 1));
  EXPECT_FALSE(first->activeSelf());
  clock->AddTime(1);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(text->text, "+1");
  clock->DeductTime(7);
  EXPECT_EQ(pool[1]->GetComponent<engine::TextMesh3D>()->text, "-7") << "over a mark still rising";
  EXPECT_EQ(Marks().size(), 10u);
  EXPECT_NEAR(clock->m_RemainingTime, 60.0f - 3 + 10 - 7, 1e-4f);
}

TEST_F(CountdownTimerTest, ARewindShowsTheTimeClimbingBackInWholeSecondsAndEndsOnTheTimeOfThatMoment) {
  SetGameState(EGameState::RUNNING);
  const double started = engine::Time::fixedTime();
  world.StepSeconds(2.3);  // 60 down to 57.7
  EXPECT_EQ(clockText->text, "57");
  Press();
  world.StepSeconds(0.6);  // the cursor goes back twice as fast
  EXPECT_TRUE(controller->mIsRewinding());
  // The controller hands back the whole seconds of the sample it passes, and the clock climbs.
  EXPECT_EQ(clock->m_RemainingTime, std::trunc(clock->m_RemainingTime) - 0.0f);
  const float during = clock->m_RemainingTime;
  EXPECT_GE(during, 58.0f);
  world.StepSeconds(0.4);
  EXPECT_GE(clock->m_RemainingTime, during);
  EXPECT_EQ(clock->m_RemainingTime, 59.0f) << "back at about 0.3 s of play, in whole seconds";
  Release();  // the clock holds while the rewind runs, up to the frame of the release
  const double reached = controller->GetCurrentTime();  // the sample the rewind ended on
  EXPECT_NEAR(clock->m_RemainingTime, 60.0 - (reached - started), 0.03) << "what it read at that moment";
  const float left = clock->m_RemainingTime;
  world.Step();
  EXPECT_NEAR(clock->m_RemainingTime, left - world.frameDt, 1e-4f) << "and runs on from there";
}

TEST_F(CountdownTimerTest, ARewindInTheLastSecondGivesTimeBackAndNeverRunsTheClockOut) {
  clock->m_RemainingTime = 1.9f;
  SetGameState(EGameState::RUNNING);
  world.StepSeconds(1.2);  // 0.7 s left: the newest samples hold 0 whole seconds
  ASSERT_GT(clock->m_RemainingTime, 0.0f);
  ASSERT_LT(clock->m_RemainingTime, 1.0f);
  Press();
  for (int frame = 0; frame < 6 && controller->mIsRewinding(); ++frame) {
    EXPECT_GT(clock->m_RemainingTime, 0.0f) << "frame " << frame;
    world.Step();
  }
  Release();
  EXPECT_EQ(ranOut, 0);
  EXPECT_GE(clock->m_RemainingTime, 0.5f);
  world.StepSeconds(3.0);
  EXPECT_EQ(ranOut, 1) << "the clock runs out once play goes on";
}

// The revive hand-over through a real reload: the clock's value is saved before the reload, and
// the game controller of the reloaded level gives it back before play starts.
TEST_F(CountdownTimerTest, AReviveResumesTheSavedTimeOrTopsUpALowOne) {
  struct Case {
    float saved;
    float resumed;
    bool mark;
  };
  const Case cases[] = {{45.0f, 45.0f, false}, {20.0f, 90.0f, true}, {30.0f, 30.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    clock->m_RemainingTime = c.saved;
    Bus::ExecuteEvent(Events::DO_SETUP_FOR_REVIVE);
    EXPECT_FLOAT_EQ(Globals::remainingTime, c.saved);
    Globals::pendingRevive = true;

    engine::LogCapture log;
    std::string level = clock_test::kClockLevel;
    // The controller comes first, so the revive reaches the clock before the clock's start step.
    const std::string bus = R"({"type": "GlobalEvents"}]},)";
    level.insert(level.find(bus) + bus.size(),
                 R"({"name": "GameController", "components": [{"type": "GameController"}]},)");
    world.LoadText(level, "clock_level");
    clock = world.scene().FindObjectOfType<CountdownTimer>();
    world.Step();
    EXPECT_FALSE(Globals::pendingRevive);
    EXPECT_TRUE(clock->isGameRunning);
    EXPECT_NEAR(clock->m_RemainingTime, c.resumed - world.frameDt, 1e-4f);
    EXPECT_FLOAT_EQ(Globals::remainingTime, 0.0f);
    std::ostringstream line;
    line << "CoundownTimer : respawning with time " << c.saved;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, line.str()));
    // The top-up shows its mark, from the clock's pool of ten.
    int shown = 0;
    for (auto* m : Marks()) shown += m->activeSelf() && m->GetComponent<engine::TextMesh3D>()->text == "+30";
    EXPECT_EQ(shown, c.mark ? 1 : 0);
    EXPECT_EQ(Marks().size(), 10u);
  }
}

}  // namespace

// The level's clock rides on the character's back, not over its head where it would hide the
// pickups' numbers and hints ahead: on the chest, standing or crouched, and below the head.
TEST(LevelClockPlacementTest, TheClockRidesOnTheCharactersBack) {
  testing_support::LevelWorld world;
  world.Load("level_1");
  world.Step(3);
  engine::SceneObject& player = *world.scene().FindWithTag("Player");
  const engine::Transform& head = *player.transform().Find("Head");
  const engine::Transform& chest = *player.transform().Find("Chest");
  const engine::Transform& clock = world.scene().Find("Clock")->transform();
  EXPECT_LT(clock.position().y, head.position().y);
  EXPECT_LT(glm::dot(clock.position() - chest.position(), player.transform().forward()), 0.0f) << "behind";
  EXPECT_LT(glm::distance(clock.position(), chest.position()), 0.35f);
  world.input->Press("Crouch");
  world.Step(2);
  world.input->Release("Crouch");
  world.StepSeconds(1.0);
  EXPECT_LT(glm::distance(clock.position(), chest.position()), 0.35f) << "it bends with the body";
}
