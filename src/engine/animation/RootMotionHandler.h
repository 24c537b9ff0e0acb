// A component that takes over the root motion of the animator on its object derives from this as
// well as from Component, and overrides Component::OnAnimatorMove:
//
//   class ThirdPersonSystem : public TimeRewindable, public engine::RootMotionHandler { ...
//     void OnAnimatorMove() override { ... animator.deltaPosition() ... }
//
// With such a component on the object (enabled or not) the animator moves nothing itself: it
// calls OnAnimatorMove on the enabled components and leaves the motion to them. Without one, the
// animator applies its motion when applyRootMotion is set. Declaring it, rather than guessing from
// an override, keeps the rule visible where the handler is written.
#pragma once

namespace engine {

class RootMotionHandler {
 public:
  virtual ~RootMotionHandler() = default;
};

}  // namespace engine
