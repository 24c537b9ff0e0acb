// The hazard lab played headless with real physics: the character is put in front of a station
// and walks into it; the bus, the hazards' states and the level clock show what happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "support/InputTestWorld.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/flow/GameController.h"
#include "game/gameplay/DamageSys.h"
#include "game/gameplay/hazards/BiDirMovement.h"
#include "game/gameplay/hazards/BrokeLedge.h"
#include "game/gameplay/hazards/Crusher.h"
#include "game/gameplay/hazards/IntervaleBasedShooting.h"
#include "game/gameplay/hazards/Projectile.h"
#include "game/gameplay/hazards/Spikes.h"
#include "game/gameplay/hazards/ThraserMovement.h"
#include "game/gameplay/hazards/Tornado.h"
#include "game/gameplay/hazards/laser.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/TimeRewindController.h"
#include "support/RewindButton.h"

namespace {

using namespace Varnhal::ThirdPersonSystem;

// Puts the character in front of one hazard at a time, walks it in and reads the outcome from the
// hazard's state, the level clock and two lists of event times that bus handlers fill. Start loads
// the scene and registers those handlers, so it has to run before a test touches anything else.
// The rewind tests follow one pattern: note a moment on the physics clock, let play go on, call
// RewindTo with a time near that moment, then check that the state is the one of that time and
// that play continues from it. They compare with the stamp RewindTo returns rather than the time
// asked for, as the two can differ by part of a sample.
class HazardLabScenarioTest : public ::testing::Test {
 protected:
  testing_support::InputTestWorld world;
  testing_support::RewindButton rewindButton;
  engine::SceneObject* character = nullptr;
  DamageSys* damage = nullptr;
  TimeRewindController* controller = nullptr;
  CountdownTimer* clock = nullptr;
  // The times at which a damage event and a death event arrived. They belong to the test and not
  // to the scene, so a rewind does not take entries out of them.
  std::vector<double> hurts, declared;

  // The script of tests/scenarios, started with the scene.
  std::string script;

  void SetUp() override { Start(); }
  // Kept apart from SetUp so that a derived fixture can choose a script first.
  void Start() {
    world.frameDt = 1.0 / 60.0;
    if (!script.empty())
      world.input->Play(engine::InputScript::Load(std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + script,
                                                  engine::Input::map()));
    Globals::s_LevelOverviewDone = true;  // --skip-overview
    // These counters and the preference are global and outlive a scene, so they are put back
    // before each load.
    Globals::gRewindUsage = 0;
    Globals::gDamages = 0;
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    world.LoadScene("hazard_lab");
    character = world.scene().FindWithTag("Player");
    damage = character->GetComponent<DamageSys>();
    clock = character->GetComponent<CountdownTimer>();
    controller = world.scene().FindObjectOfType<TimeRewindController>();
    // With a script playing, the attached button would be a second source of the same input.
    if (script.empty()) rewindButton.Attach(*controller);  // a script presses T itself
    GlobalEvents::AddEvent(EventsRegister::EVENT_DAMAGE_IMPACT,
                           [this](engine::SceneObject*, const EventParam&) { hurts.push_back(engine::Time::time()); });
    GlobalEvents::AddEvent(EventsRegister::PLAYER_IS_DEAD, [this](engine::SceneObject*, const EventParam&) {
      declared.push_back(engine::Time::time());
    });
    world.Step(3);
  }
  engine::Transform& T() const { return character->transform(); }
  glm::vec3 Position() const { return T().position(); }
  // Gives null both when no object has the name and when the object lacks the component, so
  // callers assert the result before using it.
  template <class C>
  C* Find(const std::string& name) {
    engine::SceneObject* o = world.scene().Find(name);
    return o ? o->GetComponent<C>() : nullptr;
  }
  // The character standing at `p`, facing +z.
  void Place(const glm::vec3& p) {
    T().SetPositionAndRotation(p, glm::quat(1, 0, 0, 0));
    // Moving the transform leaves the body's speed as it was; without this a walk or fall from
    // before would carry on at the new place.
    character->GetComponent<engine::Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    // Two frames let the physics notice the new place, so that a volume the character now stands
    // in has already acted when this returns. The burning floor tests count on the first hurt
    // being there.
    world.Step(2);
  }
  // The axes keep their values until the next call, so the character walks on until Walk(0, 0).
  void Walk(float x, float z) {
    world.input->SetAxis("Horizontal", x);
    world.input->SetAxis("Vertical", z);
  }
  bool StepUntil(const std::function<bool()>& done, double seconds) { return world.StepUntil(done, seconds); }
  EGameState State() { return world.scene().FindObjectOfType<GameController>()->m_CurrentGameState; }
  // The character walks onto the breaking ledge and stands there until it gives way; null if it
  // does not.
  BrokeLedge* WalkOntoTheBreakingLedgeUntilItBreaks() {
    auto* ledge = Find<BrokeLedge>("Breaking Ledge");
    if (!ledge) return nullptr;
    Place({1.5f, 0, 109});
    Walk(0, 1);
    const bool shaking = StepUntil([&] { return ledge->currentState == EBrokeLedgeState::SHAKING; }, 2.0);
    // Stops at the first sign of shaking, so that the character stays on the ledge instead of
    // walking across it.
    Walk(0, 0);
    // A broken ledge shows by its object being switched off. The second wait starts only if the
    // shaking was seen; otherwise the result is null at once.
    return shaking && StepUntil([&] { return !ledge->object().activeSelf(); }, 2.0) ? ledge : nullptr;
  }
  // Holds the rewind until the cursor is back at `clock` (a moment on the physics clock) and lets
  // go; the rewind ends on the sample at or before the cursor, whose stamp it returns.
  double RewindTo(double clock) {
    rewindButton.Press(world);
    while (controller->mIsRewinding() && controller->GetCurrentTime() > clock) world.Step();
    // The loop also ends when the rewind stops by itself at the end of the history; this tells
    // that case from having reached the moment.
    EXPECT_TRUE(controller->mIsRewinding()) << "the history reaches back that far";
    rewindButton.Release(world);
    return controller->GetCurrentTime();
  }
};

TEST_F(HazardLabScenarioTest, ThePitKillsAndThreeSecondsLaterTheGameIsOver) {
  Place({1.5f, 0, 6});
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return damage->dead(); }, 4.0)) << "walked into the pit's death volume";
  Walk(0, 0);
  const double died = engine::Time::time();
  EXPECT_EQ(character->GetComponent<ThirdPersonSystem>()->m_CurrentRewindState, ERewindState::DEAD);
  ASSERT_TRUE(StepUntil([&] { return !declared.empty(); }, 3.5));
  // Both times are on the same clock, and the 0.05 leaves room for the frame or so between the
  // event and its being noticed.
  EXPECT_NEAR(declared[0] - died, 3.0, 0.05);
  EXPECT_EQ(State(), EGameState::GAME_OVER);
}

