// A scene object: a name, a tag, a physics layer, an active flag, a transform and an ordered list
// of components. Objects belong to a scene; they are created by the scene (from files, templates
// or copies of other objects) and destroyed by it at the end of the frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Scene;

class SceneObject final : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  // Moves on whenever any object's layer changes, so that what is sorted by layer (the physics
  // world's objects, for queries) knows to sort again.
  static uint64_t layerChanges();

  Scene& scene() const { return *scene_; }
  Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Components, in order; the transform is always the first.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->template SetKnownType<T>();
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  // Depth-first from this object; inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // This object, then its parents.
  template <class T>
  T* GetComponentInParent() const;

  // The hierarchy, seen from objects.
  SceneObject* parentObject() const;
  int childCount() const;
  SceneObject& child(int index) const;

  // Whether a component of this object may override the hook (ComponentHooks): the hooks of
  // every component it has had, so false means none takes it.
  bool MayTake(uint32_t hook) const { return (hooks_ & hook) != 0; }

  // Set when the object is destroyed; it goes away at the end of the frame.
  bool destroyed() const { return destroyRequested_; }

  // Called by Transform when the parent changes: the active state in the hierarchy may follow.
  void OnParentChanged();

 private:
  friend class Scene;
  friend class Component;
  Component& Attach(std::unique_ptr<Component> component);
  void RefreshActive();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  uint64_t order_ = 0;
  uint32_t hooks_ = 0;  // creation order in its scene: scene order without an index to keep up
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0, n = childCount(); i < n; ++i)
    if (T* t = child(i).GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (int i = 0, n = childCount(); i < n; ++i)
    for (T* t : child(i).GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parentObject())
    if (T* c = o->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
