// The ability protocol: arbitration by the character system, the input latch between frames and
// physics steps, blocking, ending with the animation, and the enter and exit hooks. Probe
// abilities on a bare character (no figure, no other abilities) stand for real ones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/input/InputManager.h"
#include "support/TestWorld.h"

namespace character_test {

using namespace Varnhal::ThirdPersonSystem;

// An ability whose wishes the test sets; it notes what it is asked and when it enters and exits.
class CharacterProbeAbility : public ThirdPersonAbility {
 public:
  // The three wishes are returned as they stand until the test changes them, so one left true is
  // answered the same way in every later step.
  bool wantEnter = false, forceEnter = false, wantExit = false;
  int tryEnterCalls = 0, tryExitCalls = 0, enters = 0, exits = 0;
  // Read before the base exit hook runs, and tells the two ways of exiting apart: null when the
  // system has already let go of the ability, the ability itself when it has not.
  ThirdPersonAbility* activeSeenOnExit = nullptr;
  // Borrowed from the fixture and shared by its probes, so entries of different probes land in one
  // order. Null means nothing is noted.
  std::vector<std::string>* log = nullptr;

  // Counts the question before answering it, so a test can tell a probe that was refused from one
  // that was never asked.
  bool TryEnterAbility() override {
    ++tryEnterCalls;
    return wantEnter;
  }
  bool ForceEnterAbility() override { return forceEnter; }
  bool TryExitAbility() override {
    ++tryExitCalls;
    return wantExit;
  }
  void OnEnterAbility() override {
    ThirdPersonAbility::OnEnterAbility();
    ++enters;
    // The probes sit on one object, so the object's name alone would not tell them apart; the
    // enter state does, as in "P:Air.Jump enter".
    if (log) log->push_back(object().name() + ":" + m_EnterState + " enter");
  }
  void OnExitAbility() override {
    activeSeenOnExit = m_System->ActiveAbility();
    ThirdPersonAbility::OnExitAbility();
    ++exits;
    if (log) log->push_back(object().name() + ":" + m_EnterState + " exit");
  }
};
// Lets the scene text create the probe by its type name, which is why the class stands outside the
// unnamed namespace below.
ENGINE_REGISTER_COMPONENT(character_test::CharacterProbeAbility);

namespace {

// A test calls Load, sets the probes' wishes, steps the world and then reads the counters, the log
// or the system's active ability. Load may be called again within a test: it points every member
// at the new scene's objects, but the log keeps its lines until a test clears it.
class ThirdPersonAbilityTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  ThirdPersonSystem* system = nullptr;
  InputManager* input = nullptr;
  engine::Animator* animator = nullptr;
  CharacterProbeAbility *a = nullptr, *b = nullptr, *c = nullptr;
  std::vector<std::string> log;

  ThirdPersonAbilityTest() { world.frameDt = 0.02; }  // one physics step a frame

  // Three probes A, B, C entered by `enterType` on the jump button (or a button with no record).
  void Load(const std::string& enterType = "Noone", const std::string& button = "Jump") {
    // Left open inside the value of m_EnterState: each use below appends a state name and the
    // closing quote and brace, so the three probes differ only in that state.
    const std::string probe = R"({"type": "CharacterProbeAbility", "m_UseInputStateToEnter": ")" + enterType +
                              R"(", "InputButton": ")" + button + R"(", "m_EnterState": ")";
    world.LoadText(R"({"objects": [
      {"name": "Events", "components": [{"type": "GlobalEvents"}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Floor", "layer": 14, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
      {"name": "P", "tag": "Player", "layer": 15, "components": [
        {"type": "Rigidbody", "mass": 70, "constraints": 112},
        {"type": "CapsuleCollider", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0], "material": {"name": "Frictionless"}},
        {"type": "Animator", "graph": "character", "updateMode": "AnimatePhysics"},
        {"type": "AnimatorManager"}, {"type": "InputManager"}, {"type": "ThirdPersonSystem"},
        )" + probe +
                   R"(Air.Falling"}, )" + probe + R"(Air.Jump"}, )" + probe + R"(Grounded"}]}]})");
    engine::SceneObject* p = world.scene().Find("P");
    system = p->GetComponent<ThirdPersonSystem>();
    input = p->GetComponent<InputManager>();
    animator = p->GetComponent<engine::Animator>();
    auto probes = p->GetComponents<CharacterProbeAbility>();
    // Relies on the probes coming back in the order the scene lists them: Air.Falling, Air.Jump,
    // Grounded.
    a = probes[0], b = probes[1], c = probes[2];
    for (auto* x : probes) x->log = &log;
    world.Step();
    // The test writes the jump button's record itself, frame by frame.
    input->manualUpdate = true;
  }
  int64_t steps() const { return engine::Time::physicsStepCount(); }
  // Frames of 5 ms: a physics step every fourth frame. Returns right after a frame with a step.
  void StepToPhysics() {
    // At least one frame always runs, since the count is taken first. Stopping right after a step
    // leaves three quiet frames of 5 ms before the next step at 20 ms.
    const int64_t n = steps();
    while (steps() == n) world.Step();
  }
  // One frame that runs no physics step, with the button as given.
  void QuietFrame(bool wasPressed, bool wasReleased, bool pressing) {
    // Written before the frame runs, so that this frame is the one that sees it.
    input->jumpButton.SetButtonState(wasPressed, wasReleased, pressing);
    const int64_t n = steps();
    world.Step();
    ASSERT_EQ(steps(), n) << "the frame ran a physics step";
  }
};

