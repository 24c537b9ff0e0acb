// A scene: the objects of one level or screen, their per-scene systems and timed sequences.
//
// The order in which a frame calls the hooks is written once, in engine/loop/FrameLoop.h.
//
// Components added to an active scene at run time are created at once (OnCreate, OnEnable) and
// started before their first frame or physics step. Hooks run in scene order: objects in the
// order they were made (files list parents before children), components in object order.
// An exception thrown by a hook is logged as an error and the frame goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Sequence.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool activated() const { return activated_; }
  // True while the scene is being destroyed: systems then skip work meant for a live scene
  // (the physics world delivers no exit callbacks to a scene that is going away).
  bool tearingDown() const { return tearingDown_; }
  // Moves on whenever game code may have changed the scene: each frame phase, objects and
  // components coming, going, switching on or off. What is worked out from the scene between two
  // such moments (the canvas layout) can be reused.
  uint64_t changeCount() const { return changeCount_; }
  void NoteChange() { ++changeCount_; }

  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Marks the object (and its children) or the component destroyed; it goes at the end of the frame.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  // Copies of an object's subtree: components and their described fields; references inside the
  // subtree point into the copy, references outside keep their targets. Defined with the scene files.
  SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
  SceneObject& Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                           Transform* parent = nullptr);
  // A new copy of a template of assets/templates/NAME.json; throws SceneError on a bad file.
  SceneObject& InstantiateTemplate(const std::string& templateName, Transform* parent = nullptr);

  // All objects in scene order, including inactive ones.
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  SceneObject* Find(std::string_view name) const;  // first active object of that name
  SceneObject* FindWithTag(const std::string& tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(const std::string& tag) const;
  // The objects carrying a tag other than "Untagged", in scene order, including inactive ones and
  // those destroyed this frame (callers filter); kept up to date as tags change, so that looking
  // objects up by tag (the main camera, the player, every frame) never scans the scene.
  const std::vector<SceneObject*>& ObjectsTagged(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // Every component of the scene that is a T, in scene order, including disabled ones and those
  // on inactive or destroyed objects (callers filter); kept up to date as components come and go,
  // so systems that walk one kind of component every frame (canvases, renderers) never scan the
  // scene. The list must not be held across adding components.
  template <class T>
  const std::vector<Component*>& ComponentsOfType() const;

  template <class T>
  T& System() const;

  // The transforms that watch their moves (Transform::WatchMoves) and moved since the list was
  // last cleared, each once, in the order they first moved; destroyed ones leave it at the end
  // of the frame.
  const std::vector<Transform*>& movedTransforms() const { return moved_; }
  void ClearMovedTransforms();

  // Frame phases (the engine's frame loop calls these).
  void Activate();
  void RunStarts();
  void PhysicsStep();
  void Frame();
  void EndFrame();

  // Sequences.
  SequenceId StartSequence(Component& owner, Sequence sequence);
  void StopSequence(SequenceId id);
  void StopSequences(const Component& owner);
  bool IsSequenceRunning(SequenceId id) const;

  // Runs a hook of a component, logging (not propagating) an exception it throws.
  static void CallHook(Component& c, void (Component::*hook)(), const char* hookName);
  template <class F>
  static void Guard(Component& c, const char* hookName, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      ReportHookError(c, hookName, e.what());
    }
  }
  static void ReportHookError(Component& c, const char* hookName, const char* what);

 private:
  friend class SceneObject;
  friend class Component;
  friend class SceneManager;
  friend class Transform;
  struct Running {
    Component* owner;
    Sequence::Handle root;
    SequenceId id;
    bool stopped = false;
    bool running = false;
  };
  // Kinds of hooks the scene keeps a list of callers for.
  enum HookList { kFrameList, kPhysicsList, kLateList, kHookLists };
  struct TypeIndex {
    const std::type_info* type;
    bool (*matches)(Component&);
    std::unordered_map<const std::type_info*, bool> known;  // by dynamic type
    std::vector<Component*> items;
  };
  template <class T>
  static bool IsA(Component& c) {
    return dynamic_cast<T*>(&c) != nullptr;
  }
  const std::vector<Component*>& IndexOf(const std::type_info& type, bool (*matches)(Component&)) const;
  static bool Matches(TypeIndex& index, Component& c);
  static bool InSceneOrder(const Component* a, const Component* b);
  void Attached(Component& c);
  void MergeAttached();
  void ForgetDestroyed();
  template <class F>
  void ForEachHooked(HookList list, F&& f);
  void CreateComponent(Component& c);
  void ActivationChanged(SceneObject& o, bool nowActive);
  void TagChanged(SceneObject& o, const std::string& oldTag);
  void ResumeSequences(bool physicsStep);
  void ResumeOne(Running& r);
  void ReapSequences();
  SceneSystem* FindSystem(const std::type_info& type) const;

  std::string name_;
  bool activated_ = false;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<std::unique_ptr<SceneSystem>> systems_;
  std::vector<Component*> pendingStart_;
  bool destroyPending_ = false;
  std::vector<std::unique_ptr<Running>> sequences_;
  SequenceId nextSequenceId_ = 1;
  bool tearingDown_ = false;
  std::vector<Component*> hookLists_[kHookLists];
  std::vector<Component*> attached_;  // waiting to join the hook lists at the next dispatch
  mutable std::vector<std::unique_ptr<TypeIndex>> indices_;
  std::unordered_map<std::string, std::vector<SceneObject*>> tagged_;  // by tag, in scene order
  std::vector<Transform*> moved_;
  uint64_t changeCount_ = 0;
  uint64_t nextObjectOrder_ = 0;
  uint64_t nextComponentSerial_ = 0;
};

template <class T>
const std::vector<Component*>& Scene::ComponentsOfType() const {
  static_assert(std::is_base_of_v<Component, T>);
  return IndexOf(typeid(T), &IsA<T>);
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  if constexpr (std::is_base_of_v<Component, T>) {
    for (Component* c : ComponentsOfType<T>()) {
      const SceneObject& o = c->object();
      if (c->destroyed() || o.destroyed() || (!includeInactive && !o.activeInHierarchy())) continue;
      return static_cast<T*>(c);
    }
    return nullptr;
  }
  for (auto& o : objects_) {
    if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  if constexpr (std::is_base_of_v<Component, T>) {
    for (Component* c : ComponentsOfType<T>()) {
      const SceneObject& o = c->object();
      if (c->destroyed() || o.destroyed() || (!includeInactive && !o.activeInHierarchy())) continue;
      out.push_back(static_cast<T*>(c));
    }
    return out;
  }
  for (auto& o : objects_) {
    if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
    for (T* t : o->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class T>
T& Scene::System() const {
  static_assert(std::is_base_of_v<SceneSystem, T>);
  return *static_cast<T*>(FindSystem(typeid(T)));
}

}  // namespace engine
