#include "engine/platform/JobSystem.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "engine/core/Transform.h"

namespace engine {

void JobSystem::ParallelFor(size_t count, size_t chunks, const RangeBody& body) {
  if (count == 0) return;
  chunks = std::clamp<size_t>(chunks, 1, count);
  if (chunks == 1) {
    body(0, count);
    return;
  }
  // Exactly `chunks` pieces: piece j covers [j * count / chunks, (j + 1) * count / chunks). A
  // simple partitioner over the piece numbers keeps TBB from splitting or merging them.
  tbb::parallel_for(
      tbb::blocked_range<size_t>(0, chunks, 1),
      [&](const tbb::blocked_range<size_t>& r) {
        for (size_t j = r.begin(); j != r.end(); ++j) body(j * count / chunks, (j + 1) * count / chunks);
      },
      tbb::simple_partitioner());
}

void JobSystem::ParallelForTransforms(std::span<Transform* const> transforms, size_t chunks, const PoseBody& compute,
                                      std::vector<WorldPose>& scratch) {
  if (scratch.size() < transforms.size()) scratch.resize(transforms.size());
  WorldPose* poses = scratch.data();
  ParallelFor(transforms.size(), chunks, [&](size_t begin, size_t end) { compute(begin, end, poses); });
  ApplyPoses(transforms, poses);
}

void JobSystem::ApplyPoses(std::span<Transform* const> transforms, const WorldPose* poses) {
  // The transforms are scattered over the heap: ask for the next ones early so that the writes
  // do not wait on memory one after the other.
  constexpr size_t kAhead = 8;
  const size_t n = transforms.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(transforms[i + kAhead], 1);
    transforms[i]->SetPositionAndRotation(poses[i].position, poses[i].rotation);
  }
}

int JobSystem::Concurrency() { return tbb::info::default_concurrency(); }

}  // namespace engine
