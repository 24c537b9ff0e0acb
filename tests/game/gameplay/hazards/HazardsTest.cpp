// The hazards on small scenes: how they stop at their marks (also when a step would carry them
// past), what the shooters do with their pools and spawn points, what a restore replays and what
// the two-way mover does out of the character's range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/events/Globals.h"
#include "game/gameplay/hazards/ActivateTrap.h"
#include "game/gameplay/hazards/BiDirMovement.h"
#include "game/gameplay/hazards/HazardMotion.h"
#include "game/gameplay/hazards/IntervaleBasedShooting.h"
#include "game/gameplay/hazards/Projectile.h"
#include "game/gameplay/hazards/Spikes.h"
#include "game/gameplay/hazards/ThraserMovement.h"
#include "game/gameplay/hazards/Tornado.h"
#include "engine/render/Material.h"
#include "support/LogExpectations.h"
#include "support/TestWorld.h"

namespace {

// Every case starts at the origin, so the expected place can be read off its numbers. With step 1
// and mark 1.5 the hazard stops at 1, because the remaining 0.5 is within the radius; it is not
// pulled onto the mark. With step 5 and mark (3, 0, 2) the nearest point of the path is (0, 0, 2),
// and it counts as arrived there although the mark is still 3 away.
TEST(HazardMotionTest, ArrivesWithinTheRadiusOrWhereTheStepWouldCarryItPastTheMark) {
  struct Case {
    glm::vec3 step, mark;
    float radius;
    bool arrived;
    glm::vec3 at;
    const char* what;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 10}, 1, false, {0, 0, 1}, "far from the mark: a full step"},
      {{0, 0, 1}, {0, 0, 1.5f}, 1, true, {0, 0, 1}, "a full step ends within the radius"},
      {{0, 0, 5}, {0, 0, 2}, 0.1f, true, {0, 0, 2}, "a long step stops at the mark, not past it"},
      {{0, 0, 5}, {3, 0, 2}, 0.1f, true, {0, 0, 2}, "a path that misses the mark stops nearest it"},
      {{0, 0, -1}, {0, 0, 5}, 0.5f, true, {0, 0, 0}, "moving away from the mark: it stays"},
  };
  testing_support::TestWorld world;
  auto& t = world.scene().CreateObject("Hazard").transform();
  for (const Case& c : cases) {
    // The cases share one object, so each must undo the move of the one before.
    t.SetPosition(glm::vec3(0.0f));
    EXPECT_EQ(HazardMotion::Advance(t, c.step, c.mark, c.radius), c.arrived) << c.what;
    EXPECT_NEAR(glm::length(t.position() - c.at), 0.0f, 1e-4f) << c.what;
  }
}

// Each test builds its hazard from text beside an event bus and lets one frame run, then drives it
// through its methods or by stepping the world.
class HazardScene : public ::testing::Test {
 protected:
  testing_support::TestWorld world;

  // The objects follow a comma in the list, so the text must not be empty.
  void Load(const std::string& objects) {
    world.LoadText(R"({"objects": [{"name": "Events", "components": [{"type": "GlobalEvents"}]},)" + objects + "]}");
    world.Step();
  }
  template <class C>
  C* Get(const std::string& name) {
    // Find skips inactive objects, so asking for one that is switched off would go through a null
    // pointer.
    return world.scene().Find(name)->GetComponent<C>();
  }
};

// The end mark lies 0.8 away, so the attack is over in its first frame. The charge time of 0.4 s
// falls between the two looks at 0.35 s and 0.45 s, which is why the attacking state itself is
// never seen here.
TEST_F(HazardScene, SpikesWhoseMarkIsWithinAUnitStopOnTheirFirstAttackingFrameAndARestoreIsSilent) {
  Load(R"({"name": "Spikes", "components": [{"type": "AudioSource", "clip": "spikes_attack"},
            {"type": "Spikes", "m_MoveSpeed": 2, "m_ChargeTime": 0.4, "m_EndPosition": "end"}]},
          {"id": "end", "name": "End", "position": [0, 0.8, 0]})");
  auto* spikes = Get<Spikes>("Spikes");
  auto* sound = Get<engine::AudioSource>("Spikes");
  spikes->Activate();
  spikes->Activate();  // already charging: nothing new
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::CHARGING);
  world.StepSeconds(0.35);
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::CHARGING);
  world.StepSeconds(0.1);
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::IDLE) << "out and done in the attack's first frame";
  EXPECT_TRUE(sound->isPlaying());

  // Silences the real attack first, so a sound heard after the restore could only come from the
  // restore.
  sound->Stop();
  Globals::s_Rewinding = true;
  spikes->RestoreState(static_cast<int>(ESpikesState::ATTACKING));
  EXPECT_EQ(spikes->m_CurrentState, ESpikesState::ATTACKING);
  EXPECT_FALSE(sound->isPlaying()) << "a rewind does not replay the attack";
  Globals::s_Rewinding = false;
}

