// What our physics layer costs on top of Bullet: one physics step of a scene of 500 bodies (a pile
// of boxes, spheres and capsules that never sleeps) with 200 mixed casts, once through our layer
// (PhysicsWorld's step with its syncing and contact callbacks, queries through Physics) and once
// through Bullet directly on the same world (stepSimulation, rayTest, convexSweepTest with plain
// Bullet callbacks). Prints "physics overhead ratio: X", our time over Bullet's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/loop/FrameLoop.h"
#include "engine/core/Math.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/SceneManager.h"

namespace {

// Both ways advance the world by this same step, in simulated seconds, so their times can be
// compared.
constexpr float kStep = 0.02f;
constexpr int kBodies = 500;
constexpr int kCasts = 200;

// The plain kinds look for the closest hit and add at most 1 to the count; the All kinds add each
// hit they gather.
enum class CastKind { Ray, RayAll, Sphere, SphereAll, Capsule, CapsuleAll, Box, BoxAll };

// The direction must have unit length, because CastBullet finds the end point as origin +
// direction * reach.
struct Cast {
  CastKind kind;
  glm::vec3 origin, direction;
  float reach;
};

// Holds the one pile and the fixed list of casts that both ways work on. The constructor builds
// the scene, settles it and draws the casts; after that StepOurs with CastOurs, and stepSimulation
// with CastBullet, act on the same Bullet world, so each step moves the pile the next one sees.
struct Bench {
  // Declared before the loop, which is built on a reference to it: members are destroyed in
  // reverse, so the loop goes first.
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::FrameLoop> loop;
  // Neither this pointer nor the next owns anything; both point into the physics of the scene made
  // in the constructor.
  engine::PhysicsWorld* world = nullptr;
  btDiscreteDynamicsWorld* dynamics = nullptr;
  std::vector<Cast> casts;
  std::vector<engine::RaycastHit> hits;

  Bench() {
    engine::Project::Load();
    engine = std::make_unique<engine::Engine>();
    loop = std::make_unique<engine::FrameLoop>(*engine);
    engine->scenes().SetActive(std::make_unique<engine::Scene>("bench"));
    engine::Scene& scene = *engine->activeScene();
    auto& ground = scene.CreateObject("Ground");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0.
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    for (int side = 0; side < 4; ++side) {  // walls keep the pile together
      auto& wall = scene.CreateObject("Wall");
      float a = side * 90.0f;
      // Turning the offset by 0, 90, 180 and 270 degrees puts a wall on each side. Its inner face
      // is at 6.5 - 0.5 = 6, outside the outermost body centres at 4.5 * 1.1 = 4.95 plus jitter.
      wall.transform().SetPositionAndRotation(engine::math::Euler(0, a, 0) * glm::vec3(0, 3, 6.5f),
                                              engine::math::Euler(0, a, 0));
      wall.AddComponent<engine::BoxCollider>().SetSize({14, 6, 1});
    }
    // The fixed seed gives the same generator sequence in each run, for the jitter here and the
    // casts below.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    for (int i = 0; i < kBodies; ++i) {
      // Five layers of 10 by 10: body 237 gets x = 7, z = 3, y = 2 and so starts near (2.75, 2.8,
      // -1.65).
      int x = i % 10, z = (i / 10) % 10, y = i / 100;
      auto& o = scene.CreateObject("Body");
      o.transform().SetPosition({(x - 4.5f) * 1.1f + jitter(rng), 0.6f + y * 1.1f, (z - 4.5f) * 1.1f + jitter(rng)});
      switch (i % 3) {
        case 0: o.AddComponent<engine::BoxCollider>().SetSize(glm::vec3(0.9f)); break;
        case 1: o.AddComponent<engine::SphereCollider>().SetRadius(0.45f); break;
        default: {
          auto& c = o.AddComponent<engine::CapsuleCollider>();
          c.SetRadius(0.3f);
          c.SetHeight(1.0f);
          c.SetDirection(i % 2 == 0 ? 0 : 2);
        }
      }
      o.AddComponent<engine::Rigidbody>().mass = 1 + (i % 5);
    }
    world = &engine::PhysicsWorld::Of(scene);
    // The loop below reaches only bodies that are already in Bullet's object array, so a first
    // step runs before it.
    world->Simulate(kStep);
    dynamics = &world->backend()->dynamics();
    // A pile at rest would fall asleep and cost nothing: keep every body awake.
    auto& objects = dynamics->getCollisionObjectArray();
    // upcast gives null for a collision object that is not a rigid body, and static bodies do not
    // move, so both are passed over.
    for (int i = 0; i < objects.size(); ++i)
      if (auto* rb = btRigidBody::upcast(objects[i]); rb && !rb->isStaticObject())
        rb->setActivationState(DISABLE_DEACTIVATION);
    // 150 steps of 0.02 are 3 simulated seconds.
    for (int i = 0; i < 150; ++i) StepOurs();  // settle

