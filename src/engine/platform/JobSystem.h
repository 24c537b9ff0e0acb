// The job system: parallel loops on oneTBB's worker threads. The calling thread takes part and
// returns only when every piece is done, so a frame can fan work out and carry on with the
// results. The main user is the rewind playback, which interpolates the pose of every recorded
// object each frame: ParallelForTransforms is the parallel-for over the transforms of many
// objects.
//
// Transform setters are not thread-safe (they bump a shared version counter and mark children
// dirty), so workers never write a transform: they compute world poses into an array, and the
// poses are written on the calling thread once every chunk is done.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Transform;

struct WorldPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
};

class JobSystem {
 public:
  // body(begin, end) for consecutive ranges that cover [0, count): `chunks` ranges of near-equal
  // size (fewer when there are fewer items than chunks). The ranges run in any order, on any
  // thread; the call returns when all have run. An exception thrown by a body cancels the ranges
  // not yet begun and is thrown again on the calling thread.
  using RangeBody = std::function<void(size_t begin, size_t end)>;
  static void ParallelFor(size_t count, size_t chunks, const RangeBody& body);

  // compute(begin, end, poses) fills poses[i] with the new world pose of transforms[i] for every
  // i in [begin, end), split into `chunks` ranges that run on worker threads and on the calling
  // thread; it may read anything that no one writes meanwhile but must not touch a transform.
  // Every transform gets its pose on the calling thread, in index order, a range as soon as it is
  // done, so the writes overlap the computing. Pieces hold at least 512 poses (fewer, larger
  // pieces than asked for when there are not enough): smaller ones are not worth waking workers
  // for, and a loop of less than two such pieces is all done on the calling thread. `scratch` holds the poses; keeping
  // it alive across frames saves an allocation per call. An exception thrown by compute stops the writes (the ranges
  // written before it stay) and is thrown again once every range has finished.
  using PoseBody = std::function<void(size_t begin, size_t end, WorldPose* poses)>;
  static void ParallelForTransforms(std::span<Transform* const> transforms, size_t chunks, const PoseBody& compute,
                                    std::vector<WorldPose>& scratch);

  // Writes poses[i] to transforms[i] on the calling thread (the second half of the call above).
  static void ApplyPoses(std::span<Transform* const> transforms, const WorldPose* poses);

  // Threads that may run pieces of one loop, the calling thread included (within any limit set
  // with tbb::global_control).
  static int Concurrency();
};

}  // namespace engine
