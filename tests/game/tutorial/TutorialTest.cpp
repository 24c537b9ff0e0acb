// The tutorial on its own course: stations and their message box, the catch volume, the end and
// the skip, the hint zone and the pulsing markers.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/platform/Preferences.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigator.h"
#include "engine/ui/PointerInput.h"
#include "game/character/input/InputManager.h"
#include "game/character/input/MobileInputController.h"
#include "game/events/Globals.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/flow/GameController.h"
#include "game/gameplay/DamageSys.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/tutorial/SeqTutor.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialMarkHighlighter.h"
#include "game/tutorial/TutorialMessageBox.h"
#include "game/tutorial/TutorialTrigger.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "support/GameProcess.h"
#include "support/InputTestWorld.h"
#include "support/TestWorld.h"

namespace {

using Varnhal::ThirdPersonSystem::InputManager;

// Google Test builds a fresh fixture for each TEST_F, so each test starts with its own world and
// its own load of the tutorial. The cached pointers lead into that loaded scene, so a test that
// switches scene has to run SetUp again before it uses them.
class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadScene("tutorial_level");
    world.Step(3);  // the first physics steps: the player stands in the first station
    box = world.scene().FindObjectOfType<TutorialMessageBox>(true);
    manager = world.scene().FindObjectOfType<TutorialManager>();
    player = world.scene().FindWithTag("Player");
    input = player->GetComponent<InputManager>();
    // A fatal failure here keeps Google Test from running the test body, so the tests use these
    // four pointers without checking them again.
    ASSERT_TRUE(box && manager && player && input);
  }
  // Both lookups are dereferenced unchecked, so the id must name a station of the course: "move"
  // finds the object "Station move".
  SeqTutor& Station(const std::string& id) { return *world.scene().Find("Station " + id)->GetComponent<SeqTutor>(); }
  // The velocity is zeroed so that a fall or run from the old place does not carry on at the new
  // one. The triggers react only in later steps, so callers step the world before they check
  // anything.
  void PutPlayer(glm::vec3 p) {
    player->transform().SetPosition(p);
    player->GetComponent<engine::Rigidbody>()->SetVelocity(glm::vec3(0));
  }
  std::string Header() const { return box->m_HeaderTextComp->text; }
  bool OkShown() const { return box->m_CloseBtn->activeSelf(); }

  testing_support::TestWorld world;
  TutorialMessageBox* box = nullptr;
  TutorialManager* manager = nullptr;
  engine::SceneObject* player = nullptr;
  InputManager* input = nullptr;
};

