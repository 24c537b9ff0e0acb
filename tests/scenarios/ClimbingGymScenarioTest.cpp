// The climbing gym played headless with real physics: the grab from a run and jump and the climb
// up onto the top, the low and the high ledge, a shimmy to the ledge's end, a side hop across the
// 2 m gap, the hop up to the ledge above, the free hang, the drop and the jump back, the climb jump
// over the pit, a rewind during a climb, F1's arcs, and the scripted climb run as the game binary.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/InputTestWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbJump.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/events/Globals.h"
#include "support/GameProcess.h"
#include "support/JsonReader.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;

// Drives the climbing gym with simulated axes and buttons or a recorded input script, and judges
// each move by the active ability, the animation state playing, the ledge held and the character's
// position. Load must come first in a test, because it fills the pointers the other helpers
// dereference; RunAndJump then brings the character to a hang, the starting point of many tests.
// Waits have an upper limit in play time, so a move that does not come fails the test instead of
// stalling it. The last test does without the fixture: it runs the game as a process twice and
// compares the traces.
class ClimbingGymTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  ClimbingAbility* climbing = nullptr;
  ClimbJump* climbJump = nullptr;

  // Looks the three pointers up again on each call, so a test may load the scene more than once,
  // as the ledge-height test does for each of its stations. The closing step gives the scene one
  // frame before the test acts.
  void Load(const std::string& script = "") {
    Globals::s_LevelOverviewDone = true;
    if (!script.empty())
      world.input->Play(engine::InputScript::Load(std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + script,
                                                  engine::Input::map()));
    world.LoadScene("climbing_gym");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    climbing = system->GetComponent<ClimbingAbility>();
    climbJump = system->GetComponent<ClimbJump>();
    world.Step();
  }
  // Gives "none" while no ability is active, so callers can compare names without a null check.
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  bool StepUntil(const std::function<bool()>& done, double seconds) { return world.StepUntil(done, seconds); }
  std::string Ledge() const {
    engine::Transform* t = climbing->CurrentLedgeTransform();
    return t ? t->object().name() : "none";
  }
  // Runs from `start` toward +z and jumps; true once hanging.
  bool RunAndJump(const glm::vec3& start) {
    system->transform().SetPosition(start);
    world.Step();
    world.input->SetAxis("Vertical", 1);
    world.StepSeconds(0.3);
    world.input->Press("Jump");
    // The button has to stay down across a step: pressed and released with no step in between, it
    // would not be down in any frame.
    world.Step();
    world.input->Release("Jump");
    world.StepSeconds(0.15);
    // Forward is let go before the catch, since a character that hangs with forward held climbs up
    // at once, and the callers want it still hanging.
    world.input->SetAxis("Vertical", 0);
    if (!StepUntil([&] { return climbing->Active; }, 2.0)) return false;
    world.StepSeconds(0.3);  // placed against the ledge
    // Asked a second time because the hang could be lost again while the character is being
    // placed.
    return climbing->Active;
  }
  // The release comes after the step, so it reaches the game only with the caller's next step.
  void Tap(const std::string& button) {
    world.input->Press(button);
    world.Step();
    world.input->Release(button);
  }
  glm::vec3 Bone(engine::HumanBone b) const { return system->m_Animator->GetBoneTransform(b)->position(); }
};

TEST_F(ClimbingGymTest, ARunAndJumpAtTheWallGrabsItBracedWithTheHandsOnTheLedgeAndForwardClimbsOntoTheTop) {
  Load("gym_grab_and_climb.json");
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 2.0));
  // LastAbility is the one that ran before the climb, which tells a catch out of a climb jump from
  // one out of a plain jump.
  EXPECT_EQ(system->LastAbility->TypeName(), "ClimbJump") << "the wall is beyond a plain jump";
  world.StepSeconds(0.6);  // placed and settled into the idle
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_TRUE(climbing->bWallOnFoot) << "braced";
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle");
  // The character's origin hangs 1.5 below the top and 0.3 in front of the edge: 2.2 - 1.5 = 0.7
  // in height and 4.0 - 0.3 = 3.7 in depth. Later tests write 0.7 and 3.7 directly.
  EXPECT_NEAR(Position().y, 2.2f - 1.5f, 0.01f);
  EXPECT_NEAR(Position().z, 4.0f - 0.3f, 0.01f);
  // The hands come from the animated pose, not from the placing of the body, so they get 6 to 8 cm
  // of tolerance where the body gets 1 cm.
  for (engine::HumanBone hand : {engine::HumanBone::LeftHand, engine::HumanBone::RightHand}) {
    const glm::vec3 p = Bone(hand);
    EXPECT_NEAR(p.y, 2.2f, 0.06f) << "the hands are on the top";
    EXPECT_NEAR(p.z, 4.0f, 0.08f) << "at the edge";
  }
  // The script holds forward from 1.8 s: up and onto the top, standing.
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0));
  EXPECT_NEAR(Position().y, 2.2f, 0.02f);
  // Height alone would also fit a body still in front of the wall; being past the edge at 4.0
  // shows that it stands on the top.
  EXPECT_GT(Position().z, 4.2f);
  EXPECT_TRUE(system->IsGrounded);
}