TEST_F(HazardLabScenarioTest, HoldingRewindAfterFallingIntoThePitUndoesTheDeath) {
  Place({1.5f, 0, 6});
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return damage->dead(); }, 4.0));
  Walk(0, 0);
  // Well within the three seconds after which the death would be declared, so there is still
  // something to undo.
  world.StepSeconds(1.0);
  rewindButton.Press(world);
  ASSERT_TRUE(StepUntil([&] { return !damage->dead(); }, 2.5)) << "the rewind passes the moment of death";
  // Goes on past the moment of death, far enough that the character is back on the walkway and not
  // over the pit when play resumes.
  world.StepSeconds(0.3);
  rewindButton.Release(world);
  EXPECT_LT(Position().z, 8.0f) << "back on the walkway before the pit";
  // Longer than the three seconds from death to the end of the game, so a countdown that survived
  // the rewind would show up in the list.
  world.StepSeconds(4.0);
  EXPECT_TRUE(declared.empty());
  EXPECT_EQ(State(), EGameState::RUNNING);
}

TEST_F(HazardLabScenarioTest, TwoAndAHalfSecondsOnTheBurningFloorHurtAtZeroOneAndTwoSeconds) {
  Place({-1.5f, 0, 20.5f});
  ASSERT_EQ(hurts.size(), 1u) << "the first hurt comes on entering";
  // Read after the first hurt, so only the two later ones count: 2.5 s of play plus 2 * 2 s of
  // penalty make 6.5 s.
  const float before = clock->m_RemainingTime;
  world.StepSeconds(2.5);
  ASSERT_EQ(hurts.size(), 3u);
  EXPECT_NEAR(hurts[1] - hurts[0], 1.0, 0.05);
  EXPECT_NEAR(hurts[2] - hurts[0], 2.0, 0.05);
  EXPECT_NEAR(before - clock->m_RemainingTime, 2.5f + 2 * 2, 0.1f) << "the run time plus two hits of 2 s";
  EXPECT_EQ(Globals::gDamages, 3);
  Place({-1.5f, 0, 15});
  world.StepSeconds(2.0);
  EXPECT_EQ(hurts.size(), 3u) << "leaving the zone ends the hurting";
}

