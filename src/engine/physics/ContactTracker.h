// Turns Bullet's contact manifolds into trigger and collision callbacks: after each step it finds
// the pairs of objects touching now, compares them with the pairs of the last step and delivers
// enter, stay and exit calls to the components on both sides. Pairs ended by an object leaving the
// world (deactivated, disabled, destroyed) get their exit at once, or right after the callbacks
// being delivered when that happens inside one. Internal to the physics layer.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsObject.h"

class btDispatcher;

namespace engine {

class Collider;
class Rigidbody;
class Scene;
class SceneObject;
struct PhysicsObject;

class ContactTracker {
 public:
  explicit ContactTracker(Scene& scene);

  // After a physics step: work out the touching pairs and deliver their callbacks.
  void AfterStep(btDispatcher& dispatcher);
  // `object` leaves the world: its contacts end (exits for those that had entered).
  void ObjectRemoved(PhysicsObject& object);
  // `collider` stops being part of `object` (a body): contacts it stood for end.
  void ColliderLeaving(PhysicsObject& object, Collider& collider);
  // Calls `f(other)` for every object touching `object` (to wake bodies when it moves or goes).
  template <class F>
  void ForEachTouching(PhysicsObject& object, F&& f);
  // While held, exits of ended contacts wait; the last Release delivers them. The backend holds
  // around its own changes so that callbacks never run in the middle of them.
  void Hold() { ++hold_; }
  void Release();

  // Contacts reckoned touching: triggers need overlap; collisions count within this gap (metres)
  // or when the step pushed the two apart.
  static constexpr float kContactOffset = 0.01f;

 private:
  struct Record {
    PhysicsObject* a = nullptr;  // the lower serial
    PhysicsObject* b = nullptr;
    Ref<Collider> colliderA, colliderB;  // the colliders each side reports
    Ref<Rigidbody> bodyA, bodyB;
    uint32_t stamp = 0;  // last step it was seen touching
    bool trigger = false;
    bool alive = false;
    bool linked = false;  // listed in both objects' contacts (found by Find)
    bool entered = false;
    bool receivers = false;               // collisions: a component on either side takes them (this step)
    int firstPoint = -1, lastPoint = -1;  // this step's contact points (collisions)
  };
  struct Point {
    glm::vec3 point, normalA;  // normal from B toward A
    float separation, impulse;
    Collider* colliderA;
    Collider* colliderB;
    int next;
  };
  struct Exit {
    bool trigger;
    Ref<Collider> colliderA, colliderB;
    Ref<Rigidbody> bodyA, bodyB;
  };
  enum class Phase { Enter, Stay, Exit };

  int Find(PhysicsObject& a, PhysicsObject& b) const;
  int Create(PhysicsObject& a, PhysicsObject& b, bool trigger);
  void Free(int index);
  void Orphan(int index);  // no longer found by Find, still alive
  void End(int index);     // queue the exit if it had entered, then free
  void DrainExits();
  void Deliver(int index, Phase phase);
  void DeliverTrigger(Collider* colliderA, Rigidbody* bodyA, Collider* colliderB, Rigidbody* bodyB, Phase phase);
  void DeliverCollision(const Record* r, Collider* colliderA, Rigidbody* bodyA, Collider* colliderB, Rigidbody* bodyB,
                        Phase phase);
  template <class F>
  void ForEachReceiver(Collider* collider, Rigidbody* body, uint32_t hook, F&& f);
  bool AnyReceiver(Collider* collider, Rigidbody* body, uint32_t hook);

  Scene& scene_;
  std::vector<Record> records_;
  std::vector<int> free_;
  std::vector<int> live_, touched_, orphans_;
  std::vector<Point> points_;
  std::vector<Exit> exits_;
  uint32_t stamp_ = 0;
  int hold_ = 0;
  Collision scratch_;
};

template <class F>
void ContactTracker::ForEachTouching(PhysicsObject& object, F&& f) {
  for (auto& [other, index] : object.contacts)
    if (records_[index].alive) f(*other);
}

}  // namespace engine