TEST_F(ClimbingGymTest, TheLowAndTheHighLedgeAreGrabbedAtTheHangOffsetAndClimbedOnto) {
  // The low one from a standing jump right in front of it, the high one from a run.
  struct Station {
    float x, top, startZ;
    bool running;
  } stations[] = {{-8.5f, 1.5f, 3.4f, false}, {-16.0f, 3.0f, 0.5f, true}};
  // Each station gets a freshly loaded scene, so the second does not start from the state the
  // first one left behind.
  for (const Station& s : stations) {
    // Adds the ledge's height to failure messages, as both stations run through the same
    // assertions.
    SCOPED_TRACE(s.top);
    Load();
    system->transform().SetPosition({s.x, 0, s.startZ});
    world.Step();
    if (s.running) {
      ASSERT_TRUE(RunAndJump({s.x, 0, s.startZ}));
    } else {
      world.StepSeconds(0.2);
      Tap("Jump");
      ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 1.5));
      // The same settling time that RunAndJump allows after its catch, so both ways in are
      // measured alike.
      world.StepSeconds(0.3);
    }
    EXPECT_EQ(Active(), "ClimbingAbility");
    // For the low ledge this is 1.5 - 1.5 = 0, the height of the ground itself, so the check on
    // the active ability is what proves the hang there. For the high one it is 3.0 - 1.5 = 1.5.
    EXPECT_NEAR(Position().y, s.top - 1.5f, 0.02f);
    world.input->SetAxis("Vertical", 1);
    ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0));
    world.input->SetAxis("Vertical", 0);
    EXPECT_NEAR(Position().y, s.top, 0.03f);
  }
}

TEST_F(ClimbingGymTest, AShimmyStopsShortOfTheLedgesEndAndLooksTowardTheGap) {
  Load();
  ASSERT_TRUE(RunAndJump({14.5f, 0, 0.5f}));
  ASSERT_EQ(Ledge(), "Long Ledge");
  world.StepSeconds(0.6);
  world.input->SetAxis("Horizontal", 1);
  world.StepSeconds(0.5);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Shimmy");
  Tap("Jump");  // half a second of the fast shimmy
  world.Step();
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Fast Shimmy");
  // Longer than the fast shimmy lasts, so with the axis still held the ordinary shimmy has to be
  // back.
  world.StepSeconds(0.6);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Braced Shimmy");
  float fastest = 0;
  for (int i = 0; i < 4 * 60; ++i) {
    const float x = Position().x;
    world.Step();
    // The gain in x over one frame times 60 frames a second is a speed: 0.005 m in a frame is 0.3
    // m/s. The peak is kept because the character stands still once it reaches the end, which
    // would drag an average down.
    fastest = std::max(fastest, (Position().x - x) * 60);
  }
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_GT(fastest, 0.3f) << "it moved along the ledge";
  // The ledge ends at x = 16. The stop is worked out from the ability's own side offset, so the
  // check follows when that setting is tuned.
  EXPECT_NEAR(Position().x, 16.0f - climbing->m_CharacterOffsetOnSide, 0.08f);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Right.Look Side");
  EXPECT_NEAR(Position().y, 0.7f, 0.02f);
}