// At speed 600 one frame of 1/60 s covers 10 units, while the stroke is 4 long and the radius
// 0.01. Going by distance alone the hazard would jump over its mark each time; stopped at it, it
// gets down to 5 - 4 = 1.
TEST_F(HazardScene, AThrasherFasterThanItsRadiusStopsAtItsEndPointInsteadOfStrikingForEver) {
  Load(R"({"name": "Thrasher", "position": [0, 5, 0],
            "components": [{"type": "ThraserMovement", "hitDirection": [0, -3, 0], "hitSpeed": 600, "resetSpeed": 600,
                            "idleWaitTime": 0.1, "m_Length": 4, "endPointRadius": 0.01, "originRadius": 0.01}]})");
  auto* thrasher = Get<ThraserMovement>("Thrasher");
  // The scene gives a direction of length 3; it is brought to length 1, so speed and stroke length
  // are not multiplied by it.
  EXPECT_FLOAT_EQ(glm::length(thrasher->hitDirection), 1.0f);
  // Starts with the state after loading and grows only when the state changes, so index 1 is the
  // first change, however many frames each state lasts.
  std::vector<EThraserState> seen{thrasher->currentState};
  float lowest = 5;
  for (int i = 0; i < 60; ++i) {
    world.Step();
    lowest = std::min(lowest, thrasher->transform().position().y);
    if (thrasher->currentState != seen.back()) seen.push_back(thrasher->currentState);
  }
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[1], EThraserState::HITTING);
  EXPECT_EQ(seen[2], EThraserState::COOLDOWN);
  EXPECT_EQ(seen[3], EThraserState::IDLE);
  EXPECT_NEAR(lowest, 1.0f, 1e-3f) << "10 m per frame, stopped at its end point";
}

TEST_F(HazardScene, AShooterWithOneSpawnPointFiresFromItAndItsPoolReusesTheFirstShot) {
  Load(R"({"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"id": "shot", "name": "Shot", "active": false, "components": [{"type": "Projectile", "m_MaxDistance": 100}]},
          {"name": "Shooter", "components": [
            {"type": "IntervaleBasedShooting", "m_ObjectToShoot": "shot", "m_PoolSize": 2, "m_ProjectileSpeed": 3,
             "m_SpawnPoints": ["muzzle"], "m_Interval": 0.5}]},
          {"id": "muzzle", "name": "Muzzle", "position": [2, 1, 0], "rotation": [0, 90, 0]})");
  auto* shooter = Get<IntervaleBasedShooting>("Shooter");
  // The shooter stays idle until it is switched on, so no shot is fired before the loop starts
  // looking.
  shooter->m_Enabled = true;
  std::vector<engine::SceneObject*> fired;
  // Three shots at 0.5 s apart need about 90 frames, and the limit of 120 ends the loop if the
  // shooter never fires.
  for (int i = 0; i < 120 && fired.size() < 3; ++i) {
    world.Step();
    // Firing sets the elapsed time back to exactly zero, so this comparison picks out the frames
    // with a new shot.
    if (shooter->m_ElapsedTime != 0.0f) continue;  // fired this frame
    // The new shot is the one closest to the spawn point: at speed 3 an older one is already about
    // 1.5 away after one interval.
    Projectile* nearest = nullptr;
    for (Projectile* p : world.scene().FindObjectsOfType<Projectile>())
      if (!nearest || glm::length(p->transform().position() - glm::vec3(2, 1, 0)) <
                          glm::length(nearest->transform().position() - glm::vec3(2, 1, 0)))
        nearest = p;
    ASSERT_TRUE(nearest);
    // The margin of 0.1 allows for the frame of firing, in which the shot may already have moved 3
    // / 60 = 0.05.
    EXPECT_LT(glm::length(nearest->transform().position() - glm::vec3(2, 1, 0)), 0.1f);
    fired.push_back(&nearest->object());
  }
  ASSERT_EQ(fired.size(), 3u) << "three shots, each leaving from the one spawn point";
  EXPECT_NE(fired[0], fired[1]);
  // With a range of 100 the first shot is still flying after 1 s and 3 units, so the pool takes it
  // back in mid-flight rather than growing.
  EXPECT_EQ(fired[2], fired[0]) << "the third shot of a pool of two is the first one again";
  world.Step();
  auto* shot = fired[2]->GetComponent<Projectile>();
  // The spawn point is turned 90 degrees about y, which swings its forward from +z to +x.
  EXPECT_NEAR(glm::dot(shot->m_Direction, glm::vec3(1, 0, 0)), 1.0f, 1e-4f) << "along the spawn point's forward";
}

