/*
 * Checks a pool that keeps copies of a template as children of its own object and hands them out
 * in a ring. The fixture builds a fresh world with one pool and one inactive template, so a test
 * starts with no copies. CreatePool fixes the ring's size, Spawn takes the next copy, and Remove
 * switches a copy off. Child counts and object addresses show which copy was handed out and
 * whether new ones were made.
 */
#include "game/events/ObjectPooler.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"
#include "support/LogExpectations.h"

namespace {

using Varnhal::ThirdPersonSystem::ObjectPooler;

class ObjectPoolerTest : public ::testing::Test {
 protected:
  testing_support::TestWorld world;
  ObjectPooler* pool = nullptr;
  engine::SceneObject* bullet = nullptr;

  void SetUp() override {
    pool = &world.scene().CreateObject("Pool").AddComponent<ObjectPooler>();
    bullet = &world.scene().CreateObject("Bullet");
    // The template is inactive, so an active copy shows that Spawn switched it on itself.
    bullet->SetActive(false);
  }
  // Counts only copies still parented to the pool; one spawned under another parent is left out.
  size_t children() const { return static_cast<size_t>(pool->transform().childCount()); }
};

TEST_F(ObjectPoolerTest, TheRingHandsOutTheLeastRecentlySpawnedCopyEvenWhileItIsInUse) {
  pool->CreatePool(*bullet, 3);
  ASSERT_EQ(children(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pool->transform().GetChild(i)->object().activeSelf());
  engine::SceneObject* first = &pool->Spawn(*bullet);
  engine::SceneObject* second = &pool->Spawn(*bullet);
  engine::SceneObject* third = &pool->Spawn(*bullet);
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  EXPECT_TRUE(first->activeSelf());
  // With three copies, spawn four wraps to the first and spawn five to the second, although
  // neither was removed.
  EXPECT_EQ(&pool->Spawn(*bullet), first) << "the fourth spawn takes the first copy back, active or not";
  EXPECT_EQ(&pool->Spawn(*bullet), second);
  EXPECT_EQ(children(), 3u) << "a pool never grows";
}

TEST_F(ObjectPoolerTest, TheFirstSpawnOfATemplateWithoutAPoolMakesTheDefaultPool) {
  engine::SceneObject& spawned = pool->Spawn(*bullet);
  EXPECT_EQ(children(), 50u);
  EXPECT_EQ(&spawned, &pool->transform().GetChild(0)->object());
  EXPECT_EQ(spawned.transform().position(), engine::math::kZero);
  EXPECT_TRUE(spawned.activeSelf());
}

TEST_F(ObjectPoolerTest, AnotherCreatePoolForTheSameTemplateChangesNothing) {
  pool->CreatePool(*bullet, 2);
  engine::SceneObject& first = pool->Spawn(*bullet);
  // Smaller, equal and larger amounts are tried, since a second call must neither shrink, rebuild
  // nor extend the ring.
  for (int amount : {1, 2, 10}) {
    pool->CreatePool(*bullet, amount);
    EXPECT_EQ(children(), 2u) << amount;
  }
  pool->Spawn(*bullet);
  // Two copies: one spawn came before the repeated calls and one after, so this one wraps to the
  // first. Had the ring restarted, it would give the second.
  EXPECT_EQ(&pool->Spawn(*bullet), &first) << "the ring kept its place";
  engine::SceneObject& mark = world.scene().CreateObject("Mark");
  pool->CreatePool(mark, 4);
  EXPECT_EQ(children(), 6u) << "another template has a ring of its own";
}

TEST_F(ObjectPoolerTest, SpawnPlacesTheCopyAndMayLeaveItInactiveOrPutItUnderAParent) {
  engine::SceneObject& gun = world.scene().CreateObject("Gun");
  // The parent is moved and turned so that mixing up local and world pose would show in the checks
  // below.
  gun.transform().SetPositionAndRotation({5, 0, 0}, engine::math::Euler(0, 90, 0));
  const glm::vec3 at{1, 2, 3};
  const glm::quat facing = engine::math::Euler(0, 45, 0);

  engine::SceneObject& idle = pool->Spawn(*bullet, at, facing, false);
  EXPECT_FALSE(idle.activeSelf());
  EXPECT_EQ(idle.transform().position(), at);
  EXPECT_LT(engine::math::Angle(idle.transform().rotation(), facing), 1e-3f);

  engine::SceneObject& carried = pool->Spawn(*bullet, at, facing, true, &gun.transform());
  EXPECT_EQ(carried.transform().parent(), &gun.transform());
  EXPECT_LT(glm::length(carried.transform().position() - at), 1e-5f) << "the world pose is kept";
  EXPECT_LT(engine::math::Angle(carried.transform().rotation(), facing), 1e-3f);

  pool->Remove(carried);
  EXPECT_FALSE(carried.activeSelf());
}

TEST_F(ObjectPoolerTest, APoolOfNoCopiesIsRefusedAndTheFirstSpawnMakesTheDefaultOne) {
  engine::LogCapture log;
  testing_support::ExpectLoggedError noCopies("a pool of \"Bullet\" needs at least one copy");
  pool->CreatePool(*bullet, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Bullet\""));
  EXPECT_EQ(children(), 0u);
  pool->Spawn(*bullet);
  // The refused call leaves no pool behind, so this spawn builds the default 50.
  EXPECT_EQ(children(), 50u);
}

TEST_F(ObjectPoolerTest, ACopyDestroyedBySomeoneElseIsReplacedInItsPlace) {
  pool->CreatePool(*bullet, 2);
  engine::SceneObject& first = pool->Spawn(*bullet);
  engine::SceneObject& second = pool->Spawn(*bullet);
  world.scene().Destroy(first);
  // The step lets the destruction take effect before the ring comes round to that slot.
  world.Step();
  engine::SceneObject& replacement = pool->Spawn(*bullet);
  EXPECT_NE(&replacement, &second);
  EXPECT_EQ(replacement.name(), "Bullet");
  // The second copy keeps its turn, so the replacement took the first slot rather than joining at
  // the end.
  EXPECT_EQ(&pool->Spawn(*bullet), &second);
}

TEST_F(ObjectPoolerTest, TheMostRecentlyCreatedPoolIsTheOneEveryoneUses) {
  EXPECT_EQ(ObjectPooler::Instance.get(), pool);
  auto& next = world.scene().CreateObject("NextPool").AddComponent<ObjectPooler>();
  EXPECT_EQ(ObjectPooler::Instance.get(), &next);
  world.scene().Destroy(next.object());
  world.Step();
  // The older pool still exists, but the instance does not fall back to it.
  EXPECT_EQ(ObjectPooler::Instance.get(), nullptr);
}

}  // namespace