    std::uniform_real_distribution<float> across(-6, 6), height(0.5f, 5);
    // Ten entries, matching the i % 10 below: 200 casts go through the table 20 times, which makes
    // 40 Ray, 40 Sphere and 20 of each other kind.
    const CastKind mix[] = {CastKind::Ray,    CastKind::Ray,       CastKind::RayAll,  CastKind::Sphere,
                            CastKind::Sphere, CastKind::SphereAll, CastKind::Capsule, CastKind::CapsuleAll,
                            CastKind::Box,    CastKind::BoxAll};
    for (int i = 0; i < kCasts; ++i) {
      CastKind k = mix[i % 10];
      // Rays and spheres fall from y = 10 to -10, through the pile and the ground. Capsules and
      // boxes cross from x = -8, just outside the wall whose outer face is at -7, to x = 12.
      bool down = k == CastKind::Ray || k == CastKind::RayAll || k == CastKind::Sphere || k == CastKind::SphereAll;
      Cast c;
      c.kind = k;
      c.origin = down ? glm::vec3(across(rng), 10, across(rng)) : glm::vec3(-8, height(rng), across(rng));
      c.direction = down ? glm::vec3(0, -1, 0) : glm::vec3(1, 0, 0);
      c.reach = 20;
      casts.push_back(c);
    }
  }

  void StepOurs() {
    world->Simulate(kStep);
    world->AfterSimulate();
  }

  // Runs the whole list and returns the hit count, which the callers hand to DoNotOptimize so that
  // the work is not dropped. A new CastKind needs a case here, or it would be skipped silently.
  int CastOurs() {
    using engine::Physics;
    engine::RaycastHit hit;
    int found = 0;
    for (const Cast& c : casts) {
      // The capsule's end centres lie 0.3 either side of the origin, 0.6 apart, the same shape as
      // the btCapsuleShape in CastBullet.
      glm::vec3 up(0, 0.3f, 0);
      switch (c.kind) {
        case CastKind::Ray: found += Physics::Raycast(c.origin, c.direction, hit, c.reach); break;
        case CastKind::RayAll: found += Physics::RaycastAll(hits, c.origin, c.direction, c.reach); break;
        case CastKind::Sphere: found += Physics::SphereCast(c.origin, 0.3f, c.direction, hit, c.reach); break;
        case CastKind::SphereAll: found += Physics::SphereCastAll(hits, c.origin, 0.3f, c.direction, c.reach); break;
        case CastKind::Capsule:
          found += Physics::CapsuleCast(c.origin - up, c.origin + up, 0.3f, c.direction, hit, c.reach);
          break;
        case CastKind::CapsuleAll:
          found += Physics::CapsuleCastAll(hits, c.origin - up, c.origin + up, 0.3f, c.direction, c.reach);
          break;
        case CastKind::Box:
          found += Physics::BoxCast(c.origin, glm::vec3(0.3f), c.direction, hit, engine::math::kIdentity, c.reach);
          break;
        case CastKind::BoxAll:
          found += Physics::BoxCastAll(hits, c.origin, glm::vec3(0.3f), c.direction, engine::math::kIdentity, c.reach);
          break;
      }
    }
    return found;
  }