TEST_F(ClimbingGymTest, ASideHopCrossesTheTwoMetreGapToTheNextLedge) {
  Load();
  ASSERT_TRUE(RunAndJump({24.5f, 0, 0.5f}));
  ASSERT_EQ(Ledge(), "Hop Ledge A");
  world.StepSeconds(0.6);
  world.input->SetAxis("Horizontal", 1);
  // Looking to the side means the end of the ledge is reached; a jump pressed earlier would only
  // speed up the shimmy.
  ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Right.Look Side"; }, 3.0));
  world.StepSeconds(0.3);  // looking toward the gap
  world.input->Press("Jump");
  world.Step();
  world.input->Release("Jump");
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 2.0));
  EXPECT_EQ(climbJump->JumpType(), ClimbJumpType::Right);
  EXPECT_GT(climbJump->JumpTimeToTarget(), 0.2f);
  // Released in flight, or the character would shimmy on along the next ledge as soon as it caught
  // it.
  world.input->SetAxis("Horizontal", 0);
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 2.0));
  EXPECT_EQ(Ledge(), "Hop Ledge B");
  // startState names the animation the climb was entered with, here the landing of a hop and not
  // the catch of a jump from the ground.
  EXPECT_EQ(climbing->startState, "Climb Right.Hop End");
  world.StepSeconds(1.0);
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_GT(Position().x, 27.0f);
  EXPECT_NEAR(Position().y, 0.7f, 0.02f);
}

TEST_F(ClimbingGymTest, AcrossTheThreeMetreGapTheHopFindsNoLedgeAndFallsShortAtItsOwnSpeed) {
  Load();
  ASSERT_TRUE(RunAndJump({29.0f, 0, 0.5f}));
  ASSERT_EQ(Ledge(), "Hop Ledge B");
  world.StepSeconds(0.6);
  world.input->SetAxis("Horizontal", 1);
  ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Right.Look Side"; }, 3.0));
  world.StepSeconds(0.3);
  Tap("Jump");
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 2.0));
  world.input->SetAxis("Horizontal", 0);
  // The launch speed that just reaches the hop's height is the root of 2 * 19.6 * height, and
  // rising and falling back to the same level takes 2 * v / 19.6. A height of 1 would give v =
  // 6.26 and a flight of 0.64 s.
  const float v = std::sqrt(2 * 19.6f * climbJump->HopRightParameters.m_MaxJumpHeight);
  // With no ledge to aim at, the sideways speed is the one set in the hop's parameters and not one
  // fitted to a target.
  EXPECT_NEAR(system->m_Rigidbody->velocity().x, climbJump->HopRightParameters.HorizontalSpeed, 0.3f);
  EXPECT_NEAR(climbJump->JumpTimeToTarget(), 2 * v / 19.6f, 1e-3f) << "the fixed launch's own flight";
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded; }, 2.0));
  EXPECT_FALSE(climbing->Active) << "down on the ground below the gap";
  EXPECT_LT(Position().y, 0.35f);
}

TEST_F(ClimbingGymTest, TheClimbJumpCarriesTheCharacterOverThePitToTheFarLedge) {
  Load();
  // A yaw of 90 degrees turns the character from +z to +x, toward the pit, so this run uses the
  // horizontal axis where the others use the vertical one.
  system->transform().SetPositionAndRotation({42.5f, 0, 0}, engine::math::AngleAxis(90, engine::math::kUp));
  world.Step();
  world.input->SetAxis("Horizontal", 1);
  world.StepSeconds(0.3);
  world.input->Press("Jump");
  world.Step();
  world.input->Release("Jump");
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 0.5));
  EXPECT_EQ(climbJump->JumpType(), ClimbJumpType::FromGroundToHang);
  EXPECT_EQ(climbJump->m_CurrentStatePlaying, "Air.Jump To Hang");
  // The air animation is stretched over the predicted flight (its first three quarters, so that
  // it ends after the catch).
  EXPECT_NEAR(system->m_Animator->GetFloat("Animation Multiplier"),
              climbJump->jumpHangClipDuration / climbJump->JumpTimeToTarget(), 1e-4f);
  world.input->SetAxis("Horizontal", 0);
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 2.0));
  EXPECT_EQ(Ledge(), "Far Ledge");
  world.StepSeconds(0.5);
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_NEAR(Position().y, 2.4f - 1.5f, 0.02f);
  // This ledge is approached along x, so the 0.3 in front of the edge now comes off x: 47.0 - 0.3
  // = 46.7. The height is 2.4 - 1.5 = 0.9.
  EXPECT_NEAR(Position().x, 47.0f - 0.3f, 0.02f);
}