TEST_F(HazardLabScenarioTest, SpikesChargeAttackAndRestOnceTheCharacterStepsOnTheirTrigger) {
  auto* spikes = Find<Spikes>("Floor Spikes 1");
  ASSERT_TRUE(spikes);
  const float rest = spikes->transform().position().y;
  // Starts with the resting state and grows only on a change, so the list is the order of states
  // and not one entry per frame.
  std::vector<ESpikesState> seen{spikes->m_CurrentState};
  Place({1.5f, 0, 28.5f});
  Walk(0, 1);
  for (int i = 0; i < 90; ++i) {
    world.Step();
    if (spikes->m_CurrentState != seen.back()) seen.push_back(spikes->m_CurrentState);
  }
  EXPECT_EQ(seen, (std::vector<ESpikesState>{ESpikesState::IDLE, ESpikesState::CHARGING, ESpikesState::ATTACKING,
                                             ESpikesState::IDLE}));
  // The last state in the list is IDLE, yet the spikes are still 1.2 above their rest: that state
  // ends the strike and does not pull them in.
  EXPECT_NEAR(spikes->transform().position().y - rest, 1.2f, 0.05f) << "out, stopped a unit short of the mark";
  EXPECT_FALSE(hurts.empty()) << "the character ran into them";
}

TEST_F(HazardLabScenarioTest, TheCrusherSlamsOnceAndSlowMotionHalvesItsSpeed) {
  auto* crusher = Find<Crusher>("Crusher");
  ASSERT_TRUE(crusher);
  Place({-1.5f, 0, 39.5f});
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return crusher->m_CurrentState == ECrusherState::ATTACKING; }, 2.0));
  Walk(0, 0);
  // Steps one frame and gives the distance covered toward -z, so a slam counts as positive.
  auto stepDistance = [&] {
    const float z = crusher->transform().position().z;
    world.Step();
    return z - crusher->transform().position().z;
  };
  const float full = stepDistance();
  // At half scale the frame's 7 / 60 = 0.117 m becomes about 0.058 m. The scale is global, so it
  // goes back to 1 right after the one measured frame.
  Globals::timeSlowScale = 0.5f;
  const float slow = stepDistance();
  Globals::timeSlowScale = 1.0f;
  EXPECT_NEAR(full, 7.0f / 60.0f, 0.01f);
  EXPECT_NEAR(slow, full / 2, 0.005f);
  ASSERT_TRUE(StepUntil([&] { return crusher->m_CurrentState == ECrusherState::RESETTING; }, 2.0));
  const float restZ = crusher->transform().position().z;
  // The crusher comes to rest about a unit short of its end position, on the side it came from.
  EXPECT_NEAR(restZ, crusher->m_EndPosition.z + 1.0f, 0.15f);
  // Triggering it again must change nothing, and neither the state nor the position may move in
  // the half second that follows.
  crusher->Activate();
  world.StepSeconds(0.5);
  EXPECT_EQ(crusher->m_CurrentState, ECrusherState::RESETTING) << "a crusher slams once";
  EXPECT_FLOAT_EQ(crusher->transform().position().z, restZ);
}

TEST_F(HazardLabScenarioTest, TheTurretFiresPooledShotsThatARewindFliesBackIntoIt) {
  auto* turret = Find<IntervaleBasedShooting>("Turret");
  ASSERT_TRUE(turret);
  Place({-3.0f, 0, 62.5f});  // inside its range, out of the line of fire
  world.StepSeconds(2.0);
  std::vector<Projectile*> flying;
  for (Projectile* p : world.scene().FindObjectsOfType<Projectile>()) flying.push_back(p);
  ASSERT_GE(flying.size(), 2u) << "shots out of the pool";
  for (Projectile* p : flying) {
    EXPECT_EQ(p->type, ERewindableType::FROM_OBJECT_POOL);
    EXPECT_TRUE(p->isRecorded()) << "adopted by the rewind controller";
  }
  auto flownBy = [](Projectile* p) { return glm::length(p->transform().position() - p->m_InitialPos); };
  // Shots fly out from where they were fired, so the one that has covered the least distance is
  // the youngest.
  Projectile* newest = *std::min_element(flying.begin(), flying.end(),
                                         [&](Projectile* a, Projectile* b) { return flownBy(a) < flownBy(b); });
  const float flown = flownBy(newest);
  EXPECT_GT(flown, 0.5f);
  // Distance over speed gives the time since firing, which is how far the rewind must go to bring
  // the shot back.
  const double age = flown / newest->m_Speed;
  rewindButton.Press(world);
  world.StepSeconds(0.1);
  EXPECT_LT(flownBy(newest), flown) << "flying back";
  // The age is play time and the wait is real time, so it is divided by the rewind speed: an age
  // of 0.5 s at a speed of 2 would need (0.5 + 0.1) / 2 = 0.3 s. The extra tenth makes sure the
  // firing is reached.
  world.StepSeconds((age + 0.1) / controller->rewindSpeed);
  // The shot does not tell which muzzle it left, so the distance to the closest one is taken.
  float nearest = 1e9f;
  for (const auto& muzzle : turret->m_SpawnPoints)
    nearest = std::min(nearest, glm::length(newest->transform().position() - muzzle->position()));
  EXPECT_LT(nearest, 0.3f) << "back at the muzzle it was fired from";
  rewindButton.Release(world);
}