TEST_F(ThirdPersonAbilityTest, AnAskWinsWhenNothingIsActiveOrTheActiveAbilityIsInTheAskersIgnoreList) {
  Load();
  a->wantEnter = true;
  world.Step();
  EXPECT_EQ(system->ActiveAbility(), a);
  EXPECT_TRUE(a->Active);

  b->wantEnter = true;
  // Each frame here is one physics step, so three refused frames must add exactly three questions.
  const int asked = b->tryEnterCalls;
  world.Step(3);
  EXPECT_EQ(system->ActiveAbility(), a) << "refused: A is not in B's ignore list";
  EXPECT_EQ(b->tryEnterCalls, asked + 3) << "a refused ability asks again every step";

  b->IgnoreAbilities = {a};
  // Drops A's own entry from the first step, leaving just the handover to compare.
  log.clear();
  world.Step();
  EXPECT_EQ(system->ActiveAbility(), b);
  EXPECT_EQ(system->LastAbility.get(), a);
  EXPECT_FALSE(a->Active);
  EXPECT_EQ(log, (std::vector<std::string>{"P:Air.Falling exit", "P:Air.Jump enter"}))
      << "the old ability's exit runs before the new one's entry";
}

TEST_F(ThirdPersonAbilityTest, ExitingAnAbilityThatIsNotActiveChangesNothingAndExitOrderDiffersBetweenTheTwoWays) {
  Load();
  int exitsFired = 0;
  system->OnAnyAbilityExits.AddListener([&](const engine::MethodArg&) { ++exitsFired; });
  a->wantEnter = true;
  world.Step();
  a->wantEnter = false;
  // B is not the active ability, so neither the active one nor the exit event may react.
  system->ExitAbility(b);
  EXPECT_EQ(system->ActiveAbility(), a);
  EXPECT_EQ(exitsFired, 0);

  // ExitAbility: the exiting ability already sees no active ability.
  system->ExitAbility(a);
  EXPECT_EQ(a->activeSeenOnExit, nullptr);
  EXPECT_EQ(system->LastAbility.get(), a);
  EXPECT_EQ(exitsFired, 1);
  // ExitActiveAbility (an entry of another): it still sees itself.
  system->EnterAbility(a);
  // A was entered by a direct call, without its wish being set, and is now dropped the way a
  // newcomer would drop it.
  system->ExitActiveAbility();
  EXPECT_EQ(a->activeSeenOnExit, a);
  EXPECT_EQ(system->ActiveAbility(), nullptr);
  EXPECT_EQ(exitsFired, 2);
}