TEST_F(HazardScene, AShooterWithoutSpawnPointsSaysSoOnceAndDoesNotFire) {
  Load(R"({"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"id": "shot", "name": "Shot", "active": false, "components": [{"type": "Projectile"}]},
          {"name": "Shooter", "components": [{"type": "IntervaleBasedShooting", "m_ObjectToShoot": "shot", "m_Interval": 0.1}]})");
  // Has to exist before the shooter is switched on, or the message would go by uncounted.
  testing_support::ExpectLoggedError noSpawnPoint("needs m_ObjectToShoot and at least one spawn point");
  Get<IntervaleBasedShooting>("Shooter")->m_Enabled = true;
  // At an interval of 0.1 s this holds about ten chances to fire, yet the complaint may come only
  // once.
  world.StepSeconds(1.0);
  EXPECT_EQ(noSpawnPoint.count(), 1) << "said once";
  for (Projectile* p : world.scene().FindObjectsOfType<Projectile>()) EXPECT_FALSE(p->object().activeSelf());
}

// The plate's trap reference leads to a real object that has no trap on it. Stepping on the plate
// must then report this and go no further.
TEST_F(HazardScene, ATrapTriggerWithoutATrapSaysSo) {
  Load(R"({"id": "nothing", "name": "Nothing"},
          {"name": "Plate", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "ActivateTrap", "m_Trap": "nothing"}]},
          {"name": "Walker", "tag": "Player", "components": [{"type": "BoxCollider"}]})");
  testing_support::ExpectLoggedError noTrap("Activate Trap : ITriggerBasedTrap is not attached");
  Get<ActivateTrap>("Plate")->OnTriggerEnter(*Get<engine::BoxCollider>("Walker"));
  EXPECT_EQ(noTrap.count(), 1);
}

TEST_F(HazardScene, ATwoWayMoverShuttlesOnlyWithinFiftyUnitsOfTheCharacter) {
  Load(R"({"id": "a", "name": "A", "position": [0, 0, 0]}, {"id": "b", "name": "B", "position": [0, 0, 2]},
          {"name": "Mover", "components": [{"type": "BiDirMovement", "m_StartPoint": "a", "m_EndPoint": "b", "m_Speed": 4,
                                            "m_DestCheckRadii": 0.1}]},
          {"name": "Character", "position": [0, 0, 60]})");
  auto& mover = world.scene().Find("Mover")->transform();
  // The movers find the character through this global, so it has to point into the scene just
  // loaded. At 60 away from the mover the character is beyond the 50.
  Globals::s_CharacterTransform = &world.scene().Find("Character")->transform();
  world.StepSeconds(0.5);
  EXPECT_EQ(mover.position(), glm::vec3(0.0f)) << "the character is out of range";
  Globals::s_CharacterTransform->SetPosition({0, 0, 10});
  float farthest = 0;
  // At speed 4 the 2 units between the marks take half a second, so 90 frames are enough to reach
  // the end mark and turn.
  for (int i = 0; i < 90; ++i) {
    world.Step();
    farthest = std::max(farthest, mover.position().z);
  }
  // Within 0.1 of the mark, as the mover may turn as soon as it is inside its check radius.
  EXPECT_NEAR(farthest, 2.0f, 0.1f);
  EXPECT_LT(mover.position().z, 1.9f) << "turned at the end mark";
}

// There is room for three layers but only one child, so the other slots stay null and a change of
// state must pass over them.
TEST_F(HazardScene, ATornadoWithFewerThanThreeLayersSwirlsThoseItHas) {
  Load(R"({"name": "Tornado", "components": [{"type": "Tornado"}],
            "children": [{"name": "Layer", "components": [{"type": "MeshRenderer", "mesh": "cylinder", "pattern": "swirl",
                           "properties": [{"name": "_NoiseSpeed", "value": [0, 2, 0, 0]}]}]}]})");
  auto* tornado = Get<Tornado>("Tornado");
  ASSERT_TRUE(tornado->allLayers[0]);
  EXPECT_EQ(tornado->allLayers[1], nullptr);
  // Just the y part of the layer's noise speed is kept, and it is this part whose sign flips.
  EXPECT_EQ(tornado->noiseSpeeds[0], 2.0f);
  tornado->OnStateChanged(EControllerState::REWINDING);
  EXPECT_EQ(tornado->allLayers[0]->GetVector("_NoiseSpeed"), glm::vec4(0, -2, 0, 0));
  // Recording after a rewind must bring back +2, so the swirl runs forward again at its first
  // speed.
  tornado->OnStateChanged(EControllerState::RECORDING);
  EXPECT_EQ(tornado->allLayers[0]->GetVector("_NoiseSpeed"), glm::vec4(0, 2, 0, 0));
}

}  // namespace