TEST_F(HazardLabScenarioTest, TheLaserTurretsBoltsSpeedUpAlongMinusX) {
  Place({-3.5f, 0, 76.5f});
  world.StepSeconds(1.5);
  std::vector<laser*> bolts = world.scene().FindObjectsOfType<laser>();
  ASSERT_FALSE(bolts.empty());
  laser* bolt = bolts.front();
  const float x0 = bolt->transform().position().x;
  const float speed0 = bolt->m_InitialSpeed;
  world.StepSeconds(0.3);
  EXPECT_LT(bolt->transform().position().x, x0);
  // Despite its name, m_InitialSpeed is the running speed of the bolt: it grows in flight up to
  // m_MaxSpeed.
  EXPECT_GT(bolt->m_InitialSpeed, speed0);
  EXPECT_LE(bolt->m_InitialSpeed, bolt->m_MaxSpeed);
}

TEST_F(HazardLabScenarioTest, ABrokenLedgeComesBackOnARewindAndItsPiecesGo) {
  BrokeLedge* ledge = WalkOntoTheBreakingLedgeUntilItBreaks();
  ASSERT_TRUE(ledge);
  // Held by reference because the object is switched off by now, and the test must see the same
  // one come back on.
  engine::SceneObject& ledgeObject = ledge->object();
  EXPECT_EQ(ledge->currentState, EBrokeLedgeState::MARKED_TO_DESTROY);
  engine::SceneObject* copy = world.scene().Find("Broken Ledge");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetComponent<TimeRewindable>()->m_Children.size(), 0u) << "collected before its first frame";
  world.Step();
  EXPECT_EQ(copy->GetComponent<TimeRewindable>()->m_Children.size(), 5u) << "the copy and its four pieces";
  world.StepSeconds(0.6);
  rewindButton.Press(world);
  ASSERT_TRUE(StepUntil([&] { return ledgeObject.activeSelf(); }, 2.0)) << "the ledge comes back";
  world.StepSeconds(0.2);
  EXPECT_EQ(world.scene().Find("Broken Ledge"), nullptr) << "the broken copy and its pieces are gone";
  rewindButton.Release(world);
  // rfind with position 0 returns 0 only for names that begin with "Piece", so this checks that no
  // piece is left registered with the rewind controller.
  for (TimeRewindable* r : controller->objects()) EXPECT_NE(r->object().name().rfind("Piece", 0), 0u);
}

TEST_F(HazardLabScenarioTest, TheThrasherStrikesAfterItsWaitAndSlowMotionSlowsOnlyTheMove) {
  auto* thrasher = Find<ThraserMovement>("Thrasher");
  ASSERT_TRUE(thrasher);
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::HITTING; }, 2.0));
  const double struck = engine::Time::time();
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::COOLDOWN; }, 2.0));
  // The strike ends as soon as the thrasher is within its radius of the end point, so it may stop
  // that far off; the extra millimetre is for rounding.
  EXPECT_NEAR(thrasher->transform().position().y, thrasher->hitEndPoint.y, thrasher->endPointRadius + 1e-3f);
  Globals::timeSlowScale = 0.5f;
  const float y = thrasher->transform().position().y;
  world.Step();
  // On the way back it rises 2.5 a second, halved by the slow scale: 2.5 * 0.5 / 60 = 0.021 in a
  // frame.
  EXPECT_NEAR(thrasher->transform().position().y - y, 2.5f * 0.5f / 60.0f, 1e-3f);
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::IDLE; }, 6.0));
  const double back = engine::Time::time();
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::HITTING; }, 3.0));
  // The scale is still 0.5 here; a slowed wait would last twice idleWaitTime.
  EXPECT_NEAR(engine::Time::time() - back, thrasher->idleWaitTime, 0.05) << "the wait is not slowed";
  EXPECT_GT(back - struck, 1.0);
  Globals::timeSlowScale = 1.0f;
}

