/*
 * Keeps a Bullet dynamics world in step with the scene's colliders, rigid bodies and joints.
 * Enabled components only join pending lists; Flush turns these into Bullet objects, bodies first,
 * then colliders, then joints, and SyncObjects or SyncMoved later follows transforms that game
 * code changed. Step runs Flush, SyncObjects, DropStalePairs, Bullet's own step and
 * WriteBackBodies in that order, while queries go through SyncForQuery and so see the same state
 * between steps. Version numbers recorded on objects and colliders tell the engine's own writes to
 * transforms from game code's. Changes that can end contacts are bracketed by contacts_.Hold and
 * Release, which may nest.
 */
#include "engine/physics/PhysicsBackend.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "engine/core/DebugLines.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---- index ----
//   Bullet callbacks (pair filter, contact materials)
//   set-up and registration
//   bodies: building, mass, modes
//   syncing poses both ways, the step
//   joints
//   debug outlines

using bt::Q;
using bt::V;

namespace {

// Bullet's sleep thresholds (m/s, rad/s) are high for a platform game's slow movers.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Relative sliding speed (m/s) above which a contact uses dynamic friction.
constexpr float kSlidingSpeed = 0.05f;

// Bullet asks this when it is about to make a pair from two overlapping bounding boxes, and not
// again while that pair exists. A change in what ShouldPair looks at therefore has no effect on
// existing pairs until Refresh rebuilds the proxy or DropStalePairs throws the pair out.
struct PairFilter : btOverlapFilterCallback {
  explicit PairFilter(PhysicsBackend& b) : backend(b) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    PhysicsObject* a = PhysicsBackend::ObjectOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    PhysicsObject* b = PhysicsBackend::ObjectOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    return a && b && backend.ShouldPair(*a, *b);
  }
  PhysicsBackend& backend;
};

// Finds the material for one side of a contact, first through the shape's user pointer, which
// EnsureShape sets, then through the object and Bullet's index. The default is static because a
// reference to it is returned.
const PhysicsMaterial& MaterialAt(const btCollisionObjectWrapper* w, int index) {
  static const PhysicsMaterial kDefault;
  // Collider shapes carry their collider; mesh triangles do not, their object does.
  if (auto* c = static_cast<Collider*>(w->getCollisionShape()->getUserPointer())) return c->material();
  if (PhysicsObject* po = PhysicsBackend::ObjectOf(w->getCollisionObject()))
    if (Collider* c = PhysicsBackend::ColliderOf(*po, index)) return c->material();
  return kDefault;
}

// World velocity of the object's material at a world point, spin included. Bullet wants the point
// as an offset from the centre of mass. Objects that are not rigid bodies count as standing still.
btVector3 PointVelocity(const btCollisionObject* o, const btVector3& point) {
  const btRigidBody* rb = btRigidBody::upcast(o);
  if (!rb) return btVector3(0, 0, 0);
  return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
}

// Bullet calls this for every contact point it adds or refreshes: friction and bounce from the two
// colliders' materials, static friction unless the surfaces slide over each other.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
  const PhysicsMaterial& m0 = MaterialAt(w0, index0);
  const PhysicsMaterial& m1 = MaterialAt(w1, index1);
  btVector3 rel = PointVelocity(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                  PointVelocity(w1->getCollisionObject(), cp.getPositionWorldOnB());
  // Takes out the part of the relative velocity along the normal, so a hard landing does not count
  // as sliding; what is left is the speed along the surface. It is compared squared with 0.05 *
  // 0.05 = 0.0025, which saves a square root.
  rel -= cp.m_normalWorldOnB * rel.dot(cp.m_normalWorldOnB);
  bool sliding = rel.length2() > kSlidingSpeed * kSlidingSpeed;
  float f0 = sliding ? m0.dynamicFriction : m0.staticFriction;
  float f1 = sliding ? m1.dynamicFriction : m1.staticFriction;
  cp.m_combinedFriction = PhysicsMaterial::Combine(f0, m0.frictionCombine, f1, m1.frictionCombine);
  cp.m_combinedRestitution = PhysicsMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
  return true;
}

// Bullet damps by v *= (1 - d)^dt; drag means v *= 1 - drag * dt per step.
float DampingFor(float drag, float dt) {
  // Solves (1 - d)^dt = 1 - drag * dt for d, giving d = 1 - (1 - drag * dt)^(1 / dt). With drag 1
  // and dt 0.02 the factor is 0.98, and 0.98^50 is about 0.364, so d is about 0.636; Bullet's
  // damping over one step then multiplies the velocity by 0.98 again.
  if (drag <= 0 || dt <= 0) return 0.0f;
  float factor = 1.0f - drag * dt;
  // From drag * dt = 1 upwards the body stops within one step. Returning here also keeps a
  // negative base out of std::pow, which would give NaN.
  if (factor <= 0) return 1.0f;
  return std::clamp(1.0f - std::pow(factor, 1.0f / dt), 0.0f, 1.0f);
}

// Number of ancestors, 0 for a root. Flush and SortBodies use it to handle outer bodies before the
// ones nested in them.
int DepthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// The scale shapes are built for: a zero scale would make degenerate shapes.
glm::vec3 AbsScale(const Transform& t) { return glm::max(glm::abs(t.lossyScale()), glm::vec3(1e-4f)); }

bool Finite(const glm::vec3& p, const glm::quat& q) { return math::IsFinite(p) && math::IsFinite(q); }

std::string Vec(const glm::vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// A child's pose in its body's object frame (rotation and translation only; scale is in the shapes).
void PoseIn(const Transform& body, const Collider& c, glm::vec3& p, glm::quat& q) {
  // The offset is measured between world positions and only turned back by the body's rotation, so
  // it stays in metres whatever the body's scale. A collider centred at (10, 1, 0) under an
  // unturned body at (10, 0, 0) gets p = (0, 1, 0).
  glm::quat inv = glm::inverse(body.rotation());
  p = inv * (c.worldCenter() - body.position());
  q = glm::normalize(inv * c.transform().rotation());
}

}  // namespace

PhysicsObject::PhysicsObject() = default;
PhysicsObject::~PhysicsObject() = default;

// ---- set-up and registration ----

PhysicsBackend::PhysicsBackend(PhysicsWorld& world) : world_(world), scene_(world.scene()), contacts_(world.scene()) {
  btDefaultCollisionConstructionInfo info;
  // Starting sizes of Bullet's pools for contact manifolds and collision algorithms. They are not
  // limits: Bullet allocates from the heap once a pool is used up.
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  // Several points per convex pair: boxes rest flat, and a capsule lying on the ground keeps its
  // contact while it slides instead of losing it for a step now and then.
  config_->setConvexConvexMultipointIterations(3, 3);
  config_->setPlaneConvexMultipointIterations(3, 3);
  // Bullet keeps bare pointers to the configuration, dispatcher, broadphase and solver, so they
  // are built before the world and have to outlive it.
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ =
      std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  // Installed before any object is added, so that no pair is ever made without asking ShouldPair.
  filter_ = std::make_unique<PairFilter>(*this);
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
  dynamics_->setGravity(V(world.gravity()));
  // This is one global hook for the whole process, shared by all worlds, which works because
  // CombineMaterials keeps no state of its own. Bullet calls it only for contacts where an object
  // has CF_CUSTOM_MATERIAL_CALLBACK, so every object built in this file sets that flag.
  gContactAddedCallback = &CombineMaterials;
}

// Constraints go first because they refer to the rigid bodies. The loops then clear the
// components' pointers into this backend, so that a component outliving it does not reach freed
// objects.
PhysicsBackend::~PhysicsBackend() {
  // The scene disables every component before its systems go, so this is normally empty; whatever
  // is left is taken out of Bullet's world before the world itself goes.
  for (auto& c : constraints_) dynamics_->removeConstraint(c.get());
  constraints_.clear();
  for (Joint* j : pendingJoints_) j->backend_ = nullptr;
  for (auto& po : objects_) {
    for (Joint* j : po->joints) j->constraint_ = nullptr, j->backend_ = nullptr;
    RemoveFromWorld(*po);
    for (Collider* c : po->children) c->owner_ = nullptr, c->backend_ = nullptr;
    if (po->collider) po->collider->owner_ = nullptr, po->collider->backend_ = nullptr;
    if (po->kind == PhysicsObject::Kind::Body) po->body->physicsObject_ = nullptr, po->body->backend_ = nullptr;
  }
  for (Collider* c : pendingColliders_) c->backend_ = nullptr, c->pending_ = false;
  for (Rigidbody* rb : pendingBodies_) rb->backend_ = nullptr, rb->pending_ = false;
  objects_.clear();
}

PhysicsBackend& PhysicsBackend::For(Scene& scene) { return scene.System<PhysicsWorld>().EnsureBackend(); }

// Objects are held by unique_ptr, so the returned reference stays valid while objects_ grows.
// Serials rise in creation order, the same order as objects_, and SyncMoved sorts by them to
// follow objects as the step would.
PhysicsObject& PhysicsBackend::NewObject(PhysicsObject::Kind kind) {
  objects_.push_back(std::make_unique<PhysicsObject>());
  PhysicsObject& po = *objects_.back();
  po.kind = kind;
  po.serial = nextSerial_++;
  return po;
}

