/*
 * Carries out changes to a scene object and passes them on: component, tag and activation changes
 * go to the owning scene, layer changes only to a shared counter. Parent and child lookups go
 * through the transform, which the constructor makes first. The active state is cached per object
 * and pushed down the subtree when an own flag or a parent changes.
 */
#include "engine/core/SceneObject.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->SetKnownType<Transform>();
  t->object_ = this;
  // The transform does not go through Attach, so it is marked created and started by hand.
  t->created_ = true;
  t->started_ = true;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  scene_->TagChanged(*this, old);
}

namespace {
uint64_t g_layerChanges = 0;
}  // namespace

uint64_t SceneObject::layerChanges() { return g_layerChanges; }

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must be 0 to 31");
  if (layer != layer_) ++g_layerChanges;
  layer_ = layer;
}

SceneObject* SceneObject::parentObject() const {
  Transform* p = transform_->parent();
  return p ? &p->object() : nullptr;
}

int SceneObject::childCount() const { return transform_->childCount(); }
SceneObject& SceneObject::child(int index) const { return transform_->GetChild(index)->object(); }

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  hooks_ |= c.hooks_;
  components_.push_back(std::move(component));
  scene_->Attached(c);
  if (scene_->activated() && activeInHierarchy_ && !destroyRequested_) scene_->CreateComponent(c);
  return c;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

void SceneObject::OnParentChanged() {
  scene_->NoteChange();
  RefreshActive();
}

void SceneObject::RefreshActive() {
  SceneObject* p = parentObject();
  bool now = activeSelf_ && (!p || p->activeInHierarchy_);
  // Children depend only on this result and their own flags, so an unchanged one ends the walk:
  // switching off a child of an inactive parent stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  scene_->ActivationChanged(*this, now);
  for (int i = 0; i < childCount(); ++i) child(i).RefreshActive();
}

}  // namespace engine