TEST_F(HazardLabScenarioTest, TheTornadosSwirlRunsBackwardsDuringARewind) {
  auto* tornado = Find<Tornado>("Tornado");
  ASSERT_TRUE(tornado);
  world.StepSeconds(0.5);
  for (int i = 0; i < Tornado::kLayers; ++i) {
    ASSERT_TRUE(tornado->allLayers[i]);
    EXPECT_GT(tornado->noiseSpeeds[i], 0.0f);
  }
  rewindButton.Press(world);
  EXPECT_FLOAT_EQ(tornado->allLayers[0]->GetVector("_NoiseSpeed").y, -tornado->noiseSpeeds[0]);
  rewindButton.Release(world);
  EXPECT_FLOAT_EQ(tornado->allLayers[0]->GetVector("_NoiseSpeed").y, tornado->noiseSpeeds[0]);
}

TEST_F(HazardLabScenarioTest, ARewindEndingJustAfterALedgeBrokeLeavesItBrokenBesideItsFallingCopy) {
  BrokeLedge* ledge = WalkOntoTheBreakingLedgeUntilItBreaks();
  ASSERT_TRUE(ledge);
  engine::SceneObject& ledgeObject = ledge->object();
  // Rewind times are given on the physics clock, so the moment is noted with fixedTime and not
  // with time.
  const double broke = engine::Time::fixedTime();
  world.StepSeconds(0.5);
  EXPECT_EQ(ledge->states().back(), BrokeLedge::kBroken) << "recorded as broken, not as nothing";
  // Back to a tenth of a second after the break, where the copy's pieces had just begun to fall.
  const double reached = RewindTo(broke + 0.12);
  // The rewind stops on a sample at or before the time asked for, so it must be made sure that
  // this sample still lies after the break.
  ASSERT_GT(reached, broke);
  EXPECT_FALSE(ledgeObject.activeSelf()) << "still broken";
  EXPECT_EQ(ledge->currentState, EBrokeLedgeState::MARKED_TO_DESTROY);
  engine::SceneObject* copy = world.scene().Find("Broken Ledge");
  ASSERT_TRUE(copy) << "the broken copy is still there, not lost with the ledge";
  std::vector<TimeRewindable*> pieces;
  for (TimeRewindable* r : controller->objects())
    if (r->object().name().rfind("Piece", 0) == 0) pieces.push_back(r);
  ASSERT_EQ(pieces.size(), 4u);
  const float height = pieces[0]->transform().position().y;
  world.StepSeconds(0.3);
  // A drop of more than 0.2 in 0.3 s shows that the pieces are moving bodies again after the
  // rewind, not left hanging where they were drawn.
  EXPECT_LT(pieces[0]->transform().position().y, height - 0.2f) << "its pieces fall on";
}

