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

#include <string>
#include <typeinfo>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class Fields;
class Collider;
struct Collision;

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
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyRequested_; }

  // The registered component name ("BoxCollider", "JumpAbility"), or the C++ name if unregistered.
  std::string TypeName() const;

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
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledHookDone_ = false;  // OnEnable has run and OnDisable has not
  bool destroyRequested_ = false;
};

}  // namespace engine

#include "engine/core/SceneObject.h"
