// Timed sequences: C++20 coroutines owned by a component, the engine's way of writing "wait
// three seconds, then ...". A sequence function returns engine::Sequence and awaits:
//
//   co_await WaitSeconds(3);     // scaled game time
//   co_await WaitRealtime(0.5);  // unscaled time
//   co_await NextFrame();
//   co_await WaitFrames(4);
//   co_await NextPhysicsStep();  // resumes after the next physics step
//   co_await OtherSequence();    // runs another sequence to its end
//
// Sequences waiting on time or frames resume in the frame, after every OnFrame. A wait is never
// over in the frame it started in. Component::StartSequence runs a sequence at once up to its
// first wait. A sequence that throws is stopped and the exception is logged as an error.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/Coroutine.h"

namespace engine {

using SequenceId = uint64_t;

class Sequence {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  enum class WaitKind { None, Seconds, Realtime, Frames, PhysicsStep };
  struct Wait {
    WaitKind kind = WaitKind::None;
    double until = 0;      // seconds (Seconds, Realtime)
    int64_t frame = 0;     // frame count at which it is over (Frames)
    int64_t setFrame = 0;  // frame the wait started in
    int64_t setStep = 0;   // physics step count when the wait started
  };

  // At its end a nested sequence resumes the one awaiting it, unless it ended while that one was
  // still starting it (Sequence::await_suspend), which then carries on by itself. Resuming by
  // call rather than by handing over the handle (symmetric transfer) needs no tail calls, which
  // older phone browsers' WebAssembly lacks; the stack grows by one call per level of nesting.
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Wait wait;
    Handle child;
    Handle parent;
    std::exception_ptr error;
    bool done = false;
    bool starting = false;  // being run by its parent's co_await, up to its first wait

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  // Awaiting a sequence runs it nested inside the awaiting one: at once, up to its first wait
  // (the awaiting one goes on at once if it has ended by then).
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  bool await_suspend(Handle parent) noexcept;
  void await_resume();

  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitRealtime {
  double seconds;
  explicit WaitRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitFrames {
  int frames;
  explicit WaitFrames(int n) : frames(n) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct NextFrame : WaitFrames {
  NextFrame() : WaitFrames(1) {}
};

struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace engine