TEST_F(HazardLabScenarioTest, ARewindEndsWithTheShotsThatWereOutThenFlyingOnAsTheyFlewAndNoneAtTheMuzzle) {
  Place({-3.0f, 0, 62.5f});  // inside the turret's range, out of its line of fire
  // One frame of the first run: the shots in flight with their positions. The rewound run is
  // compared with these records frame by frame.
  struct Frame {
    double sample = -1;  // the stamp of the sample this frame took, if it took one
    std::map<engine::SceneObject*, glm::vec3> out;
  };
  std::vector<Frame> run;
  auto look = [&] {
    Frame f;
    if (!controller->timeline().empty() && (run.empty() || controller->timeline().newestTime() != run.back().sample))
      f.sample = controller->timeline().newestTime();
    for (Projectile* p : world.scene().FindObjectsOfType<Projectile>()) f.out[&p->object()] = p->transform().position();
    return f;
  };
  // A body at rest falls asleep and drops out of the volumes it stands in, the turret's too; the
  // character is kept awake so that the turret fires all along.
  auto* body = character->GetComponent<engine::Rigidbody>();
  // 300 frames are five seconds of play, enough to have frames left to compare with after going
  // back to frame 110.
  for (int i = 0; i < 300; ++i) {
    body->WakeUp();
    world.Step();
    Frame f = look();
    if (!run.empty() && f.sample == run.back().sample) f.sample = -1;
    run.push_back(f);
  }
  const size_t then = 110;  // about two shots out, the later ones not yet fired
  ASSERT_GE(run[then].out.size(), 1u);
  // The cases that went wrong: copies of the pool used for the first time after that moment, and
  // shots that went out at the end of their range after it.
  std::set<engine::SceneObject*> usedBefore, firstUsedAfter;
  int wentAtRange = 0;
  for (size_t i = 0; i < run.size(); ++i)
    for (const auto& [shot, at] : run[i].out) {
      (i <= then ? usedBefore : firstUsedAfter).insert(shot);
      // A shot that is out in this frame, missing in the next and already beyond x = -5 is counted
      // as one that ended at its range.
      if (i > then && i + 1 < run.size() && !run[i + 1].out.count(shot) && at.x < -5.0f) ++wentAtRange;
    }
  // Copies seen up to the chosen frame are taken out, which leaves those the pool handed out for
  // the first time afterwards.
  for (engine::SceneObject* shot : usedBefore) firstUsedAfter.erase(shot);
  // Without at least one of each case in the recorded run, the comparison below would pass without
  // testing them.
  ASSERT_FALSE(firstUsedAfter.empty());
  ASSERT_GT(wentAtRange, 0);
  // Not every frame takes a sample, so the rewind aims at the last stamp found up to the chosen
  // frame.
  double stamp = -1;
  for (size_t i = 0; i <= then; ++i)
    if (run[i].sample >= 0) stamp = run[i].sample;
  const double reached = RewindTo(stamp);
  size_t from = 0;
  while (from < run.size() && run[from].sample != reached) ++from;
  ASSERT_LT(from, run.size()) << "the rewind ends on a sample";
  // The frame that took the sample, and every frame after it: the same shots out, where they were.
  for (size_t n = 0; from + n < run.size() && n < 150; ++n) {
    std::map<engine::SceneObject*, glm::vec3> now;
    for (Projectile* p : world.scene().FindObjectsOfType<Projectile>()) now[&p->object()] = p->transform().position();
    ASSERT_EQ(now.size(), run[from + n].out.size()) << n << " frames after the release";
    for (const auto& [shot, at] : now) {
      ASSERT_TRUE(run[from + n].out.count(shot)) << "a shot out that was not then, " << n << " frames on";
      EXPECT_NEAR(glm::length(at - run[from + n].out.at(shot)), 0.0f, 1e-3f) << n << " frames on";
    }
    // The same care as in the first run: if the body fell asleep now, the turret would stop firing
    // and the two runs would part.
    body->WakeUp();
    world.Step();
  }
}

TEST_F(HazardLabScenarioTest, SpikesRewoundThroughTheirChargeStayDownAndOnesRewoundIntoItStrikeWhenTheyDid) {
  auto* spikes = Find<Spikes>("Floor Spikes 1");
  ASSERT_TRUE(spikes);
  const float rest = spikes->transform().position().y;
  Place({1.5f, 0, 28.5f});
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return spikes->m_CurrentState == ESpikesState::CHARGING; }, 3.0));
  const double armed = engine::Time::fixedTime();
  Walk(0, 0);
  world.StepSeconds(0.15);
  // Back to before the plate was stepped on, with nobody on it: no strike comes of the charge.
  RewindTo(armed - 0.3);
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::IDLE);
  // Longer than the charge takes, so a strike still pending from before the rewind would have come
  // by now.
  world.StepSeconds(1.5);
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::IDLE) << "no wait left over";
  EXPECT_FLOAT_EQ(spikes->transform().position().y, rest);

  // Armed again: rewound into the charge, they strike after what was left of it.
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return spikes->m_CurrentState == ESpikesState::CHARGING; }, 3.0));
  const double again = engine::Time::fixedTime();
  Walk(0, 0);
  ASSERT_TRUE(StepUntil([&] { return spikes->m_CurrentState == ESpikesState::ATTACKING; }, 1.0));
  const double struckAfter = engine::Time::fixedTime() - again;
  world.StepSeconds(0.3);
  const double reached = RewindTo(again + 0.2);
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::CHARGING);
  const double released = engine::Time::fixedTime();
  ASSERT_TRUE(StepUntil([&] { return spikes->m_CurrentState == ESpikesState::ATTACKING; }, 1.0));
  // What is left of the charge is its full length less the part already served: with a charge of
  // 0.5 s and a rewind ending 0.2 s into it, the strike is due after 0.3 s. A fresh or a dropped
  // wait would miss that by far more than 0.04.
  EXPECT_NEAR(engine::Time::fixedTime() - released, struckAfter - (reached - again), 0.04);
}

