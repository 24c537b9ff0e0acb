/*
 * Runs the job system's two entry points on real worker threads. Index ranges are split into
 * pieces and handed to a callback, whose effects are gathered in shared state and checked once the
 * call has returned. The transform variant goes further: workers fill a pose buffer, and the poses
 * then end up in the scene's transforms. Both are also made to throw inside one piece, which must
 * surface at the call.
 */
#include "engine/platform/JobSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "support/TestWorld.h"

namespace {

TEST(JobSystem, ParallelForCoversEveryIndexOnceInTheAskedNumberOfPieces) {
  struct Case {
    size_t count, chunks, expectedPieces;
  };
  // The expected number of pieces is the smaller of items and chunks: 10 items in 64 chunks give
  // 10 pieces, and 0 items never call the function.
  for (Case c : {Case{1000, 64, 64}, Case{10, 64, 10}, Case{1, 64, 1}, Case{0, 64, 0}, Case{7, 1, 1}}) {
    std::vector<std::atomic<int>> hits(c.count);
    std::mutex m;
    std::set<std::pair<size_t, size_t>> pieces;
    engine::JobSystem::ParallelFor(c.count, c.chunks, [&](size_t begin, size_t end) {
      {
        std::lock_guard<std::mutex> lock(m);
        pieces.insert({begin, end});
      }
      // Atomic counters let an index visited by two pieces be counted without a data race; the set
      // above would merge two equal ranges into one entry.
      for (size_t i = begin; i < end; ++i) ++hits[i];
    });
    EXPECT_EQ(pieces.size(), c.expectedPieces) << c.count << " items";
    for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(hits[i], 1) << "index " << i << " of " << c.count;
    for (auto [begin, end] : pieces) EXPECT_LT(begin, end);
  }
}

TEST(JobSystem, AnExceptionInAPieceReachesTheCaller) {
  EXPECT_THROW(engine::JobSystem::ParallelFor(100, 64,
                                              [](size_t begin, size_t) {
                                                if (begin == 0) throw std::runtime_error("bad piece");
                                              }),
               std::runtime_error);
}

TEST(JobSystem, PosesWorkedOutOnWorkersAreWrittenToTheirTransforms) {
  // Enough transforms for the work to be shared out, a child under each: it follows its parent.
  testing_support::TestWorld world;
  std::vector<engine::Transform*> transforms;
  for (int i = 0; i < 3000; ++i) {
    engine::SceneObject& o = world.scene().CreateObject("O" + std::to_string(i));
    world.scene().CreateObject("Child", &o.transform()).transform().SetLocalPosition({0, 1, 0});
    transforms.push_back(&o.transform());
  }
  std::vector<engine::WorldPose> scratch;
  engine::JobSystem::ParallelForTransforms(
      transforms, 64,
      [](size_t begin, size_t end, engine::WorldPose* poses) {
        // The pose buffer is indexed by the transform's own index, not from the start of the
        // piece.
        for (size_t i = begin; i < end; ++i) poses[i] = {{float(i), 0, 0}, engine::math::Euler(0, float(i), 0)};
      },
      scratch);
  for (size_t i = 0; i < transforms.size(); ++i) {
    ASSERT_EQ(transforms[i]->position(), glm::vec3(float(i), 0, 0));
    ASSERT_LT(engine::math::Angle(transforms[i]->rotation(), engine::math::Euler(0, float(i), 0)), 1e-3f);
    // The parent turns about y only, so the child's offset along y is unchanged: child 7 sits at
    // (7, 1, 0).
    ASSERT_LT(glm::length(transforms[i]->GetChild(0)->position() - glm::vec3(float(i), 1, 0)), 1e-5f);
  }
}

TEST(JobSystem, AFailingPoseComputationStopsTheWritesAndReachesTheCaller) {
  testing_support::TestWorld world;
  std::vector<engine::Transform*> transforms;
  for (int i = 0; i < 4000; ++i) transforms.push_back(&world.scene().CreateObject("O").transform());
  std::vector<engine::WorldPose> scratch;
  EXPECT_THROW(engine::JobSystem::ParallelForTransforms(
                   transforms, 64,
                   [](size_t begin, size_t end, engine::WorldPose* poses) {
                     if (begin == 0) throw std::runtime_error("bad piece");
                     for (size_t i = begin; i < end; ++i) poses[i].position = {1, 1, 1};
                   },
                   scratch),
               std::runtime_error);
  // Index 0 belongs to the piece that threw, so its transform must still be at the origin.
  EXPECT_EQ(transforms.front()->position(), glm::vec3(0.0f)) << "the failed piece is not written";
}

}  // namespace