// Puts a fully set-up object into Bullet's world. For a body the mode is applied after adding,
// because addRigidBody itself sets the world's gravity and may change the activation state.
void PhysicsBackend::AddToWorld(PhysicsObject& po) {
  byLayerValid_ = false;
  // Pairs are filtered by PairFilter and queries read layers live, so Bullet's own groups are unused.
  if (po.rigid)
    dynamics_->addRigidBody(po.rigid, -1, -1);
  else
    dynamics_->addCollisionObject(po.object.get(), -1, -1);
  // Bullet puts bodies it thinks static to sleep on adding; ours decide for themselves.
  if (po.kind == PhysicsObject::Kind::Body) ApplyBodyMode(po);
}

void PhysicsBackend::RemoveFromWorld(PhysicsObject& po) {
  // A broadphase handle is what marks an object as being in the world, so removing one twice, or
  // one that was never added, does nothing.
  if (!po.object || !po.object->getBroadphaseHandle()) return;
  byLayerValid_ = false;
  if (po.rigid)
    dynamics_->removeRigidBody(po.rigid);
  else
    dynamics_->removeCollisionObject(po.object.get());
}

// Removes and frees an object; po must be in objects_, as the search result is used without a
// check. Callers clear the collider's or body's pointer to it, and its entry in an owner's trigger
// list, themselves.
void PhysicsBackend::DeleteObject(PhysicsObject& po) {
  RemoveFromWorld(po);
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &po; });
  // Holds the object until the function returns, since po is still used below after its slot in
  // objects_ is gone.
  std::unique_ptr<PhysicsObject> keep = std::move(*it);
  objects_.erase(it);
  if (po.kind == PhysicsObject::Kind::Body)
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &po), bodies_.end());
  // The neighbours are woken before contacts_ is told of the removal, while it can still be asked
  // what touches po. Without waking, a box asleep on a removed floor would go on hanging in the
  // air.
  WakeTouching(po);
  contacts_.ObjectRemoved(po);  // exits wait for the caller's Release when held
  // unsynced_ holds bare pointers that the next SyncMoved follows, so a deleted object must not
  // stay in it.
  std::erase(unsynced_, &po);
}

// Only queues the collider. What it becomes, part of a body or a static object, is decided in
// Flush, so it does not matter whether the collider or its body is enabled first.
void PhysicsBackend::ColliderEnabled(Collider& c) {
  c.backend_ = this;
  c.pending_ = true;
  pendingColliders_.push_back(&c);
}

// A collider that is still pending has no Bullet object yet and only leaves the queue; an attached
// one is detached. Contact reports are held until the collider no longer points at this backend.
void PhysicsBackend::ColliderDisabled(Collider& c) {
  contacts_.Hold();
  if (c.pending_) {
    pendingColliders_.erase(std::remove(pendingColliders_.begin(), pendingColliders_.end(), &c),
                            pendingColliders_.end());
    c.pending_ = false;
  } else if (c.owner_) {
    DetachCollider(c);
  }
  c.backend_ = nullptr;
  contacts_.Release();
}

// Takes a collider off the object it belongs to. In a body it leaves the child list and the rest
// is rebuilt, as mass distribution and child indices change; a static or trigger object exists for
// this one collider and is deleted with it.
void PhysicsBackend::DetachCollider(Collider& c) {
  PhysicsObject* po = c.owner_;
  if (!po) return;
  c.owner_ = nullptr;
  c.childIndex_ = -1;
  if (po->kind == PhysicsObject::Kind::Body) {
    // Told while the collider is still in the child list, before the rebuild gives the remaining
    // children new indices.
    contacts_.ColliderLeaving(*po, c);
    byLayerValid_ = false;
    po->children.erase(std::remove(po->children.begin(), po->children.end(), &c), po->children.end());
    // A scene going away disables everything before any component is freed and steps no more:
    // its bodies need not be rebuilt on the way.
    if (!scene_.tearingDown()) RebuildBody(*po);
    return;
  }
  // The body's trigger list holds a bare pointer to this object, so the entry goes before the
  // object is freed.
  if (po->kind == PhysicsObject::Kind::AttachedTrigger && po->owner) {
    auto& t = po->owner->triggers;
    t.erase(std::remove(t.begin(), t.end(), po), t.end());
  }
  DeleteObject(*po);
}

void PhysicsBackend::ColliderShapeChanged(Collider& c) {
  // Set even without an owner: a collider that is disabled or pending then gets its new shape when
  // EnsureShape next runs for it.
  c.shapeStale_ = true;
  PhysicsObject* po = c.owner_;
  if (!po) return;
  contacts_.Hold();
  if (po->kind == PhysicsObject::Kind::Body) {
    RebuildBody(*po);
  } else {
    // EnsureShape replaces the collider's shape while the Bullet object still points at the old
    // one, so the new pointer is handed over at once.
    EnsureShape(c);
    po->object->setCollisionShape(c.shape_.get());
    if (po->kind == PhysicsObject::Kind::AttachedTrigger && po->owner) {
      PoseIn(po->owner->body->transform(), c, po->poseInBody, po->rotationInBody);
      PlaceTriggers(*po->owner);
    } else {
      po->object->setWorldTransform(bt::T(c.worldCenter(), c.transform().rotation()));
    }
    WakeTouching(*po);
    // Bullet caches a collision algorithm per pair, chosen for the shape types it had. Refresh
    // drops the pairs so that they are made again for the new shape.
    Refresh(*po);
  }
  contacts_.Release();
}

// Rewrites friction and bounce in the contact points that involve the collider's object. Both
// sides are looked up again for each point, since a body may mix several materials. The static
// coefficients are used here, whatever the sliding speed.
void PhysicsBackend::ColliderMaterialChanged(Collider& c) {
  PhysicsObject* po = c.owner_;
  if (!po || !po->object) return;
  // New contact points pick the material up; points Bullet keeps from earlier steps are redone.
  btCollisionObject* co = po->object.get();
  for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (m->getBody0() != co && m->getBody1() != co) continue;
    PhysicsObject* p0 = ObjectOf(m->getBody0());
    PhysicsObject* p1 = ObjectOf(m->getBody1());
    if (!p0 || !p1) continue;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      btManifoldPoint& pt = m->getContactPoint(k);
      Collider* c0 = ColliderOf(*p0, pt.m_index0);
      Collider* c1 = ColliderOf(*p1, pt.m_index1);
      static const PhysicsMaterial kDefault;
      const PhysicsMaterial& m0 = c0 ? c0->material() : kDefault;
      const PhysicsMaterial& m1 = c1 ? c1->material() : kDefault;
      pt.m_combinedFriction =
          PhysicsMaterial::Combine(m0.staticFriction, m0.frictionCombine, m1.staticFriction, m1.frictionCombine);
      pt.m_combinedRestitution =
          PhysicsMaterial::Combine(m0.bounciness, m0.bounceCombine, m1.bounciness, m1.bounceCombine);
    }
  }
  // A sleeping body would not notice the change, for example that the slope it rests on has become
  // slippery.
  if (po->rigid) po->rigid->activate(true);
  WakeTouching(*po);
}

void PhysicsBackend::BodyEnabled(Rigidbody& rb) {
  rb.backend_ = this;
  rb.pending_ = true;
  pendingBodies_.push_back(&rb);
}

// Like ColliderDisabled, but the body's colliders live on: RemoveBody queues them again unless the
// whole scene is going away.
void PhysicsBackend::BodyDisabled(Rigidbody& rb) {
  contacts_.Hold();
  if (rb.pending_) {
    pendingBodies_.erase(std::remove(pendingBodies_.begin(), pendingBodies_.end(), &rb), pendingBodies_.end());
    rb.pending_ = false;
  } else if (rb.physicsObject_) {
    RemoveBody(*rb.physicsObject_, !scene_.tearingDown());
  }
  rb.backend_ = nullptr;
  contacts_.Release();
}

// Takes a body apart: velocities are saved on the component, joints go back to waiting, and its
// colliders and triggers lose their owner. With rehome the colliders are queued, so the next Flush
// gives them to an outer body or makes them static.
void PhysicsBackend::RemoveBody(PhysicsObject& po, bool rehome) {
  Rigidbody& rb = *po.body;
  // Kept for when it comes back.
  rb.velocity_ = V(po.rigid->getLinearVelocity());
  rb.angularVelocity_ = V(po.rigid->getAngularVelocity());
  // A copy, because DestroyJoint erases from po.joints while this loop runs.
  std::vector<Joint*> joints = po.joints;
  for (Joint* j : joints) {
    DestroyJoint(*j);
    if (j->backend_ == this) pendingJoints_.push_back(j);
  }
  // The lists are moved out and emptied first, so that nothing reached from DeleteObject finds
  // colliders or triggers through a body that is half gone.
  std::vector<PhysicsObject*> triggers = std::move(po.triggers);
  po.triggers.clear();
  std::vector<Collider*> children = std::move(po.children);
  po.children.clear();
  rb.physicsObject_ = nullptr;
  for (Collider* c : children) {
    c->owner_ = nullptr;
    c->childIndex_ = -1;
  }
  for (PhysicsObject* t : triggers) {
    Collider* c = t->collider;
    c->owner_ = nullptr;
    DeleteObject(*t);
    // Triggers join the other colliders here, so the loop at the end queues both kinds alike.
    children.push_back(c);
  }
  DeleteObject(po);
  if (rehome)
    for (Collider* c : children)
      if (c->backend_ == this && !c->pending_) {
        c->pending_ = true;
        pendingColliders_.push_back(c);
      }
}

// The nearest enabled body at or above the collider's object wins, so a nested body takes
// precedence over an outer one. Pending bodies do not count, which is why Flush creates all bodies
// before it looks for colliders' owners.
Rigidbody* PhysicsBackend::BodyFor(const Collider& c) const {
  for (SceneObject* o = &c.object(); o; o = o->parentObject())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->backend_ == this && rb->physicsObject_) return rb;
  return nullptr;
}

