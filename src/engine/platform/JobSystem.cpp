#include "engine/platform/JobSystem.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Transform.h"

// The browser build has no threads (and no oneTBB): its loops run on the calling thread, piece by
// piece in order, which gives the same results.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define RETRO_JOB_THREADS 1
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>
#endif

namespace engine {

namespace {

// A piece of the pose loop holds at least this many poses: handing out smaller ones costs more
// than the work they share (a rewind step with more threads would be slower than with one), and
// a loop of fewer than two pieces runs on the calling thread.
constexpr size_t kMinPiecePoses = 512;

size_t PieceBegin(size_t piece, size_t count, size_t pieces) { return piece * count / pieces; }

#if defined(__SANITIZE_THREAD__)
// oneTBB is not built with ThreadSanitizer, which then cannot see a piece being handed to a worker
// and reports every piece as a race with its own setting up. Under it the helpers are plain
// threads, started and joined here, which it follows; how the pieces are cut, claimed, computed
// and written stays the same code.
class Helpers {
 public:
  ~Helpers() { Wait(); }
  template <class F>
  void Run(F f) {
    threads_.emplace_back(std::move(f));
  }
  void Wait() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  std::vector<std::thread> threads_;
};
#elif RETRO_JOB_THREADS
class Helpers {
 public:
  ~Helpers() { group_.wait(); }
  template <class F>
  void Run(F f) {
    group_.run(std::move(f));
  }
  void Wait() { group_.wait(); }

 private:
  tbb::task_group group_;
};
#endif

}  // namespace

void JobSystem::ParallelFor(size_t count, size_t chunks, const RangeBody& body) {
  if (count == 0) return;
  chunks = std::clamp<size_t>(chunks, 1, count);
  if (chunks == 1) {
    body(0, count);
    return;
  }
#if !RETRO_JOB_THREADS
  for (size_t j = 0; j < chunks; ++j) body(PieceBegin(j, count, chunks), PieceBegin(j + 1, count, chunks));
#elif defined(__SANITIZE_THREAD__)
  // Pieces claimed in turn by the calling thread and its helpers; the first failure stops the
  // claiming and is thrown again here, as TBB's loop does.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto claim = [&] {
    for (size_t j; !failed.load() && (j = next.fetch_add(1)) < chunks;) {
      try {
        body(PieceBegin(j, count, chunks), PieceBegin(j + 1, count, chunks));
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureLock);
        if (!failure) failure = std::current_exception();
        failed.store(true);
      }
    }
  };
  {
    Helpers helpers;
    for (size_t w = 0; w + 1 < std::min<size_t>(chunks, static_cast<size_t>(Concurrency())); ++w) helpers.Run(claim);
    claim();
  }
  if (failure) std::rethrow_exception(failure);
#else
  // Exactly `chunks` pieces: a simple partitioner over the piece numbers keeps TBB from splitting
  // or merging them.
  tbb::parallel_for(
      tbb::blocked_range<size_t>(0, chunks, 1),
      [&](const tbb::blocked_range<size_t>& r) {
        for (size_t j = r.begin(); j != r.end(); ++j)
          body(PieceBegin(j, count, chunks), PieceBegin(j + 1, count, chunks));
      },
      tbb::simple_partitioner());
#endif
}

void JobSystem::ParallelForTransforms(std::span<Transform* const> transforms, size_t chunks, const PoseBody& compute,
                                      std::vector<WorldPose>& scratch) {
  const size_t count = transforms.size();
  if (count == 0) return;
  if (scratch.size() < count) scratch.resize(count);
  WorldPose* poses = scratch.data();
  chunks = std::clamp<size_t>(chunks, 1, std::max<size_t>(1, count / kMinPiecePoses));
  if (chunks == 1 || Concurrency() == 1) {
    compute(0, count, poses);
    ApplyPoses(transforms, poses);
    return;
  }
#if RETRO_JOB_THREADS

  // Workers claim pieces in turn and compute them; the calling thread writes the finished pieces
  // in order as they come in, and computes pieces itself whenever the next one to write is not
  // ready. The writes, which only this thread may do, so overlap the computing. Workers never
  // touch a transform, so the two never meet.
  std::atomic<size_t> nextPiece{0};
  std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[chunks]);
  for (size_t j = 0; j < chunks; ++j) done[j].store(false, std::memory_order_relaxed);
  std::exception_ptr failure;  // read only once every piece is done
  std::mutex failureLock;
  std::atomic<bool> failed{false};
  auto runPiece = [&](size_t j) {
    try {
      compute(PieceBegin(j, count, chunks), PieceBegin(j + 1, count, chunks), poses);
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
    done[j].store(true, std::memory_order_release);
  };
  auto claim = [&] {
    for (size_t j; (j = nextPiece.fetch_add(1, std::memory_order_relaxed)) < chunks;) runPiece(j);
  };

  Helpers workers;
  const size_t helpers = std::min<size_t>(chunks - 1, static_cast<size_t>(std::max(1, Concurrency() - 1)));
  for (size_t w = 0; w < helpers; ++w) workers.Run(claim);
  for (size_t j = 0; j < chunks; ++j) {
    while (!done[j].load(std::memory_order_acquire)) {
      size_t k = nextPiece.fetch_add(1, std::memory_order_relaxed);
      if (k < chunks)
        runPiece(k);
      else
        std::this_thread::yield();
    }
    if (failed.load(std::memory_order_relaxed)) continue;  // nothing more is written once a piece failed
    const size_t begin = PieceBegin(j, count, chunks), end = PieceBegin(j + 1, count, chunks);
    ApplyPoses(transforms.subspan(begin, end - begin), poses + begin);
  }
  workers.Wait();
  if (failure) std::rethrow_exception(failure);
#endif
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

int JobSystem::Concurrency() {
#if !RETRO_JOB_THREADS
  return 1;
#else
  const auto limit = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
  return static_cast<int>(std::min<size_t>(static_cast<size_t>(tbb::info::default_concurrency()), limit));
#endif
}

}  // namespace engine
