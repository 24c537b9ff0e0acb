#include "engine/physics/ContactTracker.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

// Whether `c` still is a part of `o` (it may have moved to another body or left the world).
bool PartOf(const Collider* c, const PhysicsObject& o) {
  if (!c) return false;
  if (o.kind != PhysicsObject::Kind::Body) return o.collider == c;
  for (Collider* x : o.children)
    if (x == c) return true;
  return false;
}

Rigidbody* BodyOf(const PhysicsObject& o) { return o.body; }

}  // namespace

ContactTracker::ContactTracker(Scene& scene) : scene_(scene) {}

int ContactTracker::Find(PhysicsObject& a, PhysicsObject& b) const {
  PhysicsObject& shorter = a.contacts.size() <= b.contacts.size() ? a : b;
  PhysicsObject* other = &shorter == &a ? &b : &a;
  for (auto& [o, index] : shorter.contacts)
    if (o == other) return index;
  return -1;
}

int ContactTracker::Create(PhysicsObject& a, PhysicsObject& b, bool trigger) {
  int index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  r = Record{};
  r.a = &a;
  r.b = &b;
  r.bodyA = BodyOf(a);
  r.bodyB = BodyOf(b);
  r.trigger = trigger;
  r.alive = true;
  r.linked = true;
  a.contacts.emplace_back(&b, index);
  b.contacts.emplace_back(&a, index);
  return index;
}

void ContactTracker::Free(int index) {
  Record& r = records_[index];
  if (!r.alive) return;
  if (r.linked) Orphan(index);
  r.alive = false;
  r.a = r.b = nullptr;
  r.colliderA.reset();
  r.colliderB.reset();
  r.bodyA.reset();
  r.bodyB.reset();
  free_.push_back(index);
}

void ContactTracker::End(int index) {
  Record& r = records_[index];
  if (!r.alive) return;
  if (r.entered) exits_.push_back({r.trigger, r.colliderA, r.colliderB, r.bodyA, r.bodyB});
  Free(index);
  if (hold_ == 0) DrainExits();
}

void ContactTracker::Release() {
  if (--hold_ == 0 && !exits_.empty()) DrainExits();
}

void ContactTracker::DrainExits() {
  ++hold_;
  for (size_t i = 0; i < exits_.size(); ++i) {
    Exit e = exits_[i];  // a copy: callbacks may end more contacts and grow the list
    if (e.trigger)
      DeliverTrigger(e.colliderA.get(), e.bodyA.get(), e.colliderB.get(), e.bodyB.get(), Phase::Exit);
    else
      DeliverCollision(nullptr, e.colliderA.get(), e.bodyA.get(), e.colliderB.get(), e.bodyB.get(), Phase::Exit);
  }
  exits_.clear();
  --hold_;
}

void ContactTracker::ObjectRemoved(PhysicsObject& object) {
  ++hold_;
  while (!object.contacts.empty()) End(object.contacts.back().second);
  // Contacts of this step that changed kind are no longer listed with their objects.
  for (int index : orphans_) {
    Record& r = records_[index];
    if (r.alive && (r.a == &object || r.b == &object)) End(index);
  }
  Release();
}

void ContactTracker::ColliderLeaving(PhysicsObject& object, Collider& collider) {
  ++hold_;
  for (bool again = true; again;) {
    again = false;
    for (auto& [other, index] : object.contacts) {
      Record& r = records_[index];
      const Ref<Collider>& mine = r.a == &object ? r.colliderA : r.colliderB;
      if (mine.get() == &collider) {
        End(index);
        again = true;
        break;
      }
    }
  }
  Release();
}

void ContactTracker::Orphan(int index) {
  Record& r = records_[index];
  auto unlink = [index](PhysicsObject& o) {
    for (size_t i = 0; i < o.contacts.size(); ++i)
      if (o.contacts[i].second == index) {
        o.contacts[i] = o.contacts.back();
        o.contacts.pop_back();
        return;
      }
  };
  unlink(*r.a);
  unlink(*r.b);
  r.linked = false;
}

