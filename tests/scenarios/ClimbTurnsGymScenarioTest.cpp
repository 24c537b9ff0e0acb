// The climbing turns gym played headless with real physics: round the outside corner of the box
// and into the inside corner of the L-shaped wall (the yaw turned by a quarter), the posture switch
// under the overhang and back, the wall run along the 4 m wall onto the ledge at its end, and the
// hands and feet that the climbing IK places on the ledge and the wall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "support/InputTestWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbIK.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/WallRun.h"
#include "game/events/Globals.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;
using namespace Varnhal::ThirdPersonSystem::ClimbingSystem;
using engine::AvatarIKGoal;

// Loads the climbing turns gym and drives its player only through the input axes and buttons, then
// reads the outcome from the abilities, the animator and the transform. Tests follow one pattern:
// put the character in place, hold the stick, tap a button, step the world until a state is
// reached, then check position, yaw and state names. The pointers to the system, the ledge climb,
// its IK and the wall run belong to the loaded scene, so they are valid only until the next load.
// Most tests get onto a ledge through RunAndJump.
class ClimbTurnsGymTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  ThirdPersonSystem* system = nullptr;
  ClimbingAbility* climbing = nullptr;
  ClimbIK* ik = nullptr;
  WallRun* wallRun = nullptr;

  // Called by gtest before each test, and called again by the tests that loop over cases. Every
  // call loads the scene anew and must fetch all four pointers again, because the old ones refer
  // to objects of the previous load.
  void SetUp() override {
    Globals::s_LevelOverviewDone = true;
    world.LoadScene("climb_turns_gym");
    system = world.scene().FindWithTag("Player")->GetComponent<ThirdPersonSystem>();
    climbing = system->GetComponent<ClimbingAbility>();
    ik = system->GetComponent<ClimbIK>();
    wallRun = system->GetComponent<WallRun>();
    world.Step();
  }
  std::string Active() const {
    ThirdPersonAbility* a = system->ActiveAbility();
    return a ? a->TypeName() : "none";
  }
  glm::vec3 Position() const { return system->transform().position(); }
  // Heading in degrees from -180 to 180, measured from +z towards +x: facing +z gives 0, +x gives
  // 90 and -x gives -90.
  float Yaw() const {
    const glm::vec3 f = system->transform().forward();
    return std::atan2(f.x, f.z) * engine::math::kRad2Deg;
  }
  std::string Ledge() const {
    engine::Transform* t = climbing->CurrentLedgeTransform();
    return t ? t->object().name() : "none";
  }
  bool StepUntil(const std::function<bool()>& done, double seconds) { return world.StepUntil(done, seconds); }
  void Stick(float x, float y) {
    world.input->SetAxis("Horizontal", x);
    world.input->SetAxis("Vertical", y);
  }
  // Holds the button for exactly one step. The release is not stepped here, so it reaches the game
  // with the caller's next step.
  void Tap(const std::string& button) {
    world.input->Press(button);
    world.Step();
    world.input->Release(button);
  }
  // Runs from `start` toward +z and jumps at the wall ahead; true once hanging and settled.
  bool RunAndJump(const glm::vec3& start) {
    system->transform().SetPosition(start);
    world.Step();
    Stick(0, 1);
    world.StepSeconds(0.3);
    // The stick stays forward through the take-off and 0.15 s of flight, so the jump carries on
    // towards the wall. It is let go before the grab, since a held stick would be a climbing
    // command on the ledge.
    Tap("Jump");
    world.StepSeconds(0.15);
    Stick(0, 0);
    if (!StepUntil([&] { return climbing->Active; }, 2.0)) return false;
    world.StepSeconds(1.2);  // placed, settled into the idle, past the corner checks' first second
    // Asked a second time because the character could have let go while settling, which also
    // counts as a failed jump.
    return climbing->Active;
  }
  glm::vec3 Goal(AvatarIKGoal g) const { return system->m_Animator->GetIKPosition(g); }
  float GoalWeight(AvatarIKGoal g) const { return system->m_Animator->GetIKPositionWeight(g); }
};

