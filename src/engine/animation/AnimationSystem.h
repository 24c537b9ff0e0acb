// The scene's animation system: runs the animators and clip players of the scene. Animators in
// AnimatePhysics mode update in every physics step after the OnPhysicsStep hooks (so root motion
// reaches the body before the simulation), pose their figure as it is drawn each frame and put
// their step's pose back before the next step's hooks; the others, and the clip players, update
// once per frame after the timed sequences. Components register themselves while enabled; the order is the order in
// which they were enabled.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class Animator;
class Animation;

class AnimationSystem : public SceneSystem {
 public:
  void Add(Animator& animator);
  void Remove(Animator& animator);
  void Add(Animation& player);
  void Remove(Animation& player);

  void BeforePhysicsHooks() override;
  void AfterPhysicsHooks() override;
  void FrameAnimation() override;

  size_t animatorCount() const;

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animation>> players_;
};

}  // namespace engine
