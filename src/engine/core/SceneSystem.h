// A per-scene system: the physics world, the animators, the canvases. Each registered system is
// created with every scene, in the order of its rank, and called at fixed points of the frame
// (BeforePhysicsHooks, AfterPhysicsHooks, Simulate, AfterSimulate, FrameAnimation, AfterLateFrame;
// where each comes is written in engine/loop/FrameLoop.h).
//
//   ENGINE_REGISTER_SCENE_SYSTEM(engine::PhysicsWorld, 100);
#pragma once

#include <memory>
#include <typeinfo>

namespace engine {

class Scene;

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  Scene& scene() const { return *scene_; }

  virtual void BeforePhysicsHooks() {}
  virtual void AfterPhysicsHooks() {}
  virtual void Simulate(float /*step*/) {}
  virtual void AfterSimulate() {}
  virtual void FrameAnimation() {}
  virtual void AfterLateFrame() {}

 private:
  friend class Scene;
  Scene* scene_ = nullptr;
};

class SceneSystemRegistry {
 public:
  using Factory = std::unique_ptr<SceneSystem> (*)();
  static bool Register(int rank, const std::type_info& type, Factory factory);
  template <class T>
  static bool RegisterType(int rank) {
    return Register(rank, typeid(T), []() -> std::unique_ptr<SceneSystem> { return std::make_unique<T>(); });
  }
};

#define ENGINE_SYSTEM_CONCAT_INNER(a, b) a##b
#define ENGINE_SYSTEM_CONCAT(a, b) ENGINE_SYSTEM_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_SCENE_SYSTEM(Type, rank)                                                    \
  [[maybe_unused]] static const bool ENGINE_SYSTEM_CONCAT(engine_system_registered_, __COUNTER__) = \
      ::engine::SceneSystemRegistry::RegisterType<Type>(rank)

}  // namespace engine