TEST_F(TutorialTest, AStationFreezesInputShowsItsMessagesInTurnAndOkGivesInputBack) {
  // The first station, under the start: 0.8 s to open, then 2.5 s of welcome, then the OK message.
  EXPECT_TRUE(Globals::s_IsTutorialActive);
  SeqTutor& first = Station("move");
  EXPECT_TRUE(first.playing());
  EXPECT_EQ(world.scene().Find("Marker move"), nullptr) << "its marker goes when the player arrives";
  // The checks sit on both sides of the 0.8 s opening delay: 0.6 s is still closed, 0.6 + 0.3 =
  // 0.9 s is open. Input stays free until the box really opens.
  world.StepSeconds(0.6);
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(input->m_InputAllowed);
  world.StepSeconds(0.3);
  ASSERT_TRUE(box->isOpen());
  EXPECT_FALSE(input->m_InputAllowed);
  EXPECT_EQ(Header(), "Welcome to Retrograde");
  EXPECT_FALSE(OkShown());
  ASSERT_NE(box->m_CurrentImageRef, nullptr);
  EXPECT_EQ(box->m_CurrentImageRef->name(), "move");
  // The welcome should last until 0.8 + 2.5 = 3.3 s. This step ends at 3.1 s, still on the
  // welcome, and the next at 3.5 s, on the message with OK.
  world.StepSeconds(2.2);
  EXPECT_EQ(Header(), "Welcome to Retrograde");
  world.StepSeconds(0.4);
  EXPECT_EQ(Header(), "Move");
  EXPECT_TRUE(OkShown());
  EXPECT_FALSE(first.cleared);
  // The station is cleared between about 3.5 and 4.1 s by its own timing. It does not depend on
  // OK, which has not been pressed yet.
  world.StepSeconds(0.6);
  EXPECT_TRUE(first.cleared);
  EXPECT_TRUE(box->isOpen()) << "the box waits for OK";

  // OK by keyboard or gamepad: the box's only button, pressed at once.
  engine::UiNavigator& nav = *world.scene().FindObjectOfType<engine::UiNavigator>();
  nav.Submit();
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(input->m_InputAllowed);
  EXPECT_FALSE(box->m_CurrentImageRef->activeSelf());
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "tutorial_level") << "not an exit message";

  // A cleared station ignores the player; one reached again while it plays starts nothing new.
  PutPlayer({0, 0, 20});
  world.StepSeconds(0.2);
  PutPlayer({0, 0, 0.6f});
  world.StepSeconds(0.5);
  EXPECT_FALSE(box->isOpen());
  SeqTutor& look = Station("look");
  PutPlayer({0, 0, 8});
  world.StepSeconds(0.1);
  ASSERT_TRUE(look.playing());
  // Stepping out of the station and back in gives it a second arrival while its first sequence is
  // still playing.
  PutPlayer({0, 0, 6});
  world.StepSeconds(0.1);
  PutPlayer({0, 0, 8});
  world.StepSeconds(0.1);
  // The first arrival is now 0.1 + 0.1 + 0.1 + 0.4 = 0.7 s old and the return only 0.5 s. A second
  // sequence would lag 0.2 s behind, so it would show itself by opening the box after the OK
  // below.
  world.StepSeconds(0.4);
  ASSERT_TRUE(box->isOpen());
  box->OnOK();
  world.StepSeconds(0.6);
  EXPECT_FALSE(box->isOpen()) << "a second sequence would have opened the box again";
}

TEST_F(TutorialTest, AFallPutsThePlayerBackAboveTheLastStationAtRest) {
  // By 4.5 s the first station has shown both messages and is cleared, so OK leaves the player
  // free with no sequence running. Other tests begin the same way.
  world.StepSeconds(4.5);
  box->OnOK();
  EXPECT_EQ(manager->lastPosition, Station("move").transform().position());
  // Off the side of the course, into the catch volume.
  PutPlayer({12, 0, 20});
  // Stays negative until the first step in which the manager reports a respawn, which also ends
  // the loop. After 300 steps without one the test fails instead of running on.
  double fell = -1;
  for (int i = 0; i < 300 && fell < 0; ++i) {
    world.Step();
    if (manager->respawning()) fell = i;
  }
  ASSERT_GE(fell, 0) << "the catch volume never caught the fall";
  // The move back comes about 0.7 s after the catch: at 0.65 s the player is still below, at 0.75
  // s already back above the station.
  world.StepSeconds(0.65);
  EXPECT_LT(player->transform().position().y, -4.0f) << "still where it fell for 0.7 s";
  world.StepSeconds(0.1);
  const glm::vec3 at = player->transform().position();
  // The player is set down 4 units above the station. Height gets a wider tolerance than x and z,
  // because gravity may already have pulled for a few steps.
  const glm::vec3 expected = manager->lastPosition + glm::vec3(0, 4, 0);
  EXPECT_NEAR(at.x, expected.x, 0.05);
  EXPECT_NEAR(at.z, expected.z, 0.05);
  EXPECT_NEAR(at.y, expected.y, 0.3);
  EXPECT_GT(player->GetComponent<engine::Rigidbody>()->velocity().y, -3.0f) << "the fall's speed is gone";
  EXPECT_TRUE(world.scene().FindWithTag("MainCamera")->GetComponent<engine::Component>()->enabled());

  // A station that does not move the respawn point leaves it where it was.
  SeqTutor& look = Station("look");
  look.m_OverrideLastPosition = false;
  const glm::vec3 before = manager->lastPosition;
  PutPlayer({0, 0, 8});
  world.StepSeconds(0.1);
  EXPECT_EQ(manager->lastPosition, before);
}