void ContactTracker::AfterStep(btDispatcher& dispatcher) {
  ++stamp_;
  touched_.clear();
  points_.clear();
  orphans_.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    PhysicsObject* p0 = PhysicsBackend::ObjectOf(m->getBody0());
    PhysicsObject* p1 = PhysicsBackend::ObjectOf(m->getBody1());
    if (!p0 || !p1) continue;
    bool trigger = p0->trigger || p1->trigger;
    if (!trigger && !p0->object->isActive() && !p1->object->isActive()) {
      // Two sleeping sides: Bullet left the manifold as it was, so a pair that touched last step
      // still does, and it gets no stay calls; its points are not worth reading.
      PhysicsObject& A = p0->serial > p1->serial ? *p1 : *p0;
      PhysicsObject& B = &A == p0 ? *p1 : *p0;
      int index = Find(A, B);
      if (index >= 0 && !records_[index].trigger && records_[index].entered) {
        Record& r = records_[index];
        if (r.stamp == stamp_) continue;  // a further manifold of the pair
        if (r.stamp == stamp_ - 1) {
          r.stamp = stamp_;
          r.firstPoint = r.lastPoint = -1;
          touched_.push_back(index);
          continue;
        }
      }
    }
    float limit = trigger ? 0.0f : kContactOffset;
    // A collision point counts when the two are within the contact offset, or when the solver
    // pushed on it (Bullet stops a fast body at a point still some way off, in the same step).
    auto touching = [&](const btManifoldPoint& p) {
      return p.getDistance() <= limit || (!trigger && p.getAppliedImpulse() > 0);
    };
    int first = -1;
    for (int k = 0; k < count && first < 0; ++k)
      if (touching(m->getContactPoint(k))) first = k;
    // Bullet keeps a contact point for as long as it stays valid, and a point found on the face a
    // shape entered stays "deep" while the shape passes on through a trigger; only the points of
    // this step say whether the two still overlap. Triggers have no solver to keep warm, so their
    // points are made afresh each step.
    int childA = -1, childB = -1;
    if (first >= 0) {
      const btManifoldPoint& fp = m->getContactPoint(first);
      childA = fp.m_index0;
      childB = fp.m_index1;
    }
    if (trigger) m->clearManifold();
    if (first < 0) continue;
    bool swap = p0->serial > p1->serial;
    PhysicsObject& A = swap ? *p1 : *p0;
    PhysicsObject& B = swap ? *p0 : *p1;
    int index = Find(A, B);
    if (index >= 0 && records_[index].trigger != trigger) {
      // The pair changed kind (a collider became a trigger): the old contact ends with this step's
      // exits and a new one begins.
      Orphan(index);
      orphans_.push_back(index);
      index = -1;
    }
    if (index < 0) index = Create(A, B, trigger);
    Record& r = records_[index];
    if (r.stamp != stamp_) {
      r.stamp = stamp_;
      r.firstPoint = r.lastPoint = -1;
      touched_.push_back(index);
      if (!PartOf(r.colliderA.get(), A)) r.colliderA = PhysicsBackend::ColliderOf(A, swap ? childB : childA);
      if (!PartOf(r.colliderB.get(), B)) r.colliderB = PhysicsBackend::ColliderOf(B, swap ? childA : childB);
      r.receivers = !trigger && (AnyReceiver(r.colliderA.get(), r.bodyA.get(), kHookCollision) ||
                                 AnyReceiver(r.colliderB.get(), r.bodyB.get(), kHookCollision));
    }
    // Contact points are worth gathering only for someone who reads them.
    if (trigger || !r.receivers) continue;
    for (int k = first; k < count; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (!touching(p)) continue;
      Point pt;
      pt.point = bt::V((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      // Bullet's normal points from body 1 toward body 0.
      pt.normalA = bt::V(swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
      pt.separation = p.getDistance();
      pt.impulse = p.getAppliedImpulse();
      pt.colliderA = PhysicsBackend::ColliderOf(A, swap ? p.m_index1 : p.m_index0);
      pt.colliderB = PhysicsBackend::ColliderOf(B, swap ? p.m_index0 : p.m_index1);
      pt.next = -1;
      int at = static_cast<int>(points_.size());
      points_.push_back(pt);
      if (r.lastPoint >= 0)
        points_[r.lastPoint].next = at;
      else
        r.firstPoint = at;
      r.lastPoint = at;
    }
  }

  ++hold_;
  // Pairs that touched last step and not now: exits first, so that moving from one trigger into
  // the next reads as leaving, then entering.
  for (int index : live_) {
    Record& r = records_[index];
    if (!r.alive || r.stamp == stamp_) continue;
    if (r.entered) Deliver(index, Phase::Exit);
    Free(index);
  }
  for (int index : touched_) {
    Record& r = records_[index];
    if (!r.alive) continue;
    const bool heard = r.trigger || r.receivers;
    if (!r.entered) {
      r.entered = true;
      if (heard) Deliver(index, Phase::Enter);
    } else if (heard && (r.a->object->isActive() || r.b->object->isActive())) {
      Deliver(index, Phase::Stay);  // sleeping pairs get no stay calls
    }
  }
  live_.clear();
  for (int index : touched_)
    if (records_[index].alive && records_[index].stamp == stamp_) live_.push_back(index);
  Release();
}

void ContactTracker::Deliver(int index, Phase phase) {
  const Record& r = records_[index];
  Collider* ca = r.colliderA.get();
  Collider* cb = r.colliderB.get();
  Rigidbody* ba = r.bodyA.get();
  Rigidbody* bb = r.bodyB.get();
  if (r.trigger)
    DeliverTrigger(ca, ba, cb, bb, phase);
  else
    DeliverCollision(&r, ca, ba, cb, bb, phase);
}

bool ContactTracker::AnyReceiver(Collider* collider, Rigidbody* body, uint32_t hook) {
  SceneObject* first = collider ? &collider->object() : (body ? &body->object() : nullptr);
  SceneObject* second = body ? &body->object() : nullptr;
  for (SceneObject* o : {first, second}) {
    if (!o || !o->MayTake(hook) || o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (c->Takes(hook) && c->isActiveAndEnabled()) return true;
  }
  return false;
}

template <class F>
void ContactTracker::ForEachReceiver(Collider* collider, Rigidbody* body, uint32_t hook, F&& f) {
  if (scene_.tearingDown()) return;
  SceneObject* first = collider ? &collider->object() : (body ? &body->object() : nullptr);
  SceneObject* second = body ? &body->object() : nullptr;
  if (second == first) second = nullptr;
  for (SceneObject* o : {first, second}) {
    if (!o || !o->MayTake(hook) || o->destroyed() || !o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      // The side's own collider and body have no use for the call.
      if (!c->Takes(hook) || c == collider || c == body || !c->isActiveAndEnabled()) continue;
      f(*c);
      if (o->destroyed() || !o->activeInHierarchy()) break;
    }
  }
}

void ContactTracker::DeliverTrigger(Collider* ca, Rigidbody* ba, Collider* cb, Rigidbody* bb, Phase phase) {
  auto call = [phase](Component& c, Collider& other) {
    switch (phase) {
      case Phase::Enter: Scene::Guard(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(other); }); break;
      case Phase::Stay: Scene::Guard(c, "OnTriggerStay", [&] { c.OnTriggerStay(other); }); break;
      case Phase::Exit: Scene::Guard(c, "OnTriggerExit", [&] { c.OnTriggerExit(other); }); break;
    }
  };
  if (cb) ForEachReceiver(ca, ba, kHookTrigger, [&](Component& c) { call(c, *cb); });
  if (ca) ForEachReceiver(cb, bb, kHookTrigger, [&](Component& c) { call(c, *ca); });
}

void ContactTracker::DeliverCollision(const Record* r, Collider* ca, Rigidbody* ba, Collider* cb, Rigidbody* bb,
                                      Phase phase) {
  glm::vec3 va = r ? r->a->preVelocity : glm::vec3(0.0f);
  glm::vec3 vb = r ? r->b->preVelocity : glm::vec3(0.0f);
  int firstPoint = r && phase != Phase::Exit ? r->firstPoint : -1;
  auto fill = [&](bool forA) {
    Collision& col = scratch_;
    col.contacts.clear();
    Collider* self = forA ? ca : cb;
    Collider* other = forA ? cb : ca;
    col.collider = other;
    col.rigidbody = forA ? bb : ba;
    col.transform = other ? &other->transform() : nullptr;
    col.object = other ? &other->object() : nullptr;
    col.thisCollider = self;
    col.relativeVelocity = forA ? vb - va : va - vb;
    col.impulse = glm::vec3(0.0f);
    for (int p = firstPoint; p >= 0; p = points_[p].next) {
      const Point& pt = points_[p];
      glm::vec3 n = forA ? pt.normalA : -pt.normalA;
      col.contacts.push_back(
          {pt.point, n, pt.separation, forA ? pt.colliderA : pt.colliderB, forA ? pt.colliderB : pt.colliderA});
      col.impulse += n * pt.impulse;
    }
    return &col;
  };
  auto call = [phase](Component& c, const Collision& col) {
    switch (phase) {
      case Phase::Enter: Scene::Guard(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(col); }); break;
      case Phase::Stay: Scene::Guard(c, "OnCollisionStay", [&] { c.OnCollisionStay(col); }); break;
      case Phase::Exit: Scene::Guard(c, "OnCollisionExit", [&] { c.OnCollisionExit(col); }); break;
    }
  };
  // Each side's receivers get the collision seen from their side; it is filled only if someone
  // receives it.
  for (bool forA : {true, false}) {
    const Collision* col = nullptr;
    ForEachReceiver(forA ? ca : cb, forA ? ba : bb, kHookCollision, [&](Component& c) {
      if (!col) col = fill(forA);
      call(c, *col);
    });
  }
}

}  // namespace engine