TEST_F(ClimbingGymTest, ARewindDuringAClimbPlaysItBack) {
  // The preference and the usage count live outside the scene, so they are set before it loads and
  // do not depend on what ran earlier.
  engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
  Globals::gRewindUsage = 0;
  Load("gym_grab_and_climb.json");
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 2.0));
  // Halfway up the climb.
  ASSERT_TRUE(StepUntil([&] { return Position().y > 1.4f; }, 3.0));
  const float high = Position().y;
  world.input->KeyDown("T");
  // Holding the key for 0.6 / 1.5 = 0.4 s takes play back by 0.6 s.
  world.StepSeconds(0.6 / 1.5);  // the gym rewinds at one and a half times the speed of play
  EXPECT_TRUE(Globals::s_Rewinding);
  // The climb was caught just above 1.4, so this asks for less than about 0.9, close to the hang
  // at 0.7.
  EXPECT_LT(Position().y, high - 0.5f) << "back down to the hang";
  EXPECT_NEAR(Position().z, 3.7f, 0.05f);
  world.input->KeyUp("T");
  world.Step();
  EXPECT_FALSE(Globals::s_Rewinding);
  // It holds on where it was played back to, and forward (still held) climbs up again.
  world.Step();
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_NEAR(Position().y, 0.7f, 0.02f);
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0));
  EXPECT_NEAR(Position().y, 2.2f, 0.03f);
  EXPECT_TRUE(system->enabled());
}

TEST_F(ClimbingGymTest, UnderALedgeWithNoRoomOnTopJumpAndUpHopsToTheLedgeAboveAndClimbsOntoIt) {
  Load();
  ASSERT_TRUE(RunAndJump({-23.0f, 0, 0.5f}));
  ASSERT_EQ(Ledge(), "Stacked Lower Ledge");
  world.StepSeconds(0.5);
  // Forward stays held to the end of the test: first it must do nothing, then it turns the jump
  // into a hop up, and at last it climbs onto the upper ledge.
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(0.5);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle") << "the wall above leaves no room to climb up";
  Tap("Jump");
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 1.5));
  EXPECT_EQ(climbJump->JumpType(), ClimbJumpType::Up);
  ASSERT_TRUE(StepUntil([&] { return climbing->Active; }, 1.5));
  EXPECT_EQ(climbing->startState, "Climb Up.Hop Up End");
  world.StepSeconds(0.3);
  EXPECT_EQ(Ledge(), "Stacked Upper Ledge");
  // Measured soon after the catch, before the held forward axis lifts the body: 3.7 - 1.5 = 2.2.
  EXPECT_NEAR(Position().y, 3.7f - 1.5f, 0.02f);
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 4.0)) << "forward is still held: up onto the top";
  EXPECT_NEAR(Position().y, 3.7f, 0.03f);
}

TEST_F(ClimbingGymTest, UnderTheOverhangTheCharacterHangsFreeDropsToTheGroundAndClimbsUp) {
  Load();
  ASSERT_TRUE(RunAndJump({-31.0f, 0, 0.5f}));
  EXPECT_EQ(Ledge(), "Overhang");
  // Under the overhang the feet find no wall, which selects the free hang with its own start,
  // idle, drop and climb states.
  EXPECT_FALSE(climbing->bWallOnFoot);
  EXPECT_EQ(climbing->startState, "Climb.Begin Hang");
  world.StepSeconds(1.0);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Hang Idle");
  EXPECT_NEAR(Position().y, 2.2f - 1.5f, 0.02f);
  for (engine::HumanBone hand : {engine::HumanBone::LeftHand, engine::HumanBone::RightHand}) {
    EXPECT_NEAR(Bone(hand).y, 2.2f, 0.06f) << "hanging by the hands from the top";
    EXPECT_NEAR(Bone(hand).z, 4.0f, 0.06f);
  }
  Tap("Drop");
  world.StepSeconds(0.2);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Down.Hang Drop");
  // Both conditions are needed, since touching the ground and handing over to locomotion need not
  // fall in the same frame.
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded && Active() == "FreeLocomotion"; }, 3.0));
  world.StepSeconds(0.3);
  EXPECT_NEAR(Position().y, 0.0f, 0.02f);
  // The second half of the test depends on this, because it grabs the very same ledge again.
  EXPECT_FALSE(climbing->m_HasJumpFromLedge) << "landing lifts the bar on the ledge just left";

  // Hanging free, forward pulls the body up onto the top.
  ASSERT_TRUE(RunAndJump({-31.0f, 0, 0.5f}));
  world.StepSeconds(0.5);
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(0.2);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Up.Hang Climb Up");
  ASSERT_TRUE(StepUntil([&] { return Active() == "FreeLocomotion"; }, 3.0));
  world.input->SetAxis("Vertical", 0);
  EXPECT_NEAR(Position().y, 2.2f, 0.03f);
}