TEST_F(TutorialTest, TheExitMessageAndTheSkipButtonEndTheTutorialForGood) {
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip" : "exit");
    // Google Test has already run SetUp once, but the first pass ends in another scene. Running it
    // again reloads the tutorial and renews the pointers for the second pass.
    SetUp();
    // Wiped in each pass, so the SKIP_TUTORIAL entry saved by the exit pass cannot satisfy the
    // check in the skip pass.
    engine::Preferences::DeleteAll();
    if (skip) {
      world.scene().Find("SkipButton")->GetComponent<engine::Button>()->Press();
    } else {
      world.StepSeconds(4.5);
      box->OnOK();
      // The station here, near the end of the course, shows the message whose OK ends the
      // tutorial.
      PutPlayer({0, 0, 60.5f});
      world.StepSeconds(0.8);
      ASSERT_TRUE(box->isOpen());
      EXPECT_TRUE(box->exitTutorial);
      world.StepSeconds(0.3);
      // Pressed through the button itself, not by calling OnOK, so its connection to the box is
      // tested too.
      world.scene().Find("OKButton")->GetComponent<engine::Button>()->Press();
    }
    EXPECT_FALSE(Globals::s_IsTutorialActive);
    EXPECT_EQ(Globals::nextSceneName, "LevelSelection");
    // Reading the file from disk shows that the choice was saved, not just held in memory.
    EXPECT_NE(testing_support::ReadText(engine::Preferences::FilePath()).find("\"SKIP_TUTORIAL\": 1"),
              std::string::npos);
    // The next scene's name is set at once, but the scene itself changes only during the following
    // steps.
    world.Step(3);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "LevelSelection");
  }
}

// The tutorial never kills: an empty clock gives more time, without a game over or a ragdoll.
TEST_F(TutorialTest, AnEmptyClockGivesMoreTimeInsteadOfEndingTheTutorial) {
  world.StepSeconds(4.5);
  box->OnOK();
  auto* clock = world.scene().FindObjectOfType<CountdownTimer>();
  auto* controller = world.scene().FindObjectOfType<GameController>();
  std::vector<EGameState> states;
  // Subscribed before the clock runs out, so a game over that was undone at once would still be
  // recorded. Checking only the final state would miss it.
  Varnhal::ThirdPersonSystem::GlobalEvents::AddEvent(
      Varnhal::ThirdPersonSystem::EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
      [&](engine::SceneObject*, const Varnhal::ThirdPersonSystem::EventParam& p) {
        states.push_back(p.Get<EGameState>(EGameState::INITIALIZING));
      });
  // The clock empties after 0.05 s and then runs for about 0.45 s of the half second. Refilled to
  // 60 it would read about 59.55, hence the bounds of 59 and 60.
  clock->m_RemainingTime = 0.05f;
  world.StepSeconds(0.5);
  EXPECT_TRUE(states.empty()) << "no game over, not even for a frame";
  EXPECT_EQ(controller->m_CurrentGameState, EGameState::RUNNING);
  EXPECT_GT(clock->m_RemainingTime, 59.0f);
  EXPECT_LT(clock->m_RemainingTime, 60.0f) << "and it runs on";
  EXPECT_TRUE(input->m_InputAllowed);
  EXPECT_FALSE(player->GetComponent<DamageSys>()->dead());
  EXPECT_TRUE(player->GetComponent<Varnhal::ThirdPersonSystem::ThirdPersonSystem>()->enabled());
}

// Time a message holds the player still is not taken from the clock; it runs again after OK.
TEST_F(TutorialTest, TheClockHoldsWhileAMessageHoldsThePlayerStill) {
  auto* clock = world.scene().FindObjectOfType<CountdownTimer>();
  world.StepSeconds(1.0);
  ASSERT_TRUE(box->isOpen());
  const float held = clock->m_RemainingTime;
  world.StepSeconds(3.0);
  // Exact equality is meant: a held clock is not changed at all, not merely slowed.
  EXPECT_EQ(clock->m_RemainingTime, held);
  box->OnOK();
  world.StepSeconds(1.0);
  EXPECT_NEAR(clock->m_RemainingTime, held - 1.0f, 0.05f);
  manager->OpenSkipDialog();  // the question before skipping holds it too
  world.StepSeconds(1.0);
  // The same value as before the dialog: had the clock run on, it would now be near held - 2.
  EXPECT_NEAR(clock->m_RemainingTime, held - 1.0f, 0.05f);
}