TEST_F(ThirdPersonAbilityTest, TheCapsuleWearsTheAbilitysMaterialWhileItIsActive) {
  Load();
  auto* capsule = system->m_Capsule;
  // A copy, taken before any ability enters, so the last check compares with the capsule's own
  // material and not with whatever it wears by then.
  const engine::PhysicsMaterial original = capsule->material();
  a->m_AbilityPhysicMaterial = *engine::PhysicsMaterial::Find("HighFriction");
  a->wantEnter = true;
  world.Step();
  EXPECT_EQ(capsule->material().name, "HighFriction");
  b->wantEnter = true;
  b->IgnoreAbilities = {a};  // B has no material: the capsule's own comes back
  world.Step();
  EXPECT_EQ(system->ActiveAbility(), b);
  EXPECT_EQ(capsule->material(), original);
}

TEST_F(ThirdPersonAbilityTest, TheLatchCarriesAButtonEdgeFromItsFrameToTheNextPhysicsStep) {
  // Each case: the button in the three frames between two physics steps.
  struct Frame {
    // In the order SetButtonState takes them: pressed in this frame, released in this frame, held.
    bool down, up, held;
  };
  // An edge counts even if it came frames before the step: a press in the first frame still enters
  // a ButtonDown ability. ButtonPressing goes by the state at the step instead, so a press let go
  // in the second frame enters nothing.
  struct Case {
    const char* type;
    Frame frames[3];
    bool enters;
  } cases[] = {
      {"ButtonDown", {{true, false, true}, {false, false, true}, {false, false, true}}, true},
      {"ButtonDown", {{false, false, false}, {false, false, false}, {false, false, false}}, false},
      {"ButtonPressing", {{true, false, true}, {false, true, false}, {false, false, false}}, false},
      {"ButtonPressing", {{false, false, true}, {false, false, true}, {false, false, true}}, true},
      {"ButtonReleased", {{false, false, true}, {false, true, false}, {false, false, false}}, true},
      {"ButtonReleased", {{true, false, true}, {false, false, true}, {false, false, true}}, false},
  };
  for (const Case& k : cases) {
    // A fresh scene for each case, so no latch or active ability is left over from the one before.
    Load(k.type);
    world.frameDt = 0.005;
    // Lines the frames up with the steps; without it one of the three quiet frames could run a
    // step and fail its check.
    StepToPhysics();
    a->wantEnter = true;
    const int asked = a->tryEnterCalls;
    for (const Frame& f : k.frames) QuietFrame(f.down, f.up, f.held);
    // The frame that runs the step carries no edge of its own, only the held state, so an entry by
    // press or release can come from nothing but the latch.
    input->jumpButton.SetButtonState(false, false, k.frames[2].held);
    StepToPhysics();
    EXPECT_EQ(system->ActiveAbility() == a, k.enters) << k.type;
    // A wants to enter in every case, so the count shows whether the latch let the question
    // through: one call when set, none when not.
    EXPECT_EQ(a->tryEnterCalls - asked, k.enters ? 1 : 0) << k.type << ": asked only with the latch set";
  }
}

TEST_F(ThirdPersonAbilityTest,
       WithNoButtonNeededTheAbilityIsAskedEveryStepButWithoutAButtonRecordOnlyForcedEntryWorks) {
  Load();
  // A's wish is off, so it refuses each time and stays inactive through all five steps.
  const int asked = a->tryEnterCalls;
  world.Step(5);
  EXPECT_EQ(a->tryEnterCalls - asked, 5);

  Load("Noone", "Zoom");  // a reference without a record
  a->wantEnter = true;
  world.Step(5);
  // The probes are new since the second Load, so zero means A was never asked, although it wants
  // to enter.
  EXPECT_EQ(a->tryEnterCalls, 0);
  EXPECT_EQ(system->ActiveAbility(), nullptr);
  a->forceEnter = true;
  world.Step();
  EXPECT_EQ(system->ActiveAbility(), a);
}

TEST_F(ThirdPersonAbilityTest, ABlockedAbilityIsExitedAndNeverEntersEvenWhenForced) {
  Load();
  a->wantEnter = true;
  world.Step();
  a->BlockAbility();
  world.Step();
  EXPECT_FALSE(a->Active);
  EXPECT_EQ(system->ActiveAbility(), nullptr);
  a->forceEnter = true;
  // Both the wish and the force are on for five steps, and the block outweighs them. They stay on,
  // so A enters in the first step after unblocking.
  world.Step(5);
  EXPECT_EQ(system->ActiveAbility(), nullptr);
  a->UnblockAbility();
  world.Step();
  EXPECT_EQ(system->ActiveAbility(), a);
}