TEST_F(HazardLabScenarioTest, ACrushersPhaseRewindsAndItStandsWhereItWasRecordedDuringTheRewind) {
  auto* crusher = Find<Crusher>("Crusher");
  ASSERT_TRUE(crusher);
  Place({-1.5f, 0, 37.5f});
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return crusher->m_CurrentState == ECrusherState::ATTACKING; }, 2.0));
  const double armed = engine::Time::fixedTime();
  Walk(0, 0);
  world.StepSeconds(0.3);
  // Mid-slam back to before it was armed: it waits to be armed again and does not slam by itself.
  rewindButton.Press(world);
  while (controller->GetCurrentTime() > armed - 0.4) {
    // Drawn where its samples have it, frame after frame: its own update does not run on.
    const RewindTimeline& t = controller->timeline();
    // Gives the first sample later than the cursor, so the cursor lies between it and the one
    // before. The two assertions make sure that both exist.
    const size_t later = t.UpperBound(controller->GetCurrentTime());
    ASSERT_GT(later, 0u);
    ASSERT_LT(later, t.size());
    // The cursor's share of the way between its two samples: with stamps 2.00 and 2.04 and the
    // cursor at 2.01, k is 0.25 and the crusher should stand a quarter of the way along.
    const float k = (controller->GetCurrentTime() - t.time(later - 1)) / (t.time(later) - t.time(later - 1));
    const glm::vec3 recorded = glm::mix(crusher->positions()[later - 1], crusher->positions()[later], k);
    EXPECT_NEAR(glm::length(crusher->transform().position() - recorded), 0.0f, 1e-3f);
    world.Step();
  }
  rewindButton.Release(world);
  EXPECT_EQ(crusher->m_CurrentState, ECrusherState::IDLE);
  const glm::vec3 waiting = crusher->transform().position();
  world.StepSeconds(1.0);
  EXPECT_EQ(crusher->m_CurrentState, ECrusherState::IDLE);
  // Compared exactly, as a crusher that waits is not moved at all.
  EXPECT_EQ(crusher->transform().position(), waiting);

  // Slammed, then rewound to before it was armed: walked into again, it slams again.
  Walk(0, 1);
  ASSERT_TRUE(StepUntil([&] { return crusher->m_CurrentState == ECrusherState::ATTACKING; }, 2.0));
  const double armedAgain = engine::Time::fixedTime();
  Walk(0, 0);
  ASSERT_TRUE(StepUntil([&] { return crusher->m_CurrentState == ECrusherState::RESETTING; }, 2.0));
  world.StepSeconds(0.2);
  Place({-1.5f, 0, 30.0f});  // so that the rewind's history starts away from the crusher
  world.StepSeconds(0.2);
  RewindTo(armedAgain - 0.1);
  // RESETTING is the state in which a crusher no longer reacts to being triggered, so leaving it
  // is what lets it slam again.
  EXPECT_NE(crusher->m_CurrentState, ECrusherState::RESETTING) << "its slam was undone";
}

TEST_F(HazardLabScenarioTest, AThrasherRewoundIntoItsWaitStrikesWhenItStruckThen) {
  auto* thrasher = Find<ThraserMovement>("Thrasher");
  ASSERT_TRUE(thrasher);
  Place({-3.0f, 0, 96});  // near it, out of its way
  // Waiting for the cooldown first makes sure that the idle state is seen from its beginning;
  // caught midway, the measured wait would be too short.
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::COOLDOWN; }, 4.0));
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::IDLE; }, 4.0));
  const double waiting = engine::Time::fixedTime();
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::HITTING; }, 2.0));
  const double struckAfter = engine::Time::fixedTime() - waiting;
  world.StepSeconds(0.3);
  const double reached = RewindTo(waiting + 0.5);
  EXPECT_EQ(thrasher->currentState, EThraserState::IDLE);
  // The counter runs upward from the start of the wait, so it should equal the time from there to
  // the sample the rewind ended on.
  EXPECT_NEAR(thrasher->idleWaitCounter, reached - waiting, 0.04) << "the wait it was in, not a fresh one";
  const double released = engine::Time::fixedTime();
  ASSERT_TRUE(StepUntil([&] { return thrasher->currentState == EThraserState::HITTING; }, 2.0));
  EXPECT_NEAR(engine::Time::fixedTime() - released, struckAfter - (reached - waiting), 0.04);
}