TEST_F(TutorialTest, LeavingTheTutorialAnyOtherWayStillClearsItsFlag) {
  ASSERT_TRUE(Globals::s_IsTutorialActive);
  // Loaded directly, without OK or skip. The flag is global and outlives the scene, so if it were
  // left set the next level would still count as a tutorial.
  world.LoadScene("level_1");
  world.Step();
  EXPECT_FALSE(Globals::s_IsTutorialActive);
}

TEST_F(TutorialTest, BackAsksBeforeSkippingAndKeepsInputFrozenUnderAnOpenMessage) {
  engine::UiNavigator& nav = *world.scene().FindObjectOfType<engine::UiNavigator>();
  world.StepSeconds(1.0);
  ASSERT_TRUE(box->isOpen());
  // Makes sure there is no OK to press, so the Cancel below meets a message that cannot be closed
  // yet.
  box->m_CloseBtn->SetActive(false);
  nav.Cancel();  // inside the message box: nothing
  EXPECT_FALSE(manager->m_SkipDialog->activeSelf());
  world.StepSeconds(3);
  box->OnOK();
  ASSERT_TRUE(input->m_InputAllowed);
  nav.Cancel();
  EXPECT_TRUE(manager->m_SkipDialog->activeSelf());
  EXPECT_FALSE(input->m_InputAllowed);
  nav.Cancel();  // back again: keep playing
  EXPECT_FALSE(manager->m_SkipDialog->activeSelf());
  EXPECT_TRUE(input->m_InputAllowed);
  EXPECT_TRUE(Globals::s_IsTutorialActive);
}

TEST_F(TutorialTest, TheHintShowsWhileThePlayerStandsInItsZone) {
  world.StepSeconds(4.5);
  box->OnOK();
  engine::SceneObject* hint = world.scene().FindObjectOfType<TutorialTrigger>()->tutorialReference.get();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->activeSelf());
  PutPlayer({2.5f, 0, 28});
  world.StepSeconds(0.5);
  EXPECT_TRUE(hint->activeSelf());
  // Moved away without walking out (as a respawn does): gone within a step or two.
  PutPlayer({2.5f, 0, 20});
  // No step sees the player cross the zone's edge, so the hint must also notice that the player is
  // simply no longer inside.
  world.StepSeconds(0.1);
  EXPECT_FALSE(hint->activeSelf());
}

// On the touch controls a message that speaks of the joystick leaves it in sight: the controls
// stay on the screen, greyed and out of reach, and the box moves to the top, clear of them.
TEST(TutorialTouchTest, AMessageLeavesTheTouchControlsInSightAndClearOfTheBox) {
  // A static switch, not part of the world: it is set before the level loads and put back at the
  // end, so later tests run without touch controls.
  Varnhal::ThirdPersonSystem::MobileInputController::SetTouchControlsEnabled(true);
  testing_support::TestWorld world;
  world.LoadScene("tutorial_level");
  world.StepSeconds(1.0);
  auto* box = world.scene().FindObjectOfType<TutorialMessageBox>(true);
  auto* touch = world.scene().FindObjectOfType<Varnhal::ThirdPersonSystem::MobileInputController>();
  ASSERT_TRUE(box && touch);
  ASSERT_TRUE(box->isOpen());
  EXPECT_TRUE(touch->held());
  EXPECT_TRUE(world.scene().Find("Joystick") && world.scene().Find("Jump")) << "in sight";
  EXPECT_FALSE(world.scene().FindWithTag("Player")->GetComponent<InputManager>()->m_InputAllowed);
  const auto boxRect = engine::PointerInput::FindElement(world.scene(), "Message Box");
  const auto stick = engine::PointerInput::FindElement(world.scene(), "Joystick");
  ASSERT_TRUE(boxRect && stick);
  // Compares the box's bottom edge with the stick's top edge, so the two cannot overlap wherever
  // they lie from side to side.
  EXPECT_GT(boxRect->min.y, stick->max.y) << "above the stick (y up)";
  box->OnOK();
  EXPECT_FALSE(touch->held());
  EXPECT_TRUE(touch->shown());
  Varnhal::ThirdPersonSystem::MobileInputController::SetTouchControlsEnabled(false);
}