// Walks the subtree depth first and leaves out every branch that has a body of its own, pending
// ones included. The colliders found may still be queued, static or part of an outer body;
// CreateBody takes them from there.
void PhysicsBackend::CollectColliders(Transform& t, Rigidbody& rb, std::vector<Collider*>& out) const {
  SceneObject& o = t.object();
  if (&o != &rb.object())
    for (Rigidbody* other : o.GetComponents<Rigidbody>())
      if (other->backend_ == this && (other->pending_ || other->physicsObject_)) return;  // a nested body
  for (Collider* c : o.GetComponents<Collider>())
    if (c->backend_ == this) out.push_back(c);
  for (Transform* child : t.children()) CollectColliders(*child, rb, out);
}

// Turns everything waiting into Bullet objects, or returns at once when nothing waits. The order
// matters: colliders look for finished bodies, and joints need the bodies at both ends.
void PhysicsBackend::Flush() {
  if (pendingBodies_.empty() && pendingColliders_.empty() && pendingJoints_.empty()) return;
  contacts_.Hold();
  // Outer bodies first, so that a nested body then takes its own colliders from them.
  std::vector<Rigidbody*> bodies = std::move(pendingBodies_);
  // The standard leaves a moved-from vector's contents unspecified, so it is emptied before new
  // entries may arrive.
  pendingBodies_.clear();
  std::stable_sort(bodies.begin(), bodies.end(),
                   [](Rigidbody* a, Rigidbody* b) { return DepthOf(a->transform()) < DepthOf(b->transform()); });
  for (Rigidbody* rb : bodies)
    if (rb->pending_) CreateBody(*rb);

  std::vector<Collider*> colliders = std::move(pendingColliders_);
  pendingColliders_.clear();
  // Each body that gains colliders is listed once and rebuilt once at the end: five new colliders
  // under one body cost one rebuild, not five.
  std::vector<PhysicsObject*> changed;
  for (Collider* c : colliders) {
    // No longer pending means that something else has claimed or dropped the collider since it was
    // queued.
    if (!c->pending_) continue;
    c->pending_ = false;
    if (Rigidbody* rb = BodyFor(*c)) {
      PhysicsObject& po = *rb->physicsObject_;
      po.children.push_back(c);
      c->owner_ = &po;
      if (std::find(changed.begin(), changed.end(), &po) == changed.end()) changed.push_back(&po);
    } else {
      CreateStatic(*c);
    }
  }
  for (PhysicsObject* po : changed) RebuildBody(*po);
  TryBuildJoints();
  contacts_.Release();
}

// Brings the world up to date for a query on the layers in mask. Objects are created first, then
// bounds the step was meant to work out are caught up, then moved transforms are followed.
void PhysicsBackend::SyncForQuery(uint32_t mask) {
  Flush();
  BoundsForQueries();
  // Nothing moved since, but what waits: a query that can see none of it need not look again.
  const bool waitingUnseen =
      unsynced_.empty() || ((mask & unsyncedLayers_) == 0 && unsyncedLayerChanges_ == SceneObject::layerChanges());
  if (Transform::globalVersion() == syncedGlobalVersion_ && waitingUnseen) return;
  SyncMoved(mask);
  // Read after SyncMoved, which may itself write transforms when it refuses a pose. Reading it
  // earlier would make the next query take those writes for new moves.
  syncedGlobalVersion_ = Transform::globalVersion();
}

// A query between the step's sync and its step (from a contact callback) needs the bounds the
// step would have worked out.
void PhysicsBackend::BoundsForQueries() {
  if (!aabbsLeftToStep_) return;
  // Cleared so that objects placed from here on update their own bounds again instead of leaving
  // them to the step.
  aabbsLeftToStep_ = false;
  dynamics_->updateAabbs();
}

// The layers a query can hit the object on, read live, as the queries read them.
uint32_t PhysicsBackend::LayersOf(const PhysicsObject& po) {
  // Colliders on layers 0 and 3 give 1 | 8 = 9. A body's triggers count too, because SyncMoved
  // follows them through the body and not on their own.
  if (po.kind != PhysicsObject::Kind::Body) return po.collider ? 1u << po.collider->object().layer() : 0u;
  uint32_t layers = 0;
  for (const Collider* c : po.children) layers |= 1u << c->object().layer();
  for (const PhysicsObject* t : po.triggers) layers |= 1u << t->collider->object().layer();
  return layers;
}

// Queries read layers and trigger flags live, so before one only poses matter, and only those of
// the transforms that moved, on the layers the query looks at; the step's sync still looks at
// everything. The objects are followed in creation order, as the step's sync does.
void PhysicsBackend::SyncMoved(uint32_t mask) {
  const std::vector<Transform*>& moved = scene_.movedTransforms();
  if (moved.empty() && unsynced_.empty()) return;
  std::vector<PhysicsObject*>& todo = syncScratch_;
  todo.clear();
  for (Transform* t : moved) {
    for (const auto& component : t->object().components()) {
      Component* c = component.get();
      if (auto* collider = ComponentCast<Collider>(c)) {
        PhysicsObject* po = collider->backend_ == this ? collider->owner_ : nullptr;
        // An attached trigger is followed through its body, so the body goes on the list in its
        // place.
        if (po && po->kind == PhysicsObject::Kind::AttachedTrigger) po = po->owner;
        if (po) todo.push_back(po);
      } else if (auto* rb = ComponentCast<Rigidbody>(c)) {
        if (rb->backend_ == this && rb->physicsObject_) todo.push_back(rb->physicsObject_);
      }
    }
  }
  scene_.ClearMovedTransforms();
  todo.insert(todo.end(), unsynced_.begin(), unsynced_.end());
  unsynced_.clear();
  if (todo.empty()) return;
  // Sorting by serial gives creation order and also brings repeats together for std::unique, such
  // as a body listed once for itself and again for each child that moved.
  std::sort(todo.begin(), todo.end(),
            [](const PhysicsObject* a, const PhysicsObject* b) { return a->serial < b->serial; });
  todo.erase(std::unique(todo.begin(), todo.end()), todo.end());
  contacts_.Hold();
  rehome_.clear();
  unsyncedLayers_ = 0;
  unsyncedLayerChanges_ = SceneObject::layerChanges();
  for (PhysicsObject* po : todo) {
    // Objects the query cannot hit stay waiting, and their layers are gathered so that
    // SyncForQuery can tell whether a later mask sees any of them. The full mask follows
    // everything, even a body without colliders, whose layers are 0.
    if (const uint32_t layers = LayersOf(*po); mask != ~0u && !(layers & mask)) {
      unsynced_.push_back(po);
      unsyncedLayers_ |= layers;
      continue;
    }
    if (po->kind == PhysicsObject::Kind::Static)
      FollowStatic(*po);
    else
      FollowBody(*po);
  }
  RehomeColliders();
  contacts_.Release();
}

// Builds the Bullet shape when there is none, when it was marked stale, or when the scale differs
// from the one it was built for. The previous shape is replaced, so a caller whose Bullet object
// already uses it must set the new pointer.
void PhysicsBackend::EnsureShape(Collider& c) {
  glm::vec3 scale = AbsScale(c.transform());
  if (c.shape_ && !c.shapeStale_ && scale == c.shapeScale_) return;
  c.shape_ = c.BuildShape(scale);
  c.shape_->setUserPointer(&c);
  c.shapeScale_ = scale;
  c.shapeStale_ = false;
}

// Maps Bullet's child index to a collider. RebuildBody puts the colliders that are in the compound
// first, so the index is also the position in children, and childIndex_ confirms it. Otherwise the
// first child is returned, which is the right one for a body that uses its single shape directly.
Collider* PhysicsBackend::ColliderOf(const PhysicsObject& po, int childIndex) {
  if (po.kind != PhysicsObject::Kind::Body) return po.collider;
  if (!po.direct && childIndex >= 0 && childIndex < static_cast<int>(po.children.size())) {
    Collider* c = po.children[childIndex];
    if (c->childIndex_ == childIndex) return c;
  }
  return po.children.empty() ? nullptr : po.children.front();
}