TEST_F(HazardLabScenarioTest, AMoverRewoundToBeforeItTurnedHeadsTheWayItHeadedThen) {
  auto* mover = Find<BiDirMovement>("Mover");
  ASSERT_TRUE(mover);
  Place({-3.0f, 0, 96});  // within its range
  ASSERT_TRUE(StepUntil([&] { return mover->m_CurrentDirection == mover->m_FlippedDirection; }, 6.0));
  // Seeing the flipped direction and then the original one fixes the moment of a turn, before
  // which the mover was certainly heading the flipped way.
  ASSERT_TRUE(StepUntil([&] { return mover->m_CurrentDirection == mover->m_OriginalDirection; }, 6.0));
  const double turned = engine::Time::fixedTime();
  world.StepSeconds(0.5);
  RewindTo(turned - 0.3);
  EXPECT_EQ(mover->m_CurrentDirection, mover->m_FlippedDirection) << "still on its way to the turn";
  const glm::vec3 from = mover->transform().position();
  world.StepSeconds(0.1);
  // A positive dot product means that the step it took points along the flipped direction,
  // whatever axis the mover runs on.
  EXPECT_GT(glm::dot(mover->transform().position() - from, mover->m_FlippedDirection), 0.0f) << "and going that way";
}

TEST_F(HazardLabScenarioTest, ARewindIntoAStayOnTheBurningFloorHurtsOnThatStaysBeat) {
  Place({-1.5f, 0, 20.5f});
  ASSERT_EQ(hurts.size(), 1u) << "the first hurt comes on entering";
  const double entered = engine::Time::fixedTime();
  world.StepSeconds(1.5);
  ASSERT_EQ(hurts.size(), 2u);
  const float before = clock->m_RemainingTime;
  // Lands between the hurt on entering and the one a second later, so the second is undone while
  // the stay itself goes on.
  const double reached = RewindTo(entered + 0.55);
  EXPECT_GT(clock->m_RemainingTime, before) << "the second hurt given back";
  // The list keeps the hurt that was undone, so the next one is recognised by growth from here and
  // not by a fixed count.
  const size_t given = hurts.size();
  const double released = engine::Time::fixedTime();
  ASSERT_TRUE(StepUntil([&] { return hurts.size() > given; }, 1.5)) << "still on the floor: it hurts again";
  // The next hurt is due one second after entering: having gone back to 0.55 s into the stay, that
  // is 0.45 s after the release, not at once and not a full second later.
  EXPECT_NEAR(engine::Time::fixedTime() - released, 1.0 - (reached - entered), 0.04) << "on the beat of the stay";
}

class HazardLabWalkTest : public HazardLabScenarioTest {
 protected:
  // Left empty so that the test can name its script and attach its log sink before it calls Start
  // itself.
  void SetUp() override {}
};

TEST_F(HazardLabWalkTest, WalkingTheLabWithARewindOnTheWayReachesTheFinish) {
  script = "hazard_lab_walk.json";
  std::vector<std::string> lines, events;
  // The sink writes into a local list, so it has to be removed before the test returns. Adding it
  // ahead of Start also catches what is logged while the scene loads.
  const int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& text) { lines.push_back(text); });
  Start();
  for (const char* name : {"EVENT_TIME_REWIND_TRIGGERED", "EVENT_TIME_REWIND_ENDED", "ON_LEVEL_CLEARED"})
    GlobalEvents::AddEvent(name, [&events, name](engine::SceneObject*, const EventParam&) { events.push_back(name); });
  world.StepSeconds(36.0);
  engine::Log::RemoveSink(sink);
  // Counts whole lines that match exactly, so a longer line that merely contains the text is not
  // counted.
  auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  // Comparing the full list checks the order and also that each of the three events came exactly
  // once.
  EXPECT_EQ(events,
            (std::vector<std::string>{"EVENT_TIME_REWIND_TRIGGERED", "EVENT_TIME_REWIND_ENDED", "ON_LEVEL_CLEARED"}));
  EXPECT_GE(hurts.size(), 3u) << "the burning floor, crossed again after the rewind";
  EXPECT_EQ(count("Spike State: ATTACKING"), 3) << "both rows of floor spikes and the wall spikes";
  EXPECT_EQ(count("Spike State: IDLE"), 3);
  EXPECT_GE(count("Fired a projectile"), 4) << "the turret and the laser fire while the character passes";
  EXPECT_TRUE(declared.empty());
  EXPECT_FALSE(damage->dead());
  EXPECT_EQ(State(), EGameState::LEVEL_CLEARED);
}

}  // namespace
