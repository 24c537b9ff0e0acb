/*
 * Drives the life of scene objects: creation, hooks, coroutine sequences, lookups by type and tag,
 * and deletion. Activate runs the first OnCreate and OnEnable calls; after that PhysicsStep and
 * Frame run pending OnStart calls, then walk hook lists kept in scene order, with the systems'
 * stages and the sequences in fixed places between them. Destroy and the stop calls only set
 * marks, which the walks respect; EndFrame does the deleting. Hook lists, type indices and tag
 * lists hold raw pointers, so each must drop an object or component before it is freed.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// What every object is tagged with until it is given a tag: not worth an index of its own.
const std::string kUntagged = "Untagged";
}  // namespace

// ---- systems registry ----

namespace {
struct SystemEntry {
  int rank;
  const std::type_info* type;
  SceneSystemRegistry::Factory factory;
};
// A local static exists by the first call, so registrations made from static initialisers in other
// source files do not depend on initialisation order.
std::vector<SystemEntry>& SystemEntries() {
  static std::vector<SystemEntry> entries;
  return entries;
}
}  // namespace

bool SceneSystemRegistry::Register(int rank, const std::type_info& type, Factory factory) {
  auto& e = SystemEntries();
  e.push_back({rank, &type, factory});
  // The stable sort keeps systems of equal rank in registration order. Scenes copy this order when
  // constructed, so a later registration does not reach a scene that already exists.
  std::stable_sort(e.begin(), e.end(), [](const SystemEntry& a, const SystemEntry& b) { return a.rank < b.rank; });
  return true;
}

// ---- scene ----

Scene::Scene(std::string name) : name_(std::move(name)) {
  for (const SystemEntry& e : SystemEntries()) {
    auto sys = e.factory();
    sys->scene_ = this;
    systems_.push_back(std::move(sys));
  }
}

Scene::~Scene() {
  tearingDown_ = true;
  // Coroutine frames go first, while the components and objects that their locals may refer to are
  // still alive.
  for (auto& r : sequences_)
    if (r->root) r->root.destroy();
  sequences_.clear();
  // A scene that was not activated has run no hooks, so it owes none here. All OnDisable calls
  // come before the first OnDestroy, so no component is disabled after another has been told it is
  // destroyed.
  if (activated_) {
    for (auto& o : objects_) {
      for (auto& c : o->components_) {
        if (c->enabledHookDone_) {
          c->enabledHookDone_ = false;
          CallHook(*c, &Component::OnDisable, "OnDisable");
        }
      }
    }
    for (auto& o : objects_)
      for (auto& c : o->components_)
        if (c->created_ && c.get() != &o->transform()) CallHook(*c, &Component::OnDestroy, "OnDestroy");
  }
  // Children hold no pointers that their destructors follow, so any order is fine; objects go
  // before the systems their components were registered with.
  for (auto& list : hookLists_) list.clear();
  attached_.clear();
  indices_.clear();
  tagged_.clear();
  moved_.clear();
  objects_.clear();
  systems_.clear();
}

// Compares exact dynamic types, so asking for a base class of a registered system throws.
SceneSystem* Scene::FindSystem(const std::type_info& type) const {
  for (auto& s : systems_) {
    const SceneSystem& system = *s;  // unique_ptr's operator* in typeid reads as a side effect
    if (typeid(system) == type) return s.get();
  }
  throw std::logic_error(std::string("no scene system of type ") + type.name());
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  // The order number must be set before Attached, which sorts the transform by it. Objects are
  // held by unique_ptr, so the returned reference survives growth of the list and ends when
  // EndFrame deletes the object.
  o.order_ = nextObjectOrder_++;
  Attached(o.transform());
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

void Scene::CallHook(Component& c, void (Component::*hook)(), const char* hookName) {
  try {
    (c.*hook)();
  } catch (const std::exception& e) {
    ReportHookError(c, hookName, e.what());
  }
}

void Scene::ReportHookError(Component& c, const char* hookName, const char* what) {
  Log::Error(c.TypeName() + "." + hookName + " on \"" + c.object().name() + "\": " + what);
}

// ---- hook lists and type indices ----

bool Scene::InSceneOrder(const Component* a, const Component* b) {
  // Object creation order decides first, then the order of attaching: a component with serial 40
  // on object 3 comes before one with serial 12 on object 5. A component added late to an old
  // object thus sorts with that object.
  if (a->object_->order_ != b->object_->order_) return a->object_->order_ < b->object_->order_;
  return a->serial_ < b->serial_;
}

// Asks the index's test once per dynamic type and remembers the answer, so the test must depend on
// the type alone. The component must be fully constructed, since typeid inside a base constructor
// names the base.
bool Scene::Matches(TypeIndex& index, Component& c) {
  const std::type_info* dynamicType = &typeid(c);
  auto it = index.known.find(dynamicType);
  if (it == index.known.end()) it = index.known.emplace(dynamicType, index.matches(c)).first;
  return it->second;
}

// Every component passes here when it joins an object of this scene.
void Scene::Attached(Component& c) {
  ++changeCount_;
  c.serial_ = nextComponentSerial_++;
  if (c.hooks_ & (kHookFrame | kHookPhysicsStep | kHookLateFrame)) attached_.push_back(&c);
  for (auto& index : indices_) {
    if (!Matches(*index, c)) continue;
    auto& items = index->items;
    // New components usually belong last and are appended; one added to an older object is
    // inserted at its place instead, so the index stays in scene order.
    if (items.empty() || InSceneOrder(items.back(), &c))
      items.push_back(&c);
    else
      items.insert(std::upper_bound(items.begin(), items.end(), &c, InSceneOrder), &c);
  }
}

const std::vector<Component*>& Scene::IndexOf(const std::type_info& type, bool (*matches)(Component&)) const {
  // The first request for a type scans the whole scene; afterwards Attached and ForgetDestroyed
  // keep the index current. The returned reference stays valid as more indices are added, but its
  // contents change, and components marked for destruction remain in it until EndFrame.
  for (auto& index : indices_)
    if (index->type == &type) return index->items;
  auto index = std::make_unique<TypeIndex>();
  index->type = &type;
  index->matches = matches;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (Matches(*index, *c)) index->items.push_back(c.get());
  indices_.push_back(std::move(index));
  return indices_.back()->items;
}

// Components attached since the last dispatch join the hook lists; none of them could have been
// called before now (they start at the beginning of a phase), so scene order is kept.
void Scene::MergeAttached() {
  if (attached_.empty()) return;
  static constexpr uint32_t kBits[kHookLists] = {kHookFrame, kHookPhysicsStep, kHookLateFrame};
  std::stable_sort(attached_.begin(), attached_.end(), InSceneOrder);
  for (int l = 0; l < kHookLists; ++l) {
    auto& list = hookLists_[l];
    size_t mid = list.size();
    for (Component* c : attached_)
      if (c->hooks_ & kBits[l]) list.push_back(c);
    // Both halves are sorted, so a merge is needed only if the first new entry belongs before the
    // last old one. With object orders 1, 4, 7 and new 5, 9 it gives 1, 4, 5, 7, 9; with new 8, 9
    // nothing moves.
    if (mid > 0 && mid < list.size() && InSceneOrder(list[mid], list[mid - 1]))
      std::inplace_merge(list.begin(), list.begin() + static_cast<long>(mid), list.end(), InSceneOrder);
  }
  attached_.clear();
}

void Scene::ForgetDestroyed() {
  // Reads the component and its object, so this must run before EndFrame frees either.
  auto dying = [](Component* c) { return c->destroyRequested_ || c->object_->destroyRequested_; };
  for (auto& list : hookLists_) std::erase_if(list, dying);
  std::erase_if(attached_, dying);
  for (auto& index : indices_) std::erase_if(index->items, dying);
}

template <class F>
void Scene::ForEachHooked(HookList list, F&& f) {
  MergeAttached();
  // Components attached by the hooks wait in attached_, and removals happen at the end of the
  // frame, so the list stays as it is while it is walked.
  const std::vector<Component*>& l = hookLists_[list];
  for (size_t i = 0, n = l.size(); i < n; ++i) {
    Component* c = l[i];
    const SceneObject* o = c->object_;
    // Checked at the moment of each call, because an earlier hook in the same walk may have
    // destroyed, disabled or deactivated a later component.
    if (o->destroyRequested_ || !o->activeInHierarchy_) continue;
    if (!c->enabledHookDone_ || !c->started_ || c->destroyRequested_) continue;
    f(*c);
  }
}

void Scene::CreateComponent(Component& c) {
  if (c.created_) return;
  // Set before the hook, so that a nested call cannot run OnCreate twice.
  c.created_ = true;
  CallHook(c, &Component::OnCreate, "OnCreate");
  // Tested after OnCreate, which may itself have disabled or destroyed the component or
  // deactivated its object.
  if (c.enabled_ && !c.enabledHookDone_ && !c.destroyRequested_ && c.object().activeInHierarchy()) {
    c.enabledHookDone_ = true;
    CallHook(c, &Component::OnEnable, "OnEnable");
  }
  // Listed even when not enabled; RunStarts drops such entries.
  pendingStart_.push_back(&c);
}

void Scene::ActivationChanged(SceneObject& o, bool nowActive) {
  ++changeCount_;
  // Before activation there is nothing to call, since Activate looks at the active state itself;
  // during teardown the destructor calls the hooks.
  if (!activated_ || tearingDown_ || o.destroyRequested_) return;
  if (nowActive) {
    // Walked by index with the size read anew, since a hook may add components to this object and
    // move the vector's storage.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.destroyRequested_ || !o.activeInHierarchy_) continue;
      // An object that was inactive when the scene was activated gets its OnCreate here, on first
      // becoming active.
      if (!c.created_) {
        CreateComponent(c);
      } else if (c.enabled_ && !c.enabledHookDone_) {
        c.enabledHookDone_ = true;
        CallHook(c, &Component::OnEnable, "OnEnable");
        if (!c.started_) pendingStart_.push_back(&c);
      }
    }
  } else {
    // Deactivation ends the object's sequences for good; activating it again does not resume them.
    for (auto& r : sequences_)
      if (&r->owner->object() == &o) r->stopped = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.enabledHookDone_) {
        c.enabledHookDone_ = false;
        CallHook(c, &Component::OnDisable, "OnDisable");
      }
    }
  }
}

void Scene::Activate() {
  if (activated_) return;
  activated_ = true;
  std::vector<Component*> order;
  for (auto& o : objects_) {
    if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
    for (auto& c : o->components_)
      if (c.get() != &o->transform()) order.push_back(c.get());
  }
  // Higher priority is created first, and equal priorities keep scene order.
  std::stable_sort(order.begin(), order.end(),
                   [](Component* a, Component* b) { return a->CreationPriority() > b->CreationPriority(); });
  // Hooks may destroy components later in this snapshot; a Ref to a freed one reads as null, where
  // a plain pointer would dangle.
  std::vector<Ref<Component>> refs(order.begin(), order.end());
  for (auto& r : refs) {
    Component* c = r.get();
    if (c && !c->destroyRequested_ && c->object().activeInHierarchy()) CreateComponent(*c);
  }
}

void Scene::RunStarts() {
  ++changeCount_;
  // The size is read each round, so components created by an OnStart are started in the same pass.
  // Handled entries are set to null and removed after the loop, which keeps the indices steady
  // while hooks append.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    if (c->started_ || c->destroyRequested_) {
      pendingStart_[i] = nullptr;
      continue;
    }
    if (!c->enabledHookDone_) {
      // Enabling it lists it again (SetEnabled, activation), so it need not wait here and be
      // looked at twice a frame.
      pendingStart_[i] = nullptr;
      continue;
    }
    c->started_ = true;
    pendingStart_[i] = nullptr;
    CallHook(*c, &Component::OnStart, "OnStart");
  }
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

// Pending starts run first, so a component's OnStart precedes its first OnPhysicsStep. Each stage
// finishes for all systems before the next begins, and sequences waiting for a physics step resume
// after the simulation.
void Scene::PhysicsStep() {
  ++changeCount_;
  RunStarts();
  for (auto& s : systems_) s->BeforePhysicsHooks();
  ForEachHooked(kPhysicsList, [](Component& c) { CallHook(c, &Component::OnPhysicsStep, "OnPhysicsStep"); });
  for (auto& s : systems_) s->AfterPhysicsHooks();
  for (auto& s : systems_) s->Simulate(Time::fixedDeltaTime());
  for (auto& s : systems_) s->AfterSimulate();
  ResumeSequences(true);
}

void Scene::Frame() {
  ++changeCount_;
  RunStarts();
  ForEachHooked(kFrameList, [](Component& c) { CallHook(c, &Component::OnFrame, "OnFrame"); });
  // Sequences resume between OnFrame and the systems' animation, so OnLateFrame sees the results
  // of both.
  ResumeSequences(false);
  for (auto& s : systems_) s->FrameAnimation();
  ForEachHooked(kLateList, [](Component& c) { CallHook(c, &Component::OnLateFrame, "OnLateFrame"); });
  for (auto& s : systems_) s->AfterLateFrame();
}

void Scene::Destroy(SceneObject& object) {
  if (object.destroyRequested_) return;
  // Marked before the recursion into children. The memory stays until EndFrame, so pointers held
  // by code running this frame do not dangle meanwhile.
  object.destroyRequested_ = true;
  destroyPending_ = true;
  ++changeCount_;
  for (auto& c : object.components_) c->destroyRequested_ = true;
  for (auto& r : sequences_)
    if (&r->owner->object() == &object) r->stopped = true;
  for (int i = 0; i < object.childCount(); ++i) Destroy(object.child(i));
}

void Scene::Destroy(Component& component) {
  // A transform cannot go without its object, so destroying it destroys the whole object with its
  // children.
  if (&component == &component.object().transform()) {
    Destroy(component.object());
    return;
  }
  if (component.destroyRequested_) return;
  component.destroyRequested_ = true;
  destroyPending_ = true;
  ++changeCount_;
  StopSequences(component);
}

void Scene::EndFrame() {
  // Between frames anyone may change the scene (a test, the program): nothing worked out during
  // this frame is taken for the next one.
  ++changeCount_;
  ReapSequences();
  if (!destroyPending_) return;
  destroyPending_ = false;
  // Hooks first, for everything that goes; then take it out of the hierarchy and delete it.
  std::vector<Component*> dying;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->destroyRequested_) dying.push_back(c.get());
  // As in the destructor, everything dying is disabled before anything gets OnDestroy, and nothing
  // has been freed yet, so these hooks can still reach one another.
  for (Component* c : dying) {
    if (c->enabledHookDone_) {
      c->enabledHookDone_ = false;
      CallHook(*c, &Component::OnDisable, "OnDisable");
    }
  }
  for (Component* c : dying)
    if (c->created_ && c != &c->object().transform()) CallHook(*c, &Component::OnDestroy, "OnDestroy");
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [](Component* c) { return c && c->destroyRequested_; }),
                      pendingStart_.end());
  // Each running sequence holds a plain pointer to its owner, so its coroutine must be gone before
  // the owner is deleted below.
  for (auto& r : sequences_)
    if (r->owner->destroyRequested_) r->stopped = true;
  ReapSequences();
  ForgetDestroyed();
  std::erase_if(moved_, [](Transform* t) { return t->object().destroyRequested_; });
  for (auto& o : objects_) {
    if (o->destroyRequested_) {
      if (o->tag() != kUntagged) std::erase(tagged_[o->tag()], o.get());
      Transform* p = o->transform().parent();
      // A surviving parent has to drop its pointer to the child; a parent that is dying too goes
      // in the same pass and needs no update.
      if (p && !p->object().destroyRequested_) {
        auto& siblings = const_cast<std::vector<Transform*>&>(p->children());
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &o->transform()), siblings.end());
      }
    } else {
      auto& comps = o->components_;
      comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return c->destroyRequested_; }),
                  comps.end());
    }
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyRequested_; }),
                 objects_.end());
}

SceneObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (!o->destroyRequested_ && o->activeInHierarchy_ && o->name() == name) return o.get();
  return nullptr;
}

void Scene::TagChanged(SceneObject& o, const std::string& oldTag) {
  // The object already carries its new tag, so the old one is passed in to find the list to leave.
  if (oldTag != kUntagged) std::erase(tagged_[oldTag], &o);
  if (o.tag() == kUntagged) return;
  auto& list = tagged_[o.tag()];
  auto later = [](const SceneObject* a, const SceneObject* b) { return a->order_ < b->order_; };
  // Inserted by creation order rather than by when the tag was set: an object of order 5 joining 2
  // and 9 lands between them. FindWithTag therefore returns the earliest created active match.
  list.insert(std::upper_bound(list.begin(), list.end(), &o, later), &o);
}

const std::vector<SceneObject*>& Scene::ObjectsTagged(const std::string& tag) const {
  static const std::vector<SceneObject*> kNone;
  // The list includes inactive objects and those marked for destruction, so callers filter it.
  // Untagged objects are not listed, which is why the two lookups below scan the scene for that
  // tag.
  auto it = tagged_.find(tag);
  return it == tagged_.end() ? kNone : it->second;
}

SceneObject* Scene::FindWithTag(const std::string& tag) const {
  if (tag == kUntagged) {
    for (auto& o : objects_)
      if (!o->destroyRequested_ && o->activeInHierarchy_ && o->tag() == tag) return o.get();
    return nullptr;
  }
  for (SceneObject* o : ObjectsTagged(tag))
    if (!o->destroyRequested_ && o->activeInHierarchy_) return o;
  return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(const std::string& tag) const {
  std::vector<SceneObject*> out;
  if (tag == kUntagged) {
    for (auto& o : objects_)
      if (!o->destroyRequested_ && o->activeInHierarchy_ && o->tag() == tag) out.push_back(o.get());
    return out;
  }
  for (SceneObject* o : ObjectsTagged(tag))
    if (!o->destroyRequested_ && o->activeInHierarchy_) out.push_back(o);
  return out;
}

void Scene::ClearMovedTransforms() {
  for (Transform* t : moved_) t->listedMoved_ = false;
  moved_.clear();
}

// ---- sequences ----

SequenceId Scene::StartSequence(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return 0;
  if (!owner.object().activeInHierarchy() || owner.destroyRequested_) {
    Log::Warning("a sequence of " + owner.TypeName() + " on \"" + owner.object().name() +
                 "\" was not started: the object is inactive");
    return 0;
  }
  auto r = std::make_unique<Running>();
  r->owner = &owner;
  r->root = sequence.Release();
  r->id = nextSequenceId_++;
  SequenceId id = r->id;
  // The body may start further sequences and make the vector reallocate; the Running itself is on
  // the heap and stays put.
  Running* raw = r.get();
  sequences_.push_back(std::move(r));
  // The body runs up to its first wait before the id is returned, so a short sequence may already
  // have finished by then.
  ResumeOne(*raw);
  return id;
}

void Scene::ResumeOne(Running& r) {
  // The running flag blocks a nested resume: resuming a coroutine that is not suspended is
  // undefined behaviour.
  if (r.stopped || r.running || !r.root || r.root.done()) return;
  // Only the innermost child is suspended at a wait of its own, so that is the one to resume.
  Sequence::Handle inner = r.root;
  while (inner.promise().child) inner = inner.promise().child;
  inner.promise().wait = {};
  r.running = true;
  inner.resume();
  r.running = false;
  if (r.root.done()) {
    r.stopped = true;
    // The exception was stored in the promise; it is rethrown here just to read its message for
    // the log.
    if (r.root.promise().error) {
      try {
        std::rethrow_exception(r.root.promise().error);
      } catch (const std::exception& e) {
        ReportHookError(*r.owner, "sequence", e.what());
      } catch (...) {
        ReportHookError(*r.owner, "sequence", "unknown exception");
      }
    }
  }
}

void Scene::ResumeSequences(bool physicsStep) {
  int64_t frame = Time::frameCount();
  // Sequences started during this pass have already run to their first wait, so they are left for
  // a later pass.
  size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    Running* r = sequences_[i].get();
    if (r->stopped || r->running) continue;
    Sequence::Handle inner = r->root;
    while (inner.promise().child) inner = inner.promise().child;
    const Sequence::Wait& w = inner.promise().wait;
    bool ready = false;
    if (physicsStep) {
      // A wait set at step count 12 is met once the count reaches 13, so it cannot end within the
      // step that set it.
      ready = w.kind == Sequence::WaitKind::PhysicsStep && Time::physicsStepCount() > w.setStep;
    } else {
      switch (w.kind) {
        // Even a wait of zero seconds lasts until a later frame. The 1e-9 absorbs rounding in
        // summed times: with until at 2.0, a clock at 1.9999999999 counts as there.
        case Sequence::WaitKind::Seconds: ready = frame > w.setFrame && Time::state().time >= w.until - 1e-9; break;
        case Sequence::WaitKind::Realtime:
          ready = frame > w.setFrame && Time::realtimeSinceStartup() >= w.until - 1e-9;
          break;
        case Sequence::WaitKind::Frames: ready = frame >= w.frame; break;
        case Sequence::WaitKind::None: ready = true; break;
        case Sequence::WaitKind::PhysicsStep: break;
      }
    }
    if (ready) ResumeOne(*r);
  }
  ReapSequences();
}

void Scene::ReapSequences() {
  for (auto& r : sequences_) {
    // A sequence that stops itself is still executing, and destroying a coroutine that is not
    // suspended is undefined behaviour, so it is kept until a pass after it has suspended.
    if (r->stopped && !r->running && r->root) {
      r->root.destroy();
      r->root = {};
    }
  }
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](auto& r) { return !r->root; }),
                   sequences_.end());
}

void Scene::StopSequence(SequenceId id) {
  // Marks it without freeing it, so a sequence can stop itself or another in the middle of a pass;
  // an unknown id does nothing.
  for (auto& r : sequences_)
    if (r->id == id) r->stopped = true;
}

void Scene::StopSequences(const Component& owner) {
  for (auto& r : sequences_)
    if (r->owner == &owner) r->stopped = true;
}

bool Scene::IsSequenceRunning(SequenceId id) const {
  // A stopped sequence reports false at once, even before it is reaped, and so does an id whose
  // entry is gone.
  for (auto& r : sequences_)
    if (r->id == id) return !r->stopped;
  return false;
}

}  // namespace engine
