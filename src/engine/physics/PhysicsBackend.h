// The Bullet side of a scene's physics world: the dynamics world, the objects standing for the
// scene's bodies and colliders, their registration, the syncing of poses both ways, the step, the
// contacts and the debug outlines. Colliders, bodies and joints register when they are enabled and
// are placed in the world in one go before the next step or query (Flush). Internal to the physics
// layer: game code uses Physics, PhysicsWorld and the components.
#pragma once

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsObject.h"

namespace engine {

class Collider;
class Joint;
class PhysicsWorld;
class Rigidbody;
class Scene;

class PhysicsBackend {
 public:
  explicit PhysicsBackend(PhysicsWorld& world);
  ~PhysicsBackend();
  PhysicsBackend(const PhysicsBackend&) = delete;
  PhysicsBackend& operator=(const PhysicsBackend&) = delete;

  static PhysicsBackend& For(Scene& scene);  // the scene's, made on first use

  PhysicsWorld& world() const { return world_; }
  Scene& scene() const { return scene_; }
  btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }

  // ---- registration (from the components' OnEnable/OnDisable) ----
  void ColliderEnabled(Collider& c);
  void ColliderDisabled(Collider& c);
  void ColliderShapeChanged(Collider& c);
  void ColliderMaterialChanged(Collider& c);
  void BodyEnabled(Rigidbody& rb);
  void BodyDisabled(Rigidbody& rb);
  void JointEnabled(Joint& j);
  void JointDisabled(Joint& j);
  void RebuildJoint(Joint& j);

  // ---- bodies (from Rigidbody's setters, when it is in the world) ----
  void BodyModeChanged(Rigidbody& rb);  // kinematic, gravity, constraints, drag, detection mode
  void SetBodyVelocity(Rigidbody& rb, const glm::vec3& v);
  void SetBodyAngularVelocity(Rigidbody& rb, const glm::vec3& w);
  void AddBodyForce(Rigidbody& rb, const glm::vec3& force, const glm::vec3* worldPoint, int mode, bool torque);

  // Places what registered since the last call.
  void Flush();
  // Before a query: Flush, then follow the transforms moved since the last sync, of the objects
  // the query's layers can see; the others wait for a query that sees them, or for the step.
  void SyncForQuery(uint32_t mask = ~0u);

  // The objects of the world with a collider on one of the mask's layers, when there are at most
  // `limit` of them (else null): a query whose mask names only a few looks at them itself.
  const std::vector<PhysicsObject*>* FewObjectsOnLayers(uint32_t mask, size_t limit);

  void Step(float dt);
  void DeliverContacts();
  void DrawColliders();

  void SetGravity(const glm::vec3& g);
  void CollisionFilterChanged();  // the layer matrix or an ignore pair changed: refilter every pair
  void RefilterPair(Collider& a, Collider& b);

  bool ShouldPair(const PhysicsObject& a, const PhysicsObject& b) const;
  static PhysicsObject* ObjectOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsObject*>(o->getUserPointer()) : nullptr;
  }
  // The collider of `object` that a hit on child `childIndex` (compound) stands for.
  static Collider* ColliderOf(const PhysicsObject& object, int childIndex);

 private:
  PhysicsObject& NewObject(PhysicsObject::Kind kind);
  void DeleteObject(PhysicsObject& po);
  void AddToWorld(PhysicsObject& po);
  void RemoveFromWorld(PhysicsObject& po);
  void CreateBody(Rigidbody& rb);
  void RemoveBody(PhysicsObject& po, bool rehomeColliders);
  void CreateStatic(Collider& c);
  void CreateAttachedTrigger(PhysicsObject& body, Collider& c);
  void RebuildBody(PhysicsObject& po);
  void ApplyBodyMode(PhysicsObject& po);
  void ApplyMass(PhysicsObject& po, float mass, const btVector3& inertia);
  void DetachCollider(Collider& c);
  Rigidbody* BodyFor(const Collider& c) const;
  void CollectColliders(Transform& t, Rigidbody& rb, std::vector<Collider*>& out) const;
  void EnsureShape(Collider& c);
  void SyncObjects();  // before a step: everything
  void SyncMoved(uint32_t mask);
  static uint32_t LayersOf(const PhysicsObject& po);
  void BoundsForQueries();
  void RehomeColliders();
  bool FollowStatic(PhysicsObject& po);
  bool FollowBody(PhysicsObject& po);
  void PlaceTriggers(PhysicsObject& body);
  void WriteBackBodies();
  void SetBodyPose(PhysicsObject& po, const glm::vec3& position, const glm::quat& rotation, bool teleport);
  void ObjectPose(const PhysicsObject& po, glm::vec3& position, glm::quat& rotation) const;
  void SortBodies();
  void TryBuildJoints();
  void DestroyJoint(Joint& j);
  void WakeTouching(PhysicsObject& po);
  // Bodies that turned kinematic may be in pairs the filter no longer allows; one pass over the
  // pairs before the step drops them for all such bodies at once.
  void DropStalePairs();
  void Refresh(PhysicsObject& po);

  PhysicsWorld& world_;
  Scene& scene_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<PhysicsObject>> objects_;  // creation order
  std::vector<PhysicsObject*> bodies_;                   // parents before children
  bool bodiesUnsorted_ = false;
  uint32_t nextSerial_ = 1;
  std::vector<Collider*> pendingColliders_;
  std::vector<Rigidbody*> pendingBodies_;
  std::vector<Joint*> pendingJoints_;  // enabled, waiting for their bodies
  std::vector<Collider*> rehome_;      // moved in the hierarchy, to be placed again
  std::vector<PhysicsObject*> syncScratch_;
  // Moved, but not yet followed: no query since could see them (the ragdoll's kinematic bones,
  // which move with every frame of the character's animation, are most of them).
  std::vector<PhysicsObject*> unsynced_;
  uint32_t unsyncedLayers_ = 0;        // their layers when they were left
  uint64_t unsyncedLayerChanges_ = 0;  // SceneObject::layerChanges() then
  bool aabbsLeftToStep_ = false;       // poses placed by the step's sync, bounds not yet worked out
  // Objects by layer, and the lists for the masks queries asked for lately (a few masks, asked
  // for every step, are most of them), kept until an object comes, goes or changes its layers.
  struct MaskObjects {
    uint32_t mask = 0;
    bool few = false;
    std::vector<PhysicsObject*> objects;
  };
  std::vector<PhysicsObject*> byLayer_[32];
  std::vector<MaskObjects> byMask_;
  size_t nextMask_ = 0;
  bool byLayerValid_ = false;
  uint64_t byLayerChanges_ = 0;  // SceneObject::layerChanges() when sorted
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  uint64_t syncedGlobalVersion_ = 0;
  float lastStep_ = 0.02f;
  uint32_t pairCheckGeneration_ = 1;
  bool pairCheckPending_ = false;
  ContactTracker contacts_;

  friend class Joint;
};

}  // namespace engine