TEST_F(ThirdPersonAbilityTest, FinishingWithTheAnimationEndsAtNinetyPercentOfANonLoopingState) {
  Load();
  // B plays "Air.Jump" (one second, not looping); A plays the looping "Air.Falling".
  for (CharacterProbeAbility* p : {a, b}) {
    p->m_FinishOnAnimationEnd = true;
    p->wantEnter = true;
  }
  b->IgnoreAbilities = {a};
  // A is listed first and enters first; B can replace it at once because A is in its ignore list.
  world.Step();  // A, then B takes over in the same step
  ASSERT_EQ(system->ActiveAbility(), b);
  const float entered = b->AbilityEnterFixedTime;
  // With the wishes cleared, no probe enters again once B has ended.
  b->wantEnter = a->wantEnter = false;
  // Gives up after 100 steps, two seconds, so a state that never ends fails the test instead of
  // hanging it.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 100 && b->Active; ++i) world.Step();
    return !b->Active;
  }());
  // The end can only fall on a step, so the tolerance is one step of 0.02 s and a little for
  // rounding.
  EXPECT_NEAR(b->AbilityExitFixedTime - entered, 0.9f, 0.021f);
  // Ending 0.9 s after entry is 45 steps later; the last of them ends the ability unasked, which
  // leaves 44 questions. Rounding keeps a quotient just under 45 from being cut to 44.
  EXPECT_EQ(b->tryExitCalls, static_cast<int>(std::lround((b->AbilityExitFixedTime - entered) / 0.02f)) - 1)
      << "the step that ends it does not ask TryExitAbility";

  a->wantEnter = true;
  world.Step();
  // Cleared so that A being active after three seconds means it never ended, not that it came
  // back.
  a->wantEnter = false;
  world.StepSeconds(3.0);
  EXPECT_TRUE(a->Active) << "a looping state never ends the ability";
}

TEST_F(ThirdPersonAbilityTest, EnteringWithTheStateAlreadyPlayingKeepsItGoingButAnExitReplaysIt) {
  Load();
  a->wantEnter = true;
  world.Step();
  a->wantEnter = false;
  world.StepSeconds(0.5);
  const float t = animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
  ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Air.Falling"));
  // Asking for the state already playing must not restart it, so the time goes on past t.
  a->SetState("Air.Falling");
  world.Step();
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);

  system->ExitAbility(a);
  // The exit forgets the state's name, so the next entry no longer takes it for the one playing
  // and starts it afresh.
  EXPECT_EQ(a->m_CurrentStatePlaying, "");
  system->OnTryEnterAbility(a);
  world.StepSeconds(0.2);  // the cross-fade is over
  // About 0.2 s into the replay against at least 0.5 s when t was read, so a smaller value shows
  // that the state began again.
  EXPECT_LT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t);
}

TEST_F(ThirdPersonAbilityTest, ADisabledCharacterSystemEndsTheActiveAbilityWithoutAskingIt) {
  Load();
  a->wantEnter = true;
  world.Step();
  a->wantEnter = false;
  const int asked = a->tryExitCalls;
  system->SetEnabled(false);
  world.Step();
  // One step after disabling, the ability has ended though its exit wish was never set, and the
  // unchanged count below shows it was not consulted.
  EXPECT_FALSE(a->Active);
  EXPECT_EQ(a->tryExitCalls, asked);
}

TEST_F(ThirdPersonAbilityTest, TheRotationFromADirectionIsItsYawAboutWorldUp) {
  // The direction (1, 0, 1) lies 45 degrees round from +z towards +x, and the offset of 10 makes
  // 55. Straight back, with no offset given, is 180.
  const glm::quat q = ThirdPersonAbility::GetRotationFromDirection({1, 0, 1}, 10);
  EXPECT_NEAR(engine::math::EulerAngles(q).y, 55.0f, 1e-3f);
  EXPECT_NEAR(engine::math::EulerAngles(ThirdPersonAbility::GetRotationFromDirection({0, 0, -1})).y, 180.0f, 1e-3f);
}

}  // namespace
}  // namespace character_test
