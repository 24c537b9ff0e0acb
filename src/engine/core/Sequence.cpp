#include "engine/core/Sequence.h"

#include "engine/core/Time.h"

namespace engine {

void Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  p.done = true;
  if (p.parent && !p.starting) {
    Handle parent = p.parent;
    parent.promise().child = {};
    // The parent may destroy this sequence as it goes on: nothing of it is touched after this.
    parent.resume();
  }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

bool Sequence::await_suspend(Handle parent) noexcept {
  promise_type& child = h_.promise();
  child.parent = parent;
  parent.promise().child = h_;
  child.starting = true;
  h_.resume();
  // The child waits (the parent with it) or has ended; either way it is suspended and only the
  // parent, not running now, could destroy it.
  child.starting = false;
  if (!h_.done()) return true;
  parent.promise().child = {};
  return false;
}

void Sequence::await_resume() {
  // An error kept in the child's promise surfaces here, at the parent's co_await.
  if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
  auto& w = h.promise().wait;
  w.kind = Sequence::WaitKind::Seconds;
  // Reads the double clock directly, since Time::time() is a float and switches clocks inside a
  // physics step.
  w.until = Time::state().time + seconds;
  w.setFrame = Time::frameCount();
}

void WaitRealtime::await_suspend(Sequence::Handle h) const noexcept {
  auto& w = h.promise().wait;
  w.kind = Sequence::WaitKind::Realtime;
  w.until = Time::realtimeSinceStartup() + seconds;
  w.setFrame = Time::frameCount();
}

void WaitFrames::await_suspend(Sequence::Handle h) const noexcept {
  auto& w = h.promise().wait;
  w.kind = Sequence::WaitKind::Frames;
  w.setFrame = Time::frameCount();
  // Started in frame 10, a wait of 4 ends at frame 14; zero or less counts as 1.
  w.frame = w.setFrame + (frames < 1 ? 1 : frames);
}

void NextPhysicsStep::await_suspend(Sequence::Handle h) const noexcept {
  auto& w = h.promise().wait;
  w.kind = Sequence::WaitKind::PhysicsStep;
  w.setFrame = Time::frameCount();
  w.setStep = Time::physicsStepCount();
}

}  // namespace engine