// Both cases turn to the left, from yaw 0 to -90. Going right round the box ends on its +x side
// (face at 9.5, character at 9.8), and going left into the L ends at the wall across the way (face
// at -12, character at -11.7).
TEST_F(ClimbTurnsGymTest, RoundTheOutsideAndIntoTheInsideCornerTheYawTurnsByAQuarter) {
  struct Case {
    const char* name;
    glm::vec3 start;
    float stick;
    const char* turnState;
    const char* ledge;
    float x;  // the new wall's face 0.3 m off
  } cases[] = {
      {"outside corner, to the right", {8.0f, 0, 1.0f}, 1, "Climb Right.Brace Corner Out", "Corner Box", 9.5f + 0.3f},
      {"inside corner, to the left", {-10.0f, 0, 1.0f}, -1, "Climb Left.Brace Corner In", "L Wall Side", -12.0f + 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh load for each case, so the second does not start from the first one's hang on the
    // corner.
    SetUp();
    ASSERT_TRUE(RunAndJump(c.start));
    ASSERT_NEAR(Yaw(), 0.0f, 1.0f) << "facing the front wall";
    std::set<std::string> played;
    Stick(c.stick, 0);
    // At most 360 steps, 6 s at 60 a second. The turn state must have been seen and both the
    // sequence and the side adjustment be over, as either one could still be moving the character.
    // The states are collected in a set because the turn may already have given way to another
    // state when the loop ends.
    for (int i = 0;
         i < 6 * 60 && !(played.count(c.turnState) && !system->IsSequencePlaying && !climbing->m_SideAdjustment); ++i) {
      world.Step();
      played.insert(climbing->m_CurrentStatePlaying);
    }
    EXPECT_TRUE(played.count(c.turnState));
    world.StepSeconds(0.3);
    Stick(0, 0);
    world.StepSeconds(0.5);
    EXPECT_EQ(Active(), "ClimbingAbility");
    EXPECT_EQ(Ledge(), c.ledge);
    EXPECT_NEAR(Yaw(), -90.0f, 2.0f) << "facing the new wall (-x)";
    EXPECT_NEAR(Position().x, c.x, 0.05f);
    EXPECT_NEAR(Position().y, 2.2f - 1.5f, 0.02f);
    EXPECT_FALSE(system->IsSequencePlaying);
    EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle");
  }
}

TEST_F(ClimbTurnsGymTest, UnderTheOverhangTheCharacterSwitchesToAFreeHangAndBackToBracing) {
  ASSERT_TRUE(RunAndJump({17.5f, 0, 1.0f}));
  ASSERT_TRUE(climbing->bWallOnFoot);
  std::set<std::string> played;
  // Records the playing state on every step before testing `done`, so the step that reaches the
  // goal is included. The stick is centred on a timeout too.
  const auto shimmy = [&](float stick, const std::function<bool()>& done) {
    Stick(stick, 0);
    const bool reached = StepUntil(
        [&] {
          played.insert(climbing->m_CurrentStatePlaying);
          return done();
        },
        10.0);
    Stick(0, 0);
    return reached;
  };
  ASSERT_TRUE(shimmy(1, [&] { return Position().x > 19.8f; }));
  EXPECT_TRUE(played.count("Climb.Braced to Hang"));
  EXPECT_TRUE(played.count("Climb Right.Shimmy")) << "the free-hang shimmy after the switch";
  world.StepSeconds(0.5);
  EXPECT_FALSE(climbing->bWallOnFoot);
  EXPECT_FALSE(system->IsSequencePlaying);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Hang Idle");
  EXPECT_FLOAT_EQ(GoalWeight(AvatarIKGoal::LeftFoot), 0.0f) << "no feet on the wall in a free hang";
  // Emptied so that the states found next can only come from the way back.
  played.clear();
  ASSERT_TRUE(shimmy(-1, [&] { return Position().x < 18.5f; }));
  EXPECT_TRUE(played.count("Climb.Hang to Braced"));
  world.StepSeconds(0.5);
  EXPECT_TRUE(climbing->bWallOnFoot);
  EXPECT_EQ(climbing->m_CurrentStatePlaying, "Climb.Braced Idle");
  EXPECT_EQ(Active(), "ClimbingAbility");
  EXPECT_NEAR(Position().y, 0.7f, 0.02f);
}

TEST_F(ClimbTurnsGymTest, AJumpBesideTheWallRunsAlongItAndGrabsTheLedgeAtItsEnd) {
  // Starts 0.65 m from the wall face at z = 5 and runs parallel to it. Facing +x, the +z side is
  // on the left, hence the Left direction and state below.
  system->transform().SetPosition({27, 0, 4.35f});
  world.Step();
  Stick(1, 0);
  world.StepSeconds(0.6);
  Tap("Jump");
  ASSERT_TRUE(StepUntil([&] { return wallRun->Active; }, 1.0));
  EXPECT_EQ(system->LastAbility->TypeName(), "JumpAbility");
  EXPECT_EQ(wallRun->CharWallDirection(), WallDirection::Left) << "the wall is on the left of a run along +x";
  EXPECT_EQ(wallRun->m_CurrentStatePlaying, "Wall Run Left");
  const float startX = Position().x, startY = Position().y;
  float highest = startY, fastest = 0;
  while (wallRun->Active) {
    const float x = Position().x;
    world.Step();
    // If the run ended within this step, the position already belongs to the next ability and must
    // not be measured as part of the run.
    if (!wallRun->Active) break;
    EXPECT_NEAR(Position().z, 5.0f - wallRun->m_CharOffsetOnWal, 0.02f) << "kept off the wall";
    highest = std::max(highest, Position().y);
    // Distance covered in one step times 60 steps a second: 0.1 m in a step is 6 m/s.
    fastest = std::max(fastest, (Position().x - x) * 60);
  }
  EXPECT_GT(Position().x - startX, 2.5f) << "along the wall";
  EXPECT_GT(highest, startY + 0.15f) << "running up it";
  EXPECT_GT(fastest, 5.0f);
  EXPECT_NEAR(Yaw(), 90.0f, 2.0f) << "facing along the wall";
  ASSERT_EQ(Active(), "ClimbingAbility") << "the ledge across the run's end takes it";
  EXPECT_EQ(system->LastAbility->TypeName(), "WallRun");
  EXPECT_EQ(climbing->startState, "Climb Left.Hop End") << "the hop end of the wall's side";
  world.StepSeconds(1.0);
  EXPECT_EQ(Ledge(), "Wall Run Ledge");
  EXPECT_NEAR(Position().x, 34.5f - 0.3f, 0.02f);
  EXPECT_NEAR(Position().y, 2.4f - 1.5f, 0.02f);
}

TEST_F(ClimbTurnsGymTest, HoppingSidewaysOffTheLedgesEndRunsAlongTheWallAheadOfTheHop) {
  ASSERT_TRUE(RunAndJump({41.5f, 0, 1.0f}));
  Stick(1, 0);  // shimmy to the right end, where the wall-run wall stands across the way
  ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Right.Look Side"; }, 6.0));
  world.StepSeconds(0.3);  // looking along the hop
  // Every change of ability, also one that lasts less than a step.
  std::vector<std::string> seen = {Active()};
  // The earlier callback is kept and still called, so whatever listens to ability changes goes on
  // working during the recording.
  const auto previous = system->OnAbilityChanged;
  system->OnAbilityChanged = [&](ThirdPersonAbility* a) {
    seen.push_back(a ? a->TypeName() : "none");
    if (previous) previous(a);
  };
  Tap("Jump");
  StepUntil([&] { return Active() == "WallRun" || (Active() == "none" && system->IsGrounded); }, 2.0);
  // Put back before the first assertion that could leave the test, because the lambda refers to
  // the local `seen` and `previous`.
  system->OnAbilityChanged = previous;
  Stick(0, 0);
  // An exact match, so a fall or a moment with no ability ("none") between the hop and the run
  // fails as well.
  const std::vector<std::string> expected = {"ClimbingAbility", "ClimbJump", "WallRun"};
  ASSERT_EQ(seen, expected);
  EXPECT_EQ(wallRun->CharWallDirection(), WallDirection::Left) << "opposite to the hop";
  EXPECT_EQ(wallRun->m_CurrentStatePlaying, "Wall Run Left");
  world.StepSeconds(0.3);
  ASSERT_EQ(Active(), "WallRun") << "not handed back to the ledge it hopped off";
  EXPECT_NEAR(Position().x, 42.5f - wallRun->m_CharOffsetOnWal, 0.15f) << "kept off the wall";
  // The wall at x = 42.5 is on the left, so the run heads towards -z, a yaw near 180. There the
  // sign flips between 179 and -179, which is why the absolute value is compared.
  EXPECT_GT(std::fabs(Yaw()), 120.0f) << "turning along the wall, away from the ledge";
}

TEST_F(ClimbTurnsGymTest, TheDoubleJumpIsThereDuringTheWallRun) {
  // The double jump depends on this preference. The key is deleted at the end so the setting does
  // not carry over to other tests.
  engine::Preferences::SetInt(Globals::DOUBLE_JUMP_ENABLED, 1);
  system->transform().SetPosition({27, 0, 4.35f});
  world.Step();
  Stick(1, 0);
  world.StepSeconds(0.6);
  Tap("Jump");
  ASSERT_TRUE(StepUntil([&] { return wallRun->Active; }, 1.0));
  world.StepSeconds(0.35);  // past the double jump's wait
  // Confirms the run outlasted the wait, so the second tap really comes from the wall and not from
  // a fall or a ledge.
  ASSERT_TRUE(wallRun->Active);
  Tap("Jump");
  world.Step();
  EXPECT_EQ(Active(), "DoubleJumpAbility");
  EXPECT_GT(system->m_Rigidbody->velocity().y, 5.0f);
  engine::Preferences::DeleteKey(Globals::DOUBLE_JUMP_ENABLED);
}

TEST_F(ClimbTurnsGymTest, HangingTheHandGoalsAreOnTheLedgeTopAndBracedTheFeetOnTheWall) {
  struct Case {
    const char* name;
    glm::vec3 start;
    bool braced;
  } cases[] = {{"braced at the box", {8.0f, 0, 1.0f}, true}, {"free hang under the overhang", {20.5f, 0, 1.0f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(RunAndJump(c.start));
    ASSERT_EQ(climbing->bWallOnFoot, c.braced);
    EXPECT_NEAR(ik->handWeight, 1.0f, 0.05f);
    for (AvatarIKGoal hand : {AvatarIKGoal::LeftHand, AvatarIKGoal::RightHand}) {
      EXPECT_NEAR(Goal(hand).y, 2.2f, 0.04f) << "on the top";
      EXPECT_NEAR(Goal(hand).z, 4.5f, 0.1f) << "at its edge";
      EXPECT_NEAR(GoalWeight(hand), 1.0f, 0.05f);
    }
    for (AvatarIKGoal foot : {AvatarIKGoal::LeftFoot, AvatarIKGoal::RightFoot}) {
      // The free hang needs a weight of zero for the feet. Their goal positions are checked only
      // when braced, where z must lie between 4.32 and 4.48, just in front of the wall face at
      // 4.5.
      EXPECT_FLOAT_EQ(GoalWeight(foot), c.braced ? 1.0f : 0.0f);
      if (c.braced) {
        EXPECT_NEAR(Goal(foot).z, 4.5f - 0.1f, 0.08f) << "against the wall";
      }
    }
  }
}

TEST_F(ClimbTurnsGymTest, LookingBackFreesTheRightHandAndLeavingFadesTheHandsOut) {
  ASSERT_TRUE(RunAndJump({8.0f, 0, 1.0f}));
  Stick(0, -1);
  ASSERT_TRUE(StepUntil([&] { return climbing->m_CurrentStatePlaying == "Climb Down.Look Back"; }, 1.0));
  world.StepSeconds(1.5);
  EXPECT_LT(GoalWeight(AvatarIKGoal::RightHand), 0.05f) << "the right hand turns with the look";
  EXPECT_NEAR(GoalWeight(AvatarIKGoal::LeftHand), 1.0f, 0.05f) << "the left stays on the ledge";
  Stick(0, 0);
  world.StepSeconds(1.0);
  EXPECT_GT(GoalWeight(AvatarIKGoal::RightHand), 0.9f) << "back on the ledge";
  Tap("Drop");
  ASSERT_TRUE(StepUntil([&] { return !climbing->Active; }, 2.0));
  // Taken after the ledge is released, so the loop compares the fade with itself from step to
  // step. Equal values pass, but any rise fails. The 15 steps are a quarter of a second.
  float last = ik->handWeight;
  for (int i = 0; i < 15; ++i) {
    world.Step();
    EXPECT_LE(ik->handWeight, last) << "fading";
    last = ik->handWeight;
  }
  EXPECT_LT(ik->handWeight, 0.4f) << "at 5 a second";
  world.StepSeconds(3.0);
  // Compared with zero itself rather than a tolerance, so a small weight left over from the fade
  // would fail.
  EXPECT_FLOAT_EQ(GoalWeight(AvatarIKGoal::LeftHand), 0.0f) << "no IK once faded";
}

}  // namespace