void PhysicsBackend::CreateStatic(Collider& c) {
  EnsureShape(c);
  PhysicsObject& po = NewObject(PhysicsObject::Kind::Static);
  po.collider = &c;
  po.trigger = c.isTrigger;
  po.layer = c.object().layer();
  po.transform = &c.transform();
  po.transform->WatchMoves();
  // Marks the present pose as followed, so the next sync does not take the new object for one that
  // moved.
  po.syncedVersion = c.transform().version();
  po.object = std::make_unique<btCollisionObject>();
  btCollisionObject& co = *po.object;
  co.setCollisionShape(c.shape_.get());
  co.setUserPointer(&po);
  int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (po.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  co.setCollisionFlags(flags);
  // Bullet skips pairs in which neither object is active, so a body asleep on this one costs no
  // contact work.
  co.setActivationState(ISLAND_SLEEPING);
  co.setWorldTransform(bt::T(c.worldCenter(), c.transform().rotation()));
  c.owner_ = &po;
  c.childIndex_ = -1;
  // FollowStatic compares this with the current parent to notice that the collider may have come
  // under a rigid body.
  c.attachedParent_ = c.transform().parent();
  AddToWorld(po);
}

// Makes a trigger that travels with a body but is a Bullet object of its own. Bullet's no-response
// flag belongs to a whole object, so a trigger cannot share the body's compound with solid shapes.
void PhysicsBackend::CreateAttachedTrigger(PhysicsObject& body, Collider& c) {
  EnsureShape(c);
  PhysicsObject& po = NewObject(PhysicsObject::Kind::AttachedTrigger);
  po.collider = &c;
  po.body = body.body;
  po.owner = &body;
  po.trigger = true;
  po.layer = c.object().layer();
  po.transform = &c.transform();
  po.transform->WatchMoves();
  PoseIn(body.body->transform(), c, po.poseInBody, po.rotationInBody);
  c.syncedVersion_ = c.transform().version();
  po.object = std::make_unique<btCollisionObject>();
  btCollisionObject& co = *po.object;
  co.setCollisionShape(c.shape_.get());
  co.setUserPointer(&po);
  co.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Keeps the trigger active, so its pairs are still examined when the object on the other side
  // sleeps.
  co.setActivationState(DISABLE_DEACTIVATION);
  glm::vec3 p;
  glm::quat q;
  // Placed from the body's pose in Bullet, not from its transform, so the two match even between
  // syncs. The body must therefore have its pose and centre of mass already.
  ObjectPose(body, p, q);
  co.setWorldTransform(bt::T(p + q * po.poseInBody, q * po.rotationInBody));
  c.owner_ = &po;
  c.childIndex_ = -1;
  body.triggers.push_back(&po);
  AddToWorld(po);
}

// ---- bodies ----

void PhysicsBackend::CreateBody(Rigidbody& rb) {
  rb.pending_ = false;
  PhysicsObject& po = NewObject(PhysicsObject::Kind::Body);
  po.body = &rb;
  po.transform = &rb.transform();
  po.transform->WatchMoves();
  po.layer = rb.object().layer();
  po.compound = std::make_unique<btCompoundShape>(true);
  // Mass and inertia of 1 are placeholders; ApplyBodyMode sets the real values when the body is
  // added.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, po.compound.get(), btVector3(1, 1, 1));
  auto body = std::make_unique<btRigidBody>(info);
  po.rigid = body.get();
  po.object = std::move(body);
  po.rigid->setUserPointer(&po);
  po.rigid->setSleepingThresholds(kSleepLinear, kSleepAngular);
  rb.physicsObject_ = &po;
  po.depth = DepthOf(rb.transform());
  po.parent = rb.transform().parent();

  // Written as a negated test so that NaN is refused along with zero, negative and infinite
  // masses. A kinematic body gets the replacement without a message, as its mass plays no part
  // while it is kinematic.
  if (!(rb.mass > 0 && std::isfinite(rb.mass))) {
    if (!rb.kinematic_)
      Log::Error("Rigidbody on \"" + rb.object().name() + "\": mass " + std::to_string(rb.mass) +
                 " refused (a dynamic body needs a mass above 0); using 1");
    rb.mass = rb.appliedMass_ > 0 ? rb.appliedMass_ : 1.0f;
  }
  rb.appliedMass_ = rb.mass;

  std::vector<Collider*> found;
  CollectColliders(rb.transform(), rb, found);
  for (Collider* c : found) {
    // Takes the collider away from a static object or an outer body it belonged to, which rebuilds
    // that outer body without it.
    if (c->owner_) DetachCollider(*c);
    if (c->pending_) {
      c->pending_ = false;
      pendingColliders_.erase(std::remove(pendingColliders_.begin(), pendingColliders_.end(), c),
                              pendingColliders_.end());
    }
    po.children.push_back(c);
    c->owner_ = &po;
  }
  po.syncedVersion = rb.transform().version();
  RebuildBody(po);
  // Restores what RemoveBody saved. AddToWorld then runs ApplyBodyMode, which strips the velocity
  // along frozen axes.
  if (!rb.kinematic_) {
    po.rigid->setLinearVelocity(V(rb.velocity_));
    po.rigid->setAngularVelocity(V(rb.angularVelocity_));
  }
  AddToWorld(po);
  PlaceTriggers(po);
  // Both interpolation samples start at the present pose, so the first drawn frames do not slide
  // in from an old one.
  rb.previousPosition_ = rb.currentPosition_ = rb.transform().position();
  rb.previousRotation_ = rb.currentRotation_ = rb.transform().rotation();
  bodies_.push_back(&po);
  bodiesUnsorted_ = true;
}

// Makes Bullet's view of a body match its colliders again: sorts solids from triggers, refills the
// compound, works out mass properties, sets the pose, then updates triggers and joints. It also
// runs before the body is in the world, and the steps that need a broadphase proxy are skipped
// then.
void PhysicsBackend::RebuildBody(PhysicsObject& po) {
  Rigidbody& rb = *po.body;
  Transform& tr = rb.transform();
  // Colliders that became triggers move out of the compound, and triggers that stopped being
  // triggers move in.
  std::vector<PhysicsObject*> keepTriggers;
  std::vector<Collider*> solid, newTriggers;
  for (PhysicsObject* t : po.triggers) {
    if (t->collider->isTrigger) {
      keepTriggers.push_back(t);
    } else {
      Collider* c = t->collider;
      // The collider has no owner while its trigger object is deleted, and is handed to the body
      // straight afterwards.
      c->owner_ = nullptr;
      DeleteObject(*t);
      c->owner_ = &po;
      solid.push_back(c);
    }
  }
  po.triggers = keepTriggers;
  for (Collider* c : po.children) {
    if (c->isTrigger) {
      contacts_.ColliderLeaving(po, *c);
      newTriggers.push_back(c);
    } else {
      solid.push_back(c);
    }
  }
  // Keep compound order stable: existing children first, in their order, then the newcomers.
  std::stable_partition(solid.begin(), solid.end(), [&](Collider* c) {
    return std::find(po.children.begin(), po.children.end(), c) != po.children.end();
  });
  // Shapes that cannot move with a dynamic body stay out of the compound (logged once).
  std::stable_partition(solid.begin(), solid.end(), [&](Collider* c) {
    bool ok = rb.kinematic_ || c->CanBeDynamic();
    if (!ok && !c->dynamicRefusalLogged_) {
      c->dynamicRefusalLogged_ = true;
      Log::Error(c->TypeName() + " on \"" + c->object().name() +
                 "\": a non-convex mesh cannot move with a dynamic Rigidbody; it is left out (mark it convex)");
    }
    return ok;
  });

  while (po.compound->getNumChildShapes() > 0)
    po.compound->removeChildShapeByIndex(po.compound->getNumChildShapes() - 1);
  byLayerValid_ = false;  // its colliders, and so their layers, may be others now

  // Mass shared by volume; centre of mass and inertia from the shapes.
  std::vector<float> volumes;
  float total = 0.0f;
  int included = 0;
  for (Collider* c : solid) {
    EnsureShape(*c);
    c->transform().WatchMoves();
    PoseIn(tr, *c, c->poseInBody_, c->rotationInBody_);
    c->syncedVersion_ = c->transform().version();
    bool in = rb.kinematic_ || c->CanBeDynamic();
    // The floor keeps a flat collider's share above 0, so a volume of 0 below means only that the
    // collider was left out.
    float v = in ? std::max(c->Volume(c->shapeScale_), 1e-9f) : 0.0f;
    volumes.push_back(v);
    total += v;
    if (in) ++included;
  }
  float mass = rb.appliedMass_;
  glm::vec3 com(0.0f);
  // Volumes 3 and 1 at x = 0 and x = 4 put the centre of mass at 0 * 3/4 + 4 * 1/4 = 1. With no
  // usable collider it stays at the object's origin.
  if (total > 0)
    for (size_t i = 0; i < solid.size(); ++i) com += solid[i]->poseInBody_ * (volumes[i] / total);
  glm::mat3 inertia(0.0f);
  for (size_t i = 0; i < solid.size(); ++i) {
    if (volumes[i] <= 0) continue;
    Collider* c = solid[i];
    float m = mass * volumes[i] / total;
    btVector3 local(0, 0, 0);
    c->shape_->calculateLocalInertia(m, local);
    glm::mat3 r = glm::mat3_cast(c->rotationInBody_);
    // Bullet gives a diagonal inertia along the shape's own axes; R * I * transpose(R) turns it
    // into the body's axes so that the tensors can be added.
    glm::mat3 tensor = r *
                       glm::mat3(glm::vec3(local.x(), 0, 0), glm::vec3(0, local.y(), 0), glm::vec3(0, 0, local.z())) *
                       glm::transpose(r);
    glm::vec3 d = c->poseInBody_ - com;
    // Parallel axis theorem, moving the inertia from the shape's centre to the body's. With mass 8
    // split 6 and 2 at x = -1 and x = 3 from the centre, this adds 6 * 1 + 2 * 9 = 24 about the y
    // axis.
    tensor += m * (glm::dot(d, d) * glm::mat3(1.0f) - glm::outerProduct(d, d));
    inertia += tensor;
  }
  if (included == 0) {
    // From 2/5 * m * r², with r = 0.5: 0.4 * 0.25 = 0.1 times the mass.
    float i = 0.1f * mass;  // a solid sphere of half a metre
    inertia = glm::mat3(i);
  }
  // Bullet takes inertia as a diagonal, so only those three entries are kept. The floor keeps
  // their inverses finite.
  po.com = com;
  po.inertia =
      glm::vec3(std::max(inertia[0][0], 1e-6f), std::max(inertia[1][1], 1e-6f), std::max(inertia[2][2], 1e-6f));

  // A body of one shape that sits unturned at its centre of mass (most bodies) uses that shape
  // itself: Bullet's compound pairs cost more than plain ones.
  po.direct = included == 1 && math::Angle(solid.front()->rotationInBody_, math::kIdentity) < 1e-3f;
  // Refilled in the sorted order, with included colliders before left-out ones. A box, a refused
  // mesh and a sphere end up as box, sphere, mesh with child indices 0, 1 and -1, which is what
  // ColliderOf relies on.
  po.children.clear();
  for (Collider* c : solid) {
    bool in = rb.kinematic_ || c->CanBeDynamic();
    c->owner_ = &po;
    if (in && !po.direct) {
      c->childIndex_ = po.compound->getNumChildShapes();
      po.compound->addChildShape(bt::T(c->poseInBody_ - com, c->rotationInBody_), c->shape_.get());
    } else {
      c->childIndex_ = -1;
    }
    po.children.push_back(c);
  }
  btCollisionShape* shape = po.direct ? solid.front()->shape_.get() : po.compound.get();
  bool reshaped = po.rigid->getCollisionShape() != shape;
  po.rigid->setCollisionShape(shape);

  // The body's frame sits at the centre of mass; keep the object where it is.
  glm::vec3 p = tr.position();
  glm::quat q = tr.rotation();
  if (Finite(p, q)) {
    // For an unturned object at (0, 5, 0) with its centre of mass at (1, 0, 0), Bullet's frame
    // goes to (1, 5, 0); ObjectPose subtracts the offset again. The interpolation transform is set
    // as well, so the shift does not look like motion to Bullet.
    btTransform t = bt::T(p + q * com, q);
    po.rigid->setWorldTransform(t);
    po.rigid->setInterpolationWorldTransform(t);
  }
  if (po.object->getBroadphaseHandle()) {
    // Mass, inertia and the continuous collision sizes all come from the new shape, so the whole
    // mode is applied again.
    ApplyBodyMode(po);
    dynamics_->updateSingleAabb(po.rigid);
    // Bullet keeps a collision algorithm per pair made for the shapes it had.
    if (reshaped) Refresh(po);
  }
  // Done after the body has its new pose and centre of mass, because CreateAttachedTrigger places
  // the trigger from them.
  for (Collider* c : newTriggers) {
    c->owner_ = nullptr;
    CreateAttachedTrigger(po, *c);
  }
  for (PhysicsObject* t : po.triggers) {
    EnsureShape(*t->collider);
    t->object->setCollisionShape(t->collider->shape_.get());
    PoseIn(tr, *t->collider, t->poseInBody, t->rotationInBody);
    t->collider->syncedVersion_ = t->collider->transform().version();
  }
  PlaceTriggers(po);
  WakeTouching(po);
  // Joint frames are kept relative to the objects, so they survive a new centre of mass.
  std::vector<Joint*> joints = po.joints;
  // Loops over a copy because RebuildJoint removes the joint from po.joints and adds it back. The
  // new constraint subtracts the new centre of mass from its stored frames.
  for (Joint* j : joints) RebuildJoint(*j);
}

void PhysicsBackend::ApplyMass(PhysicsObject& po, float mass, const btVector3& inertia) {
  int flags = po.rigid->getCollisionFlags();
  po.rigid->setMassProps(mass, inertia);
  // setMassProps marks a massless body static; a kinematic body must stay kinematic for Bullet to
  // work out its velocity from its moves.
  if (mass == 0 && (flags & btCollisionObject::CF_KINEMATIC_OBJECT))
    po.rigid->setCollisionFlags(po.rigid->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  po.rigid->updateInertiaTensor();
}

// Pushes the component's settings to Bullet: kinematic or dynamic, gravity, damping, frozen axes
// and continuous detection. It can be repeated at will; the pair handling at the end runs only
// when the kinematic state really changed.
void PhysicsBackend::ApplyBodyMode(PhysicsObject& po) {
  Rigidbody& rb = *po.body;
  btRigidBody& body = *po.rigid;
  int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // Read from Bullet's flags before they are overwritten, as rb.kinematic_ already holds the new
  // mode.
  bool wasKinematic = (body.getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (rb.kinematic_) {
    body.setCollisionFlags((flags | btCollisionObject::CF_KINEMATIC_OBJECT) & ~btCollisionObject::CF_STATIC_OBJECT);
    ApplyMass(po, 0.0f, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setCollisionFlags(flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    ApplyMass(po, rb.appliedMass_, V(po.inertia));
    // forceActivationState is needed because Bullet's plain setter does not leave
    // DISABLE_DEACTIVATION. Without it a body that was once kinematic would never sleep again.
    if (body.getActivationState() == DISABLE_DEACTIVATION || wasKinematic) body.forceActivationState(ACTIVE_TAG);
  }
  if (rb.gravity_ && !rb.kinematic_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(V(world_.gravity()));
  } else {
    // The flag stops Bullet from handing the world's gravity to this body again, for example when
    // SetGravity changes it.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  // Damping depends on the step length, so the length used is noted, and SyncObjects works the
  // damping out again when it changes.
  po.dampingStep = lastStep_;
  body.setDamping(DampingFor(rb.drag_, lastStep_), DampingFor(rb.angularDrag_, lastStep_));
  RigidbodyConstraints k = rb.constraints_;
  // A factor of 0 blocks forces and impulses along that world axis and 1 lets them through.
  btVector3 linear(Has(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                   Has(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                   Has(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  btVector3 angular(Has(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                    Has(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                    Has(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
  body.setLinearFactor(linear);
  body.setAngularFactor(angular);
  // The factors only scale what is applied from now on. Without this, a body already moving along
  // a newly frozen axis would keep drifting.
  if (!rb.kinematic_) {
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
  }
  if (rb.collisionDetection_ == CollisionDetectionMode::Continuous) {
    btVector3 lo, hi;
    body.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 extent = hi - lo;
    // Sizes come from the thinnest side of the shape's bounds, at least 1 cm. For 0.2 m, the swept
    // test starts at 0.1 m of motion per step and uses a sphere of radius 0.08 m, which fits
    // inside the body.
    float smallest = std::max(0.01f, std::min({extent.x(), extent.y(), extent.z()}));
    body.setCcdMotionThreshold(smallest * 0.5f);
    body.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    // A threshold of 0 turns Bullet's continuous detection off for the body.
    body.setCcdMotionThreshold(0);
  }
  if (wasKinematic != rb.kinematic_ && body.getBroadphaseHandle()) {
    // Which pairs a body takes part in depends on it being kinematic. Rebuilding its proxy would
    // cost a pass over every pair of the world for each body (a rewind switches them all), so:
    // a kinematic body loses its pairs with static and kinematic objects in one pass for all
    // before the next step; a dynamic one finds the pairs it may now have from the tree.
    WakeTouching(po);
    if (rb.kinematic_) {
      po.pairCheck = pairCheckGeneration_;
      pairCheckPending_ = true;
    } else {
      btVector3 lo, hi;
      body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
      broadphase_->setAabbForceUpdate(body.getBroadphaseHandle(), lo, hi, dispatcher_.get());
    }
  }
}

// The component already holds the new mode while Bullet's flags still hold the old one, so
// comparing the two shows whether the body switched between kinematic and dynamic.
void PhysicsBackend::BodyModeChanged(Rigidbody& rb) {
  PhysicsObject* po = rb.physicsObject_;
  if (!po) return;
  contacts_.Hold();
  bool kinematicNow = rb.kinematic_;
  bool wasKinematic = (po->rigid->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
  if (kinematicNow != wasKinematic && !po->children.empty()) {
    // Non-convex meshes may only move with kinematic bodies: the compound changes with the mode.
    bool meshes = false;
    for (Collider* c : po->children) meshes |= !c->CanBeDynamic();
    if (meshes) RebuildBody(*po);
  }
  ApplyBodyMode(*po);
  contacts_.Release();
}

// Ignored for kinematic bodies, whose velocity Bullet derives from their moves. Setting a zero
// velocity does not wake a sleeping body.
void PhysicsBackend::SetBodyVelocity(Rigidbody& rb, const glm::vec3& v) {
  PhysicsObject* po = rb.physicsObject_;
  if (!po || rb.kinematic_) return;
  po->rigid->setLinearVelocity(V(v) * po->rigid->getLinearFactor());
  if (glm::dot(v, v) > 0) po->rigid->activate(true);
}

void PhysicsBackend::SetBodyAngularVelocity(Rigidbody& rb, const glm::vec3& w) {
  PhysicsObject* po = rb.physicsObject_;
  if (!po || rb.kinematic_) return;
  po->rigid->setAngularVelocity(V(w) * po->rigid->getAngularFactor());
  if (glm::dot(w, w) > 0) po->rigid->activate(true);
}

// A null point means the centre of mass, and torque ignores the point. Forces and torques act over
// the next step, while impulses change the velocity at once. Kinematic bodies are left alone.
void PhysicsBackend::AddBodyForce(Rigidbody& rb, const glm::vec3& f, const glm::vec3* point, int mode, bool torque) {
  PhysicsObject* po = rb.physicsObject_;
  if (!po || rb.kinematic_) return;
  btRigidBody& body = *po->rigid;
  body.activate(true);
  btVector3 force = V(f);
  // Bullet takes the point of application as an offset from the centre of mass, in world axes.
  btVector3 rel = point ? V(*point) - body.getCenterOfMassPosition() : btVector3(0, 0, 0);
  auto m = static_cast<ForceMode>(mode);
  if (torque) {
    if (m == ForceMode::Acceleration || m == ForceMode::VelocityChange) {
      // Whatever the inertia: turn the angular change into a torque or torque impulse.
      btVector3 invLocal = body.getInvInertiaDiagLocal();
      btMatrix3x3 basis = body.getWorldTransform().getBasis();
      // Inertia is diagonal only in the body's own axes, so the vector is turned into them, scaled
      // and turned back.
      btVector3 local = basis.transpose() * force;
      // Dividing by the inverse inertia multiplies by the inertia: 2 rad/s² about an axis with
      // inverse 0.5 needs a torque of 4. An axis with inverse 0 cannot be turned and gets 0
      // instead of a division by zero.
      for (int i = 0; i < 3; ++i) local[i] = invLocal[i] > 0 ? local[i] / invLocal[i] : 0;
      force = basis * local;
      if (m == ForceMode::Acceleration)
        body.applyTorque(force);
      else
        body.applyTorqueImpulse(force);
    } else if (m == ForceMode::Force) {
      body.applyTorque(force);
    } else {
      body.applyTorqueImpulse(force);
    }
    return;
  }
  float mass = rb.appliedMass_;
  switch (m) {
    case ForceMode::Force:
      if (point)
        body.applyForce(force, rel);
      else
        body.applyCentralForce(force);
      break;
    // Bullet divides by the mass, so multiplying by it first cancels out: 3 m/s² on a 10 kg body
    // is applied as 30 N.
    case ForceMode::Acceleration:
      if (point)
        body.applyForce(force * mass, rel);
      else
        body.applyCentralForce(force * mass);
      break;
    case ForceMode::Impulse:
      if (point)
        body.applyImpulse(force, rel);
      else
        body.applyCentralImpulse(force);
      break;
    case ForceMode::VelocityChange:
      if (point)
        body.applyImpulse(force * mass, rel);
      else
        body.applyCentralImpulse(force * mass);
      break;
  }
}

void PhysicsBackend::SetGravity(const glm::vec3& g) {
  dynamics_->setGravity(V(g));  // bodies with their gravity off keep none
}

// Rebuilding the broadphase proxy drops the object's pairs and lets PairFilter judge them afresh.
// Neighbours are woken first, since a sleeping one may be about to lose what holds it up.
void PhysicsBackend::Refresh(PhysicsObject& po) {
  if (!po.object || !po.object->getBroadphaseHandle()) return;
  WakeTouching(po);
  dynamics_->refreshBroadphaseProxy(po.object.get());
}

// A layer rule can concern pairs anywhere in the world, so every object is refreshed.
void PhysicsBackend::CollisionFilterChanged() {
  contacts_.Hold();
  for (auto& po : objects_) Refresh(*po);
  contacts_.Release();
}

void PhysicsBackend::RefilterPair(Collider& a, Collider& b) {
  contacts_.Hold();
  if (a.owner_) Refresh(*a.owner_);
  // Two colliders of one body share an owner, which needs refreshing only once.
  if (b.owner_ && b.owner_ != a.owner_) Refresh(*b.owner_);
  contacts_.Release();
}

// The single rule for which objects may meet, used for new pairs and by DropStalePairs. It must
// give the same answer with a and b swapped, as Bullet's order within a pair is arbitrary.
bool PhysicsBackend::ShouldPair(const PhysicsObject& a, const PhysicsObject& b) const {
  // A trigger never meets its own body, nor do two triggers of one body meet each other.
  if (&a == &b || a.owner == &b || b.owner == &a || (a.owner && a.owner == b.owner)) return false;
  // Only a's row of the layer matrix is read, so the matrix has to be symmetric.
  if (!(world_.CollisionMask(a.layer) & (1u << b.layer))) return false;
  // Comes before the trigger rule, so a static trigger does not report static colliders either.
  if (a.kind == PhysicsObject::Kind::Static && b.kind == PhysicsObject::Kind::Static) return false;
  // Ignored collider pairs (stored on both colliders, so one side is enough).
  auto ignores = [](const PhysicsObject& x, const PhysicsObject& y) {
    // Compares the owners of ignored colliders, so ignoring one collider of a body ignores the
    // whole body. Entries whose collider is gone resolve to null and are skipped.
    auto check = [&](const Collider* c) {
      for (const Ref<Collider>& r : c->ignored_)
        if (Collider* o = r.get(); o && o->owner_ == &y) return true;
      return false;
    };
    if (x.collider && check(x.collider)) return true;
    for (const Collider* c : x.children)
      if (check(c)) return true;
    return false;
  };
  if (ignores(a, b)) return false;
  if (a.trigger || b.trigger) return true;
  bool dynamicA = a.kind == PhysicsObject::Kind::Body && !a.body->isKinematic();
  bool dynamicB = b.kind == PhysicsObject::Kind::Body && !b.body->isKinematic();
  // Solid pairs need at least one dynamic side, as Bullet could not push two static or kinematic
  // objects apart.
  return dynamicA || dynamicB;
}

void PhysicsBackend::WakeTouching(PhysicsObject& po) {
  contacts_.ForEachTouching(po, [](PhysicsObject& other) {
    if (other.rigid && !other.rigid->isStaticOrKinematicObject()) other.rigid->activate(true);
  });
}

// ---- syncing, the step ----

void PhysicsBackend::ObjectPose(const PhysicsObject& po, glm::vec3& p, glm::quat& q) const {
  const btTransform& t = po.rigid->getWorldTransform();
  q = Q(t.getRotation());
  p = V(t.getOrigin()) - q * po.com;
}

void PhysicsBackend::PlaceTriggers(PhysicsObject& body) {
  if (body.triggers.empty()) return;
  glm::vec3 p;
  glm::quat q;
  ObjectPose(body, p, q);
  for (PhysicsObject* t : body.triggers) {
    t->object->setWorldTransform(bt::T(p + q * t->poseInBody, q * t->rotationInBody));
    // While aabbsLeftToStep_ is set, the coming step works out all bounds anyway, so doing it here
    // would be double work.
    if (t->object->getBroadphaseHandle() && !aabbsLeftToStep_) dynamics_->updateSingleAabb(t->object.get());
  }
}

// Teleporting also moves Bullet's interpolation transform and both render samples, so the jump
// gives neither velocity nor a smoothed slide. Without it only the target is set, and Bullet
// derives a kinematic body's velocity from the distance between the two transforms.
void PhysicsBackend::SetBodyPose(PhysicsObject& po, const glm::vec3& p, const glm::quat& q, bool teleport) {
  btTransform t = bt::T(p + q * po.com, q);
  po.rigid->setWorldTransform(t);
  if (teleport) {
    po.rigid->setInterpolationWorldTransform(t);
    Rigidbody& rb = *po.body;
    rb.previousPosition_ = rb.currentPosition_ = p;
    rb.previousRotation_ = rb.currentRotation_ = q;
  }
  if (!po.rigid->isStaticOrKinematicObject()) po.rigid->activate(true);
  if (po.rigid->getBroadphaseHandle() && !aabbsLeftToStep_) dynamics_->updateSingleAabb(po.rigid);
  PlaceTriggers(po);
}

// Follows a static collider's trigger flag, layer and transform, and returns true only when it was
// placed at a new pose. Flag and layer are checked before the version test because changing them
// need not change the transform's version.
bool PhysicsBackend::FollowStatic(PhysicsObject& po) {
  Collider& c = *po.collider;
  if (c.isTrigger != po.trigger) {
    po.trigger = c.isTrigger;
    int flags = po.object->getCollisionFlags();
    po.object->setCollisionFlags(po.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                            : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    Refresh(po);
  }
  if (c.object().layer() != po.layer) {
    po.layer = c.object().layer();
    Refresh(po);
  }
  uint64_t v = po.transform->version();
  if (v == po.syncedVersion) return false;
  if (po.transform->parent() != c.attachedParent_) {  // perhaps now under a rigid body
    po.syncedVersion = v;
    // Only noted here, because detaching would delete this object while the caller is still
    // walking its list. RehomeColliders does it afterwards.
    rehome_.push_back(&c);
    return false;
  }
  glm::vec3 p = c.worldCenter();
  glm::quat q = po.transform->rotation();
  if (!Finite(p, q)) {
    Log::Error("Collider on \"" + c.object().name() + "\": refused a transform of " + Vec(po.transform->position()) +
               ": not a finite number; it stays where it was");
    const btTransform& t = po.object->getWorldTransform();
    glm::quat rot = Q(t.getRotation());
    // Bullet holds the collider's centre, so the scaled local centre is taken off to get the
    // transform's position. With Bullet at (0, 2, 0), local centre (0, 1, 0) and scale 2, the
    // transform goes back to (0, 0, 0).
    glm::vec3 center = c.LocalCenter() * po.transform->lossyScale();
    if (!math::IsFinite(center)) center = glm::vec3(0.0f);
    po.transform->SetPositionAndRotation(V(t.getOrigin()) - rot * center, rot);
    // Read after the write above, which changes the version; otherwise the repair would count as a
    // new move.
    po.syncedVersion = po.transform->version();
    return false;
  }
  po.syncedVersion = v;
  if (AbsScale(*po.transform) != c.shapeScale_) {
    EnsureShape(c);
    po.object->setCollisionShape(c.shape_.get());
    Refresh(po);
  }
  po.object->setWorldTransform(bt::T(p, q));
  if (!aabbsLeftToStep_) dynamics_->updateSingleAabb(po.object.get());
  WakeTouching(po);
  return true;
}

// Follows layers, pose and child colliders of one body. Anything that alters the compound only
// sets rebuild, so several changes cost one RebuildBody at the end. Returns whether the body's own
// transform was followed.
bool PhysicsBackend::FollowBody(PhysicsObject& po) {
  Rigidbody& rb = *po.body;
  bool rebuild = false;
  // A flag that no longer fits the list the collider is in means it has to move between compound
  // and triggers, which RebuildBody does.
  for (Collider* c : po.children) rebuild |= c->isTrigger;
  for (PhysicsObject* t : po.triggers) rebuild |= !t->collider->isTrigger;
  if (rb.object().layer() != po.layer) {
    po.layer = rb.object().layer();
    Refresh(po);
  }
  for (PhysicsObject* t : po.triggers)
    if (t->collider->object().layer() != t->layer) {
      t->layer = t->collider->object().layer();
      Refresh(*t);
    }

  Transform& tr = *po.transform;
  uint64_t v = tr.version();
  bool moved = false;
  if (v != po.syncedVersion) {
    glm::vec3 p = tr.position();
    glm::quat q = tr.rotation();
    if (!Finite(p, q)) {
      Log::Error("Rigidbody on \"" + rb.object().name() + "\": refused a transform of " + Vec(p) +
                 ": not a finite number; the body keeps its last valid pose");
      glm::vec3 lp;
      glm::quat lq;
      ObjectPose(po, lp, lq);
      tr.SetPositionAndRotation(lp, lq);
      po.syncedVersion = tr.version();
    } else {
      po.syncedVersion = v;
      moved = true;
      // A new parent changes the depth by which WriteBackBodies orders the bodies.
      if (tr.parent() != po.parent) {
        po.parent = tr.parent();
        po.depth = DepthOf(tr);
        bodiesUnsorted_ = true;
      }
      for (Collider* c : po.children) rebuild |= AbsScale(c->transform()) != c->shapeScale_;
      // A pose set by game code is a jump, so it is placed as a teleport even for a kinematic
      // body.
      SetBodyPose(po, p, q, true);
    }
  }
  // Colliders on child objects moved relative to the body?
  auto check = [&](Collider& c, glm::vec3& at, glm::quat& rot) {
    if (&c.object() == &rb.object()) return false;  // moves with the body
    uint64_t cv = c.transform().version();
    // An unchanged version is trusted only while the body stood still, since a body that moved may
    // have left the child behind.
    if (cv == c.syncedVersion_ && !moved) return false;
    c.syncedVersion_ = cv;
    if (!c.transform().IsChildOf(&tr)) {  // moved out from under the body
      rehome_.push_back(&c);
      return false;
    }
    glm::vec3 p;
    glm::quat q;
    PoseIn(tr, c, p, q);
    if (!Finite(p, q)) return false;
    // A child carried along by its body comes out slightly different through rounding. The
    // tolerance keeps that from rebuilding the body on every move.
    if (glm::length(p - at) < 1e-5f && math::Angle(q, rot) < 1e-3f) return false;
    at = p;
    rot = q;
    return true;
  };
  // |= does not short-circuit, so every collider is checked and has its pose and version recorded
  // even once a rebuild is certain.
  for (Collider* c : po.children) rebuild |= check(*c, c->poseInBody_, c->rotationInBody_);
  bool triggersMoved = false;
  // Triggers carry no mass, so a moved one only needs placing.
  for (PhysicsObject* t : po.triggers) triggersMoved |= check(*t->collider, t->poseInBody, t->rotationInBody);
  if (rebuild)
    RebuildBody(po);
  else if (triggersMoved)
    PlaceTriggers(po);
  return moved;
}

// The step's full sync: looks at every object, moved or not, and so also catches changes to
// trigger flags, layers and the mass field that no transform reports.
void PhysicsBackend::SyncObjects() {
  contacts_.Hold();
  rehome_.clear();
  // The step works out every object's bounds again before it looks for contacts (Bullet's
  // updateAabbs, over all objects), so the poses placed here leave their bounds to it.
  aabbsLeftToStep_ = dynamics_->getForceUpdateAllAabbs();
  // Goes by index because following a body may add trigger objects to objects_ or delete them,
  // which would invalidate iterators. Attached triggers are skipped and handled with their body.
  for (size_t i = 0; i < objects_.size(); ++i) {
    PhysicsObject& po = *objects_[i];
    if (po.kind == PhysicsObject::Kind::Static) {
      FollowStatic(po);
      continue;
    }
    if (po.kind != PhysicsObject::Kind::Body) continue;
    Rigidbody& rb = *po.body;
    if (rb.mass != rb.appliedMass_) {
      if (rb.mass > 0 && std::isfinite(rb.mass)) {
        // Inertia grows in proportion to mass, so going from 2 to 6 multiplies it by 3 without a
        // rebuild.
        float ratio = rb.mass / rb.appliedMass_;
        rb.appliedMass_ = rb.mass;
        po.inertia *= ratio;
        if (!rb.kinematic_) ApplyMass(po, rb.appliedMass_, V(po.inertia));
      } else {
        Log::Error("Rigidbody on \"" + rb.object().name() + "\": mass " + std::to_string(rb.mass) +
                   " refused (it must be above 0); keeping " + std::to_string(rb.appliedMass_));
        rb.mass = rb.appliedMass_;
      }
    }
    FollowBody(po);
    // Comes after FollowBody, so a transform set by game code is taken first; a target for only
    // position or only rotation keeps the other half from it.
    if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
      glm::vec3 p;
      glm::quat q;
      ObjectPose(po, p, q);
      if (rb.hasMovePosition_) p = rb.movePosition_;
      if (rb.hasMoveRotation_) q = rb.moveRotation_;
      // A kinematic body is moved over the step (Bullet works out its velocity from the move);
      // a dynamic one is placed.
      SetBodyPose(po, p, q, !rb.kinematic_);
      // A kinematic body keeps its flags until WriteBackBodies, which reads them to know that the
      // body moved.
      if (!rb.kinematic_) rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
    }
    if (po.dampingStep != lastStep_) {
      po.dampingStep = lastStep_;
      po.rigid->setDamping(DampingFor(rb.drag_, lastStep_), DampingFor(rb.angularDrag_, lastStep_));
    }
    // Taken before the solver changes anything. Kinematic bodies get theirs again in
    // WriteBackBodies, once Bullet has derived the velocity of this move.
    po.preVelocity = V(po.rigid->getLinearVelocity());
  }
  // Everything was looked at: what moved before now is followed.
  scene_.ClearMovedTransforms();
  RehomeColliders();
  contacts_.Release();
}

// Colliders whose place in the hierarchy changed find their body (or none) again.
void PhysicsBackend::RehomeColliders() {
  if (rehome_.empty()) return;
  for (Collider* c : rehome_) {
    if (c->owner_) DetachCollider(*c);
    // A collider listed twice is queued once, because it is already pending the second time.
    if (c->backend_ == this && !c->pending_) {
      c->pending_ = true;
      pendingColliders_.push_back(c);
    }
  }
  rehome_.clear();
  Flush();
}

// Parents come before children: writing a parent's transform moves everything below it, so a
// nested body must be written afterwards to end at its own pose.
void PhysicsBackend::SortBodies() {
  std::stable_sort(bodies_.begin(), bodies_.end(),
                   [](const PhysicsObject* a, const PhysicsObject* b) { return a->depth < b->depth; });
  bodiesUnsorted_ = false;
}

// Copies the step's results into the transforms. Sleeping bodies and kinematic ones without a
// requested move are not written, so their transforms do not count as changed.
void PhysicsBackend::WriteBackBodies() {
  if (bodiesUnsorted_) SortBodies();
  for (PhysicsObject* po : bodies_) {
    Rigidbody& rb = *po->body;
    bool moved;
    if (rb.kinematic_) {
      moved = rb.hasMovePosition_ || rb.hasMoveRotation_;
      rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
      po->preVelocity = V(po->rigid->getLinearVelocity());
    } else {
      moved = po->rigid->isActive();
    }
    bool interpolate = rb.interpolation_ == RigidbodyInterpolation::Interpolate;
    if (!moved) {
      if (interpolate) {
        // A body at rest gets two equal samples, so interpolated drawing stops at its pose instead
        // of replaying the last move.
        rb.previousPosition_ = rb.currentPosition_;
        rb.previousRotation_ = rb.currentRotation_;
      }
      continue;
    }
    glm::vec3 p;
    glm::quat q;
    ObjectPose(*po, p, q);
    if (interpolate) {
      rb.previousPosition_ = rb.currentPosition_;
      rb.previousRotation_ = rb.currentRotation_;
      rb.currentPosition_ = p;
      rb.currentRotation_ = q;
    }
    po->transform->SetPositionAndRotation(p, q);
    // The write above raised the version. Recording it here, and the children's and triggers'
    // below, keeps the next sync from taking the step's result for a move by game code.
    po->syncedVersion = po->transform->version();
    PlaceTriggers(*po);
    for (Collider* c : po->children)
      if (&c->object() != &rb.object()) c->syncedVersion_ = c->transform().version();
    for (PhysicsObject* t : po->triggers)
      if (&t->collider->object() != &rb.object()) t->collider->syncedVersion_ = t->collider->transform().version();
  }
}

// Drops, in one pass over all pairs, those that bodies turned kinematic may no longer have.
// Returning true from processOverlap makes Bullet remove the pair.
void PhysicsBackend::DropStalePairs() {
  if (!pairCheckPending_) return;
  pairCheckPending_ = false;
  struct Drop : btOverlapCallback {
    PhysicsBackend& backend;
    uint32_t generation;
    Drop(PhysicsBackend& b, uint32_t g) : backend(b), generation(g) {}
    bool processOverlap(btBroadphasePair& pair) override {
      PhysicsObject* a = ObjectOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
      PhysicsObject* b = ObjectOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
      if (!a || !b || (a->pairCheck != generation && b->pairCheck != generation)) return false;
      return !backend.ShouldPair(*a, *b);
    }
  } drop(*this, pairCheckGeneration_);
  dynamics_->getPairCache()->processAllOverlappingPairs(&drop, dispatcher_.get());
  // Marks from this round stop matching once the number goes up, so they need no clearing.
  ++pairCheckGeneration_;
}

void PhysicsBackend::Step(float dt) {
  lastStep_ = dt;
  Flush();
  SyncObjects();
  unsynced_.clear();  // followed with everything else
  DropStalePairs();
  // With 0 substeps Bullet advances by exactly dt in one step, without accumulating time of its
  // own.
  dynamics_->stepSimulation(dt, 0);
  aabbsLeftToStep_ = false;
  WriteBackBodies();
  // Takes in the transforms written back just now, so a query right after the step finds nothing
  // to follow.
  syncedGlobalVersion_ = Transform::globalVersion();
}

// Lists the objects on the layers in mask, or returns null when there are more than limit; none at
// all gives an empty list. The pointer is into byMask_, so it holds only until the next call.
const std::vector<PhysicsObject*>* PhysicsBackend::FewObjectsOnLayers(uint32_t mask, size_t limit) {
  // The lists are built again after objects were added, removed or rebuilt, or after any scene
  // object changed layer.
  if (!byLayerValid_ || byLayerChanges_ != SceneObject::layerChanges()) {
    for (auto& list : byLayer_) list.clear();
    byMask_.clear();
    for (auto& po : objects_) {
      if (!po->object || !po->object->getBroadphaseHandle()) continue;
      uint32_t layers = 0;
      // Only the solid children count for a body, because its triggers are objects with entries of
      // their own.
      if (po->kind == PhysicsObject::Kind::Body)
        for (const Collider* c : po->children) layers |= 1u << c->object().layer();
      else
        layers = 1u << po->collider->object().layer();
      for (int l = 0; l < 32; ++l)
        if (layers & (1u << l)) byLayer_[l].push_back(po.get());
    }
    byLayerValid_ = true;
    byLayerChanges_ = SceneObject::layerChanges();
  }
  // Answers are kept by mask alone, so one remembered for a mask belongs to the limit it was first
  // asked with.
  for (const MaskObjects& m : byMask_)
    if (m.mask == mask) return m.few ? &m.objects : nullptr;
  constexpr size_t kMasks = 8;
  if (byMask_.size() < kMasks) byMask_.emplace_back();
  MaskObjects& m = byMask_[nextMask_++ % byMask_.size()];
  m.mask = mask;
  m.objects.clear();
  // Stops going through layers once the limit is passed, since the result is null anyway. A body
  // with colliders on two of the layers is found twice, hence the search before adding.
  for (int l = 0; l < 32 && m.objects.size() <= limit; ++l)
    if (mask & (1u << l))
      for (PhysicsObject* po : byLayer_[l])
        if (std::find(m.objects.begin(), m.objects.end(), po) == m.objects.end()) m.objects.push_back(po);
  m.few = m.objects.size() <= limit;
  return m.few ? &m.objects : nullptr;
}

void PhysicsBackend::DeliverContacts() { contacts_.AfterStep(*dispatcher_); }

// ---- joints ----

void PhysicsBackend::JointEnabled(Joint& j) {
  j.backend_ = this;
  pendingJoints_.push_back(&j);
}

void PhysicsBackend::JointDisabled(Joint& j) {
  if (j.constraint_) DestroyJoint(j);
  pendingJoints_.erase(std::remove(pendingJoints_.begin(), pendingJoints_.end(), &j), pendingJoints_.end());
  j.backend_ = nullptr;
}

// Also serves joints that are already waiting, so it looks in the queue first; a joint listed
// twice would be built twice.
void PhysicsBackend::RebuildJoint(Joint& j) {
  if (j.constraint_) DestroyJoint(j);
  if (std::find(pendingJoints_.begin(), pendingJoints_.end(), &j) == pendingJoints_.end()) pendingJoints_.push_back(&j);
  TryBuildJoints();
}

void PhysicsBackend::DestroyJoint(Joint& j) {
  btTypedConstraint* c = j.constraint_;
  if (!c) return;
  dynamics_->removeConstraint(c);
  // All objects are searched because connectedBody may have changed since the constraint was
  // built. The constraint leaves Bullet's world above before erasing it from constraints_ frees
  // it.
  for (auto& po : objects_) {
    auto& js = po->joints;
    js.erase(std::remove(js.begin(), js.end(), &j), js.end());
  }
  constraints_.erase(std::remove_if(constraints_.begin(), constraints_.end(), [&](auto& p) { return p.get() == c; }),
                     constraints_.end());
  j.constraint_ = nullptr;
}

// Builds each waiting joint whose bodies exist and leaves the rest queued for a later call.
// Without a connected body the joint holds on to the world.
void PhysicsBackend::TryBuildJoints() {
  for (size_t i = 0; i < pendingJoints_.size();) {
    Joint& j = *pendingJoints_[i];
    Rigidbody* own = j.GetComponent<Rigidbody>();
    Rigidbody* other = j.connectedBody.get();
    PhysicsObject* a = own ? own->physicsObject_ : nullptr;
    PhysicsObject* b = other ? other->physicsObject_ : nullptr;
    // Waits while its own body is missing, while a connected body is named but not built, or while
    // both are the same body. i moves on only here, as the other path erases the entry.
    if (!a || (other && !b) || a == b) {
      ++i;
      continue;
    }
    pendingJoints_.erase(pendingJoints_.begin() + static_cast<long>(i));
    if (!j.framesMade_) {
      // Frames from the poses at first creation, kept in each object's frame.
      glm::vec3 anchor = j.transform().TransformPoint(j.anchor);
      glm::vec3 x = math::Normalized(j.transform().TransformDirection(j.axis));
      if (x == glm::vec3(0.0f)) x = j.transform().right();
      glm::vec3 y = j.transform().TransformDirection(j.SecondaryAxis());
      // Takes out the part of y along x to make them perpendicular: x = (1, 0, 0) with (1, 1, 0)
      // gives (0, 1, 0). If the two were parallel nothing is left, and the next line picks an axis
      // clearly apart from x.
      y = math::Normalized(y - x * glm::dot(x, y));
      if (y == glm::vec3(0.0f)) y = math::Normalized(glm::cross(std::fabs(x.y) < 0.9f ? math::kUp : math::kRight, x));
      glm::vec3 z = glm::cross(x, y);
      glm::quat jointRot = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
      const Transform& ta = own->transform();
      j.frameAPos_ = glm::inverse(ta.rotation()) * (anchor - ta.position());
      j.frameARot_ = glm::normalize(glm::inverse(ta.rotation()) * jointRot);
      if (other) {
        const Transform& tb = other->transform();
        j.frameBPos_ = glm::inverse(tb.rotation()) * (anchor - tb.position());
        j.frameBRot_ = glm::normalize(glm::inverse(tb.rotation()) * jointRot);
      } else {
        // With no second body the frame is kept in world space, which is what Bullet's fixed body
        // uses.
        j.frameBPos_ = anchor;
        j.frameBRot_ = jointRot;
      }
      // Frames are made only once, so a rebuilt joint keeps its first rest pose instead of taking
      // over whatever pose the bodies have by then.
      j.framesMade_ = true;
    }
    // Stored frames are relative to the object's origin, Bullet's to the centre of mass, so the
    // current offset is subtracted at each build.
    btTransform frameA = bt::T(j.frameAPos_ - a->com, j.frameARot_);
    btTransform frameB = b ? bt::T(j.frameBPos_ - b->com, j.frameBRot_) : bt::T(j.frameBPos_, j.frameBRot_);
    btTypedConstraint* c = j.Create(*a->rigid, b ? b->rigid : nullptr, frameA, frameB);
    // constraints_ owns the constraint; the joint and Bullet's world hold bare pointers to it.
    constraints_.emplace_back(c);
    // Bullet's second argument turns off collisions between the linked bodies, hence the negation.
    dynamics_->addConstraint(c, !j.enableCollision);
    j.constraint_ = c;
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    a->rigid->activate(true);
    if (b) b->rigid->activate(true);
  }
}

// ---- debug outlines ----

void PhysicsBackend::DrawColliders() {
  const glm::vec4 kStatic(0.6f, 0.6f, 0.6f, 1.0f), kDynamic(0.2f, 1.0f, 0.3f, 1.0f),
      kSleeping(0.1f, 0.45f, 0.15f, 1.0f), kKinematic(0.3f, 0.5f, 1.0f, 1.0f), kTrigger(1.0f, 0.85f, 0.2f, 1.0f);
  auto draw = [](const Collider& c, const glm::vec4& color) {
    // Drawn from the transform and not from Bullet's pose, so an outline shows where the scene has
    // the collider.
    c.DrawOutline(c.worldCenter(), c.transform().rotation(), glm::abs(c.transform().lossyScale()), color);
  };
  for (auto& po : objects_) {
    switch (po->kind) {
      case PhysicsObject::Kind::Static: draw(*po->collider, po->trigger ? kTrigger : kStatic); break;
      case PhysicsObject::Kind::AttachedTrigger: draw(*po->collider, kTrigger); break;
      case PhysicsObject::Kind::Body: {
        // Kinematic is tested first because such bodies are kept active and would otherwise show
        // as awake dynamic ones.
        glm::vec4 color = po->body->isKinematic() ? kKinematic : po->rigid->isActive() ? kDynamic : kSleeping;
        for (Collider* c : po->children) draw(*c, color);
        break;
      }
    }
  }
}

}  // namespace engine
