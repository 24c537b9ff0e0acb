/*
 * Connects a component to its scene: enabling and sequences go through the Scene, while type names
 * and method calls by name rest on the registry and Describe. enabledHookDone_ pairs each OnEnable
 * with one OnDisable.
 */
#include "engine/core/Component.h"

#include <atomic>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"

namespace engine {

Component::~Component() = default;

int NextComponentTypeSlot() {
  static std::atomic<int> next{0};
  return next++;
}

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (!object_) return;
  Scene& s = object_->scene();
  s.NoteChange();
  // Outside a running, active object only the flag changes, and no hook runs from here.
  if (!created_ || destroyRequested_ || !object_->activeInHierarchy() || !s.activated() || s.tearingDown_) return;
  if (on) {
    // Set before the hook, so isActiveAndEnabled() is already true inside OnEnable, and likewise
    // already false inside OnDisable.
    enabledHookDone_ = true;
    Scene::CallHook(*this, &Component::OnEnable, "OnEnable");
    if (!started_) s.pendingStart_.push_back(this);
  } else if (enabledHookDone_) {
    enabledHookDone_ = false;
    Scene::CallHook(*this, &Component::OnDisable, "OnDisable");
  }
}

std::string Component::TypeName() const { return ComponentRegistry::NameOf(typeid(*this)); }

bool Component::InvokeMethod(const std::string& name, const MethodArg& arg) {
  // Describe runs with an invoking Fields, so the list that names the methods also dispatches
  // them.
  Fields f = Fields::Invoker(name, arg);
  Describe(f);
  return f.invoked();
}

SequenceId Component::StartSequence(Sequence sequence) { return scene().StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceId id) { scene().StopSequence(id); }
void Component::StopAllSequences() { scene().StopSequences(*this); }
bool Component::IsSequenceRunning(SequenceId id) const { return scene().IsSequenceRunning(id); }

}  // namespace engine