  // What a program using Bullet by itself would write for the same casts.
  struct AllConvex : btCollisionWorld::ConvexResultCallback {
    btAlignedObjectArray<btCollisionWorld::LocalConvexResult> results;
    // Bullet takes the returned fraction as the new limit of the sweep. Returning
    // m_closestHitFraction without lowering it keeps it at its initial 1, so farther hits are
    // still reported after a near one.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
      results.push_back(r);
      return m_closestHitFraction;
    }
  };

  // Mirrors CastOurs cast by cast; sizes changed in one must be changed in the other, or the ratio
  // compares different work.
  int CastBullet() {
    btSphereShape sphere(0.3f);
    // Bullet's capsule height is the distance between the end centres, without the caps: 0.6 here,
    // 1.2 from tip to tip.
    btCapsuleShape capsule(0.3f, 0.6f);
    btBoxShape box(btVector3(0.3f, 0.3f, 0.3f));
    int found = 0;
    for (const Cast& c : casts) {
      btVector3 from(c.origin.x, c.origin.y, c.origin.z);
      // Bullet takes two end points instead of a direction and a length: a ray from (2, 10, 1)
      // down with reach 20 ends at (2, -10, 1).
      glm::vec3 e = c.origin + c.direction * c.reach;
      btVector3 to(e.x, e.y, e.z);
      // Both rotations are the identity, so the shape only slides and does not turn on the way.
      btTransform tf(btQuaternion::getIdentity(), from), tt(btQuaternion::getIdentity(), to);
      switch (c.kind) {
        case CastKind::Ray: {
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          dynamics->rayTest(from, to, cb);
          found += cb.hasHit();
          break;
        }
        case CastKind::RayAll: {
          btCollisionWorld::AllHitsRayResultCallback cb(from, to);
          dynamics->rayTest(from, to, cb);
          found += cb.m_collisionObjects.size();
          break;
        }
        case CastKind::Sphere:
        case CastKind::Capsule:
        case CastKind::Box: {
          btCollisionWorld::ClosestConvexResultCallback cb(from, to);
          // The casts to a common pointer type are needed because the branches of ?: have
          // unrelated shape classes.
          const btConvexShape* s = c.kind == CastKind::Sphere    ? static_cast<btConvexShape*>(&sphere)
                                   : c.kind == CastKind::Capsule ? static_cast<btConvexShape*>(&capsule)
                                                                 : static_cast<btConvexShape*>(&box);
          dynamics->convexSweepTest(s, tf, tt, cb);
          found += cb.hasHit();
          break;
        }
        // Takes SphereAll, CapsuleAll and BoxAll. Any kind added to the enum without its own case
        // would land here and be swept as a box.
        default: {
          AllConvex cb;
          const btConvexShape* s = c.kind == CastKind::SphereAll    ? static_cast<btConvexShape*>(&sphere)
                                   : c.kind == CastKind::CapsuleAll ? static_cast<btConvexShape*>(&capsule)
                                                                    : static_cast<btConvexShape*>(&box);
          dynamics->convexSweepTest(s, tf, tt, cb);
          found += cb.results.size();
        }
      }
    }
    return found;
  }
};

// Built on the first call and shared from then on, so the pile carries its state from one
// benchmark into the next.
Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_StepThroughOurLayer(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    b.StepOurs();
    benchmark::DoNotOptimize(b.CastOurs());
  }
}

void BM_StepThroughBullet(benchmark::State& state) {
  Bench& b = TheBench();
  for (auto _ : state) {
    // With 0 as the maximum of substeps Bullet makes one step of exactly kStep, instead of saving
    // up time for fixed substeps of its own.
    b.dynamics->stepSimulation(kStep, 0);
    benchmark::DoNotOptimize(b.CastBullet());
  }
}

// Each on its own, on the same pile (settled and kept awake).
BENCHMARK(BM_StepThroughOurLayer)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_StepThroughBullet)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The ratio: the two ways alternated step by step, so that both see the same pile and the same
// load on a shared machine; medians of each way's step times.
double InterleavedRatio(int rounds) {
  // Each round advances the pile twice, once each way, so 150 rounds are 300 steps. The result is
  // above 1 when our layer is slower: 1.25 means a quarter more time.
  Bench& b = TheBench();
  using Clock = std::chrono::steady_clock;
  std::vector<double> ours, bullet;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    b.StepOurs();
    benchmark::DoNotOptimize(b.CastOurs());
    // This one reading ends our time and starts Bullet's, leaving no gap between the two.
    auto t1 = Clock::now();
    b.dynamics->stepSimulation(kStep, 0);
    benchmark::DoNotOptimize(b.CastBullet());
    auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double>(t1 - t0).count());
    bullet.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  // nth_element only puts the middle value in its place, reordering the vector. For 150 times that
  // is v[75], the upper of the two middle ones. The vector must not be empty, so rounds has to be
  // at least 1.
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return median(ours) / median(bullet);
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv. A filter given there limits only
  // RunSpecifiedBenchmarks; the ratio is measured after it regardless.
  benchmark::Initialize(&argc, argv);
  TheBench();  // set up before timing
  benchmark::RunSpecifiedBenchmarks();
  std::printf("physics overhead ratio: %.3f\n", InterleavedRatio(150));
  benchmark::Shutdown();
  return 0;
}