TEST_F(ClimbingGymTest, LookingBackAndJumpingLeapsAwayFromTheWallFacingTheOtherWay) {
  Load();
  ASSERT_TRUE(RunAndJump({0.0f, 0, 0.5f}));
  world.StepSeconds(0.5);
  world.input->SetAxis("Vertical", -1);
  world.StepSeconds(0.5);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb Down.Look Back");
  Tap("Jump");
  world.input->SetAxis("Vertical", 0);
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 1.5));
  EXPECT_EQ(climbJump->JumpType(), ClimbJumpType::Back);
  EXPECT_LT(system->m_Rigidbody->velocity().z, -3.0f) << "away from the wall";
  ASSERT_TRUE(StepUntil([&] { return system->IsGrounded; }, 2.0));
  // The hang was at z = 3.7, so the leap carried the character at least 1.2 m from there.
  EXPECT_LT(Position().z, 2.5f);
  // A forward z below -0.8 means facing within about 37 degrees of straight away from the wall.
  EXPECT_LT(system->transform().forward().z, -0.8f) << "it turned to face where it leaps";
}

TEST_F(ClimbingGymTest, F1ShowsThePredictedArcAndHidesItAgain) {
  Load();
  world.input->KeyDown("F1");
  world.Step();
  world.input->KeyUp("F1");
  EXPECT_TRUE(engine::DebugLines::enabled());
  EXPECT_TRUE(climbing->drawGizmos);
  world.input->SetAxis("Vertical", 1);
  world.StepSeconds(0.3);
  world.input->Press("Jump");
  world.Step();
  world.input->Release("Jump");
  ASSERT_TRUE(StepUntil([&] { return climbJump->Active; }, 0.3));
  // The arc stays up for a while: segments from the grab point to the ledge's edge.
  size_t arc = 0;
  // Counts only lines that stay for more than another second, which leaves out those that expire
  // sooner and so are not part of the lasting arc.
  for (const engine::DebugLines::Line& l : engine::DebugLines::Lines())
    if (l.until > engine::Time::time() + 1.0) ++arc;
  EXPECT_GE(arc, static_cast<size_t>(climbJump->m_Resolution));
  // The second press also leaves the debug lines off again; their switch is global and not part of
  // the scene.
  world.input->KeyDown("F1");
  world.Step();
  world.input->KeyUp("F1");
  EXPECT_FALSE(engine::DebugLines::enabled());
  EXPECT_FALSE(climbing->drawGizmos);
}

TEST(ClimbingGymRun, TheScriptedClimbRunsTheSameEveryTimeAndTheTraceShowsGrabAndClimb) {
  using testing_support::JsonValue;
  std::string traces[2];
  for (std::string& text : traces) {
    // A new directory for each run keeps data saved by the first from reaching the second, which
    // would spoil the comparison.
    testing_support::TempDir dir;
    const testing_support::GameRun run = testing_support::RunGame(
        dir, {"--headless", "--data-dir", dir.file("data"), "--trace", dir.file("t.jsonl"), "--scene", "climbing_gym",
              "--skip-overview", "--seconds", "3.8", "--input-script",
              std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/gym_grab_and_climb.json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Read while the directory object is still alive, as it goes out of scope at the end of this
    // pass.
    text = testing_support::ReadText(dir.file("t.jsonl"));
  }
  EXPECT_EQ(traces[0], traces[1]);
  std::vector<std::string> abilities;
  JsonValue last;
  std::istringstream in(traces[0]);
  for (std::string line; std::getline(in, line);) {
    const JsonValue r = JsonValue::Parse(line, "the trace");
    if (!r.contains("player")) continue;
    const JsonValue& ability = r["player"]["ability"];
    const std::string a = ability.isNull() ? "none" : ability.str();
    // Runs of the same ability collapse into one entry, so the list holds the changes only: two
    // frames of ClimbJump after three of FreeLocomotion give two entries.
    if (abilities.empty() || abilities.back() != a) abilities.push_back(a);
    last = r["player"];
  }
  // The "none" is the stretch between the end of the climb and the return of locomotion in which
  // no ability is active.
  const std::vector<std::string> expected = {"FreeLocomotion", "ClimbJump", "ClimbingAbility", "none",
                                             "FreeLocomotion"};
  EXPECT_EQ(abilities, expected);
  EXPECT_NEAR(static_cast<float>(last["pos"][1].num()), 2.2f, 0.03f) << "standing on the top";
}

}  // namespace
