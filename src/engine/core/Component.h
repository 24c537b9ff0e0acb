// A component: a piece of behaviour or data attached to a scene object.
//
// Hooks are virtual and empty by default. The scene calls them in the frame order of the engine
// (engine/loop/FrameLoop.h). A component's creation step (OnCreate) runs once, when its object is first active
// in the hierarchy, whether or not the component is enabled. Every other hook runs only while the
// component is enabled and its object is active in the hierarchy: OnEnable/OnDisable on each
// switch, OnStart once before the component's first frame or physics step, then the per-frame and
// per-step hooks. Constructors must not touch the scene: a loaded scene builds every component
// first and reads its fields, and only then creates them.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Fields;
class Collider;
struct Collision;

// The hooks a component type overrides, found from the type itself (a hook whose nearest
// declaration is Component's own is the empty default), so that the scene, the physics and the
// animators call only the components that do something in a hook. A type the engine never saw
// statically (neither registered nor added through AddComponent<T>) counts as overriding all.
enum ComponentHooks : uint32_t {
  kHookFrame = 1u << 0,
  kHookPhysicsStep = 1u << 1,
  kHookLateFrame = 1u << 2,
  kHookTrigger = 1u << 3,    // any of OnTriggerEnter, OnTriggerStay, OnTriggerExit
  kHookCollision = 1u << 4,  // any of OnCollisionEnter, OnCollisionStay, OnCollisionExit
  kHookAnimatorMove = 1u << 5,
  kHookAnimatorIK = 1u << 6,
  kHookAll = (1u << 7) - 1,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled, created, and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return enabledHookDone_ && !destroyRequested_; }
  bool created() const { return created_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyRequested_; }

  // The hooks this component's type overrides (ComponentHooks bits).
  uint32_t hooks() const { return hooks_; }
  bool Takes(uint32_t hook) const { return (hooks_ & hook) != 0; }
  // Set by whoever creates the component knowing its type (AddComponent<T>, the registry).
  template <class T>
  void SetKnownType();
  // A dense number of the component's type when it was made knowing it, else -1.
  int typeSlot() const { return typeSlot_; }

  // The registered component name ("BoxCollider", "JumpAbility"), or the C++ name if unregistered.
  std::string TypeName() const;

  // Defined with the scene object (engine/core/SceneObject.h), which a caller includes.
  template <class T>
  T* GetComponent() const;

  // The tuned fields, described once under their file names; also lists named methods that
  // animation events and designer-wired event lists can call (Fields::Method).
  virtual void Describe(Fields&) {}

  // Calls a method named in Describe; false if this component has none of that name.
  bool InvokeMethod(const std::string& name, const struct MethodArg& arg);

  // Components with a higher priority are created first when a scene starts (the event bus).
  virtual int CreationPriority() const { return 0; }

  // Lifecycle hooks.
  virtual void OnCreate() {}
  virtual void OnStart() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateFrame() {}

  // Physics callbacks, delivered after each physics step.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}

  // Animation callbacks: root motion of the animator on this object, and its IK pass per layer.
  virtual void OnAnimatorMove() {}
  virtual void OnAnimatorIK(int /*layer*/) {}

  // Timed sequences owned by this component; they stop when its object is deactivated or
  // destroyed. StartSequence runs the sequence at once up to its first wait.
  SequenceId StartSequence(Sequence sequence);
  void StopSequence(SequenceId id);
  void StopAllSequences();
  bool IsSequenceRunning(SequenceId id) const;

 private:
  friend class SceneObject;
  friend class Scene;

  SceneObject* object_ = nullptr;
  uint32_t hooks_ = kHookAll;
  int typeSlot_ = -1;
  uint64_t serial_ = 0;  // attach order, for keeping the scene's hook lists in scene order
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookDone_ = false;  // OnEnable has run and OnDisable has not
  bool destroyRequested_ = false;
};

// A hook counts as overridden unless naming it on T plainly finds Component's own (a private or
// ambiguous declaration in between makes the test fail, which errs on the side of calling it).
template <class Sig>
using ComponentHookPtr = Sig Component::*;
#define ENGINE_HOOK_IS_DEFAULT(T, hook, Sig) \
  (requires { requires std::is_same_v<decltype(&T::hook), ComponentHookPtr<Sig>>; })

template <class T>
constexpr uint32_t HooksOf() {
  // A type only declared would find no hooks to compare and count as overriding all of them.
  static_assert(sizeof(T) > 0, "HooksOf needs the whole class of the type");
  uint32_t h = 0;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnFrame, void())) h |= kHookFrame;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnPhysicsStep, void())) h |= kHookPhysicsStep;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnLateFrame, void())) h |= kHookLateFrame;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnTriggerEnter, void(Collider&)) ||
      !ENGINE_HOOK_IS_DEFAULT(T, OnTriggerStay, void(Collider&)) ||
      !ENGINE_HOOK_IS_DEFAULT(T, OnTriggerExit, void(Collider&)))
    h |= kHookTrigger;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnCollisionEnter, void(const Collision&)) ||
      !ENGINE_HOOK_IS_DEFAULT(T, OnCollisionStay, void(const Collision&)) ||
      !ENGINE_HOOK_IS_DEFAULT(T, OnCollisionExit, void(const Collision&)))
    h |= kHookCollision;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnAnimatorMove, void())) h |= kHookAnimatorMove;
  if (!ENGINE_HOOK_IS_DEFAULT(T, OnAnimatorIK, void(int))) h |= kHookAnimatorIK;
  return h;
}
#undef ENGINE_HOOK_IS_DEFAULT

int NextComponentTypeSlot();
template <class T>
int ComponentTypeSlot() {
  static const int slot = NextComponentTypeSlot();
  return slot;
}

template <class T>
void Component::SetKnownType() {
  hooks_ = HooksOf<T>();
  typeSlot_ = ComponentTypeSlot<T>();
}

// dynamic_cast<T*>(c) for component lookups by type: for a type made knowing it, the answer is
// worked out once per pair of types (per thread) and then read from a table, since a failing
// dynamic_cast walks the whole class hierarchy comparing type names.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_base_of_v<Component, T> && requires(Component * p) { static_cast<T*>(p); }) {
    const int slot = c->typeSlot();
    if (slot < 0) return dynamic_cast<T*>(c);
    thread_local std::vector<int8_t> known;  // by slot: 0 not asked yet, 1 a T, -1 not a T
    if (static_cast<size_t>(slot) >= known.size()) known.resize(static_cast<size_t>(slot) + 1, 0);
    int8_t& k = known[static_cast<size_t>(slot)];
    if (k == 0) k = dynamic_cast<T*>(c) ? 1 : -1;
    return k > 0 ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace engine