TEST(TutorialLedgeTest, TheLedgeStationsWallIsGrabbedAndClimbedOntoTheUpperFloor) {
  testing_support::InputTestWorld world;
  // Forward is pushed from 0.5 s and no later entry returns it to 0, so the player keeps pressing
  // toward the wall during the jump and walks on once up. Jump is held from 1.3 to 1.5 s.
  world.input->Play(engine::InputScript::Parse(
      R"([{"time": 0.5, "axis": "Vertical", "value": 1.0}, {"time": 1.3, "press": "Jump"}, {"time": 1.5, "release": "Jump"}])",
      "ledge.json", engine::Input::map()));
  world.LoadScene("tutorial_level");
  world.Step(3);
  engine::SceneObject* player = world.scene().FindWithTag("Player");
  auto* box = world.scene().FindObjectOfType<TutorialMessageBox>(true);
  player->transform().SetPosition({1.9f, 0, 26.5f});  // before the wall, under its ledge
  auto* system = player->GetComponent<Varnhal::ThirdPersonSystem::ThirdPersonSystem>();
  bool hung = false;
  for (int i = 0; i < 60 * 5; ++i) {
    world.Step();
    // An open message freezes input and would stop the scripted run, so each one is closed as soon
    // as it is seen.
    if (box->isOpen()) box->OnOK();
    // Remembered across steps, because the climb is over by the time the loop ends. There may be
    // no active ability, hence the null check.
    if (auto* a = system->ActiveAbility(); a && a->TypeName() == "ClimbingAbility") hung = true;
  }
  EXPECT_TRUE(hung) << "the jump at the wall grabs the ledge";
  EXPECT_NEAR(player->transform().position().y, 2.4f, 0.05f) << "and climbs onto the upper floor";
  EXPECT_GT(player->transform().position().z, 31.0f);
}

// The sample point is time * 0.5, wrapped at the number of keys (3), not at the last key's
// position (2). Time 2 gives x = 1, where the curve's 1.0 is cut to 0.5; time 4 gives x = 2 and
// 0.2; time 6 gives x = 3, which wraps to 0.
TEST(TutorialMarkHighlighterTest, TheMarkersPulseAlongTheCurveWithinTheClamp) {
  TutorialMarkHighlighter h;
  h.m_Curve = engine::AnimationCurve({{0, 0.0f}, {1, 1.0f}, {2, 0.2f}});
  h.m_SampleScale = 0.5f;
  h.m_AlphaClamp = 0.5f;
  struct Case {
    float time, alpha;
  } cases[] = {{0, 0}, {1, 0.5f}, {2, 0.5f}, {4, 0.2f}, {6, 0} /* x wraps at three keys */};
  for (const Case& c : cases) EXPECT_NEAR(h.AlphaAt(c.time), c.alpha, 1e-4) << c.time;
}

}  // namespace

namespace {

// The message waiting for OK has one button: a single Return (or the gamepad's A) presses it.
TEST(TutorialMessageKeysTest, OneReturnOnAMessageWithOnlyItsOkPressesIt) {
  testing_support::InputTestWorld world;
  world.LoadScene("tutorial_level");
  auto* box = world.scene().FindObjectOfType<TutorialMessageBox>(true);
  ASSERT_NE(box, nullptr);
  // Both conditions are needed: the box opens at about 0.8 s with a welcome that has no button,
  // and OK appears only near 3.3 s. The 6 s limit leaves room for that.
  ASSERT_TRUE(world.StepUntil([&] { return box->isOpen() && box->m_CloseBtn->activeSelf(); }, 6.0));
  auto* input = world.scene().FindWithTag("Player")->GetComponent<InputManager>();
  EXPECT_FALSE(input->m_InputAllowed);
  // Goes through the simulated keyboard, where the fixture's tests call the navigator directly. A
  // step follows the press and another the release, so the game sees both.
  world.input->KeyDown("Return");
  world.Step();
  world.input->KeyUp("Return");
  world.Step();
  EXPECT_FALSE(box->isOpen());
  EXPECT_TRUE(input->m_InputAllowed) << "the player moves again";
}

}  // namespace
