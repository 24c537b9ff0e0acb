/*
 * Keeps the lists of enabled animators and clip players and drives each at the right point of the
 * frame. Around a physics step, the first hook puts step poses back and the second advances the
 * components that animate with physics. FrameAnimation advances the others and only poses the
 * physics-mode animators for drawing. Removal empties a slot and the next update compacts it away,
 * so lists may hold empty references in between.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

// Ahead of the physics world (rank 100), so that root motion set in this step reaches the bodies
// whatever the physics world does in its own hooks before the simulation.
ENGINE_REGISTER_SCENE_SYSTEM(engine::AnimationSystem, 50);

namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  // A component already listed keeps its place, so adding it twice does not make it update twice
  // in a step.
  for (auto& r : list)
    if (r.get() == &item) return;
  list.emplace_back(&item);
}

template <class T>
void RemoveFrom(std::vector<Ref<T>>& list, T& item) {
  for (auto& r : list)
    if (r.get() == &item) r.reset();  // compacted after the walk, which may be running now
}

template <class T>
void Compact(std::vector<Ref<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
}

}  // namespace

void AnimationSystem::Add(Animator& a) { AddOnce(animators_, a); }
void AnimationSystem::Remove(Animator& a) { RemoveFrom(animators_, a); }
void AnimationSystem::Add(Animation& p) { AddOnce(players_, p); }
void AnimationSystem::Remove(Animation& p) { RemoveFrom(players_, p); }

size_t AnimationSystem::animatorCount() const {
  // Slots emptied since the last compaction are still in the list and must not be counted.
  return std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return bool(r); });
}

void AnimationSystem::BeforePhysicsHooks() {
  for (auto& r : animators_)
    if (Animator* a = r.get(); a && a->updateMode == Animator::UpdateMode::AnimatePhysics) a->RestoreStepPose();
}

void AnimationSystem::AfterPhysicsHooks() {
  Compact(animators_);
  // The update walks a copy, because events and hooks run from it may enable other animators, and
  // growing the vector being walked would invalidate the loop. One added meanwhile waits for the
  // next walk. One disabled meanwhile is still in the copy, so the active check is made just
  // before each update.
  std::vector<Ref<Animator>> list = animators_;
  float dt = Time::fixedDeltaTime();
  for (auto& r : list) {
    Animator* a = r.get();
    if (!a || !a->isActiveAndEnabled() || a->updateMode != Animator::UpdateMode::AnimatePhysics) continue;
    Scene::Guard(*a, "animation", [&] { a->Update(dt); });
  }
  Compact(players_);
  std::vector<Ref<Animation>> players = players_;
  for (auto& r : players) {
    Animation* p = r.get();
    if (!p || !p->isActiveAndEnabled() || !p->animatePhysics) continue;
    Scene::Guard(*p, "animation", [&] { p->Advance(dt); });
  }
}

void AnimationSystem::FrameAnimation() {
  Compact(animators_);
  std::vector<Ref<Animator>> list = animators_;
  for (auto& r : list) {
    Animator* a = r.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    if (a->updateMode == Animator::UpdateMode::AnimatePhysics) {
      // Its clips already advanced in the physics steps. Calling Update here as well would move it
      // twice.
      Scene::Guard(*a, "animation", [&] { a->PoseForFrame(); });
      continue;
    }
    // Unscaled time lets an animator run on at normal speed while game time is slowed or stopped.
    float dt = a->updateMode == Animator::UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Scene::Guard(*a, "animation", [&] { a->Update(dt); });
  }
  Compact(players_);
  std::vector<Ref<Animation>> players = players_;
  for (auto& r : players) {
    Animation* p = r.get();
    if (!p || !p->isActiveAndEnabled() || p->animatePhysics) continue;
    float dt = p->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    Scene::Guard(*p, "animation", [&] { p->Advance(dt); });
  }
}

}  // namespace engine
