/*
 * Answers rays, shape casts and overlap tests against the active physics world, and passes
 * settings and layer rules on to it. The public query methods are thin: they hand over to the
 * file-local Ray, Sweep and Overlap, which check the input, get a synced backend, skip Bullet when
 * nothing can be near, and otherwise run it with a callback that filters by layer and trigger.
 * Rays and casts gather raw hits as fractions of the reach and turn them into results at the end.
 * They share one scratch buffer, so they must run one at a time.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/DebugLines.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---- index ----
//   settings and layers
//   query plumbing: filters, the raw hits, turning them into RaycastHit
//   rays, shape casts, overlaps
//   closest point, render matrix, debug switches

using bt::V;

namespace {

// Caps how far a ray or cast runs, so an infinite distance still gives Bullet a finite end point.
constexpr float kMaxReach = 10000.0f;
// These starting values are repeated in the process reset at the end; change both together.
bool g_drawColliders = true;
bool g_drawQueries = false;
const glm::vec4 kQueryColor(0.3f, 0.9f, 1.0f, 1.0f);
const glm::vec4 kHitColor(1.0f, 0.3f, 0.3f, 1.0f);

bool DrawQueries() { return g_drawQueries && DebugLines::enabled(); }

// Every query fetches the backend here, so the sync for the mask's layers always comes before
// Bullet or the object lists are read. Null means there is no active world or it has no backend,
// and callers then report no hit.
PhysicsBackend* Backend(int32_t mask) {
  PhysicsWorld* w = PhysicsWorld::Active();
  PhysicsBackend* b = w ? w->backend() : nullptr;
  if (b) b->SyncForQuery(static_cast<uint32_t>(mask));
  return b;
}

// Whether a hit on `po` (child `child` of a compound) passes the mask and trigger rule, and which
// collider it is. Layers and trigger flags are read live: game code may have changed them since
// the last step.
Collider* Accept(const PhysicsObject* po, int child, int32_t mask, bool triggers) {
  // The final word on a hit. A layer passes when its bit is set: layer 3 needs bit value 8, so a
  // mask of 8 accepts it and 4 does not. `child` is -1 when the hit does not come from a compound.
  if (!po) return nullptr;
  Collider* c = PhysicsBackend::ColliderOf(*po, child);
  if (!c || (c->isTrigger && !triggers) || !(static_cast<uint32_t>(mask) & (1u << c->object().layer()))) return nullptr;
  return c;
}

bool ProxyPasses(btBroadphaseProxy* proxy, int32_t mask, bool triggers) {
  // The coarse test, made before any shape is looked at. For an object with a single collider it
  // applies the same layer and trigger rule as Accept.
  PhysicsObject* po = PhysicsBackend::ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
  if (!po) return false;
  if (po->kind != PhysicsObject::Kind::Body) {
    const Collider& c = *po->collider;
    return (triggers || !c.isTrigger) && (static_cast<uint32_t>(mask) & (1u << c.object().layer()));
  }
  // A body passes when any of its colliders is on a wanted layer. Triggers are not weighed here,
  // since the child that will be hit is not known yet; Accept decides that for each hit.
  if (mask == -1) return true;
  for (const Collider* c : po->children)
    if (static_cast<uint32_t>(mask) & (1u << c->object().layer())) return true;
  return false;
}

// A mask whose layers hold no more objects than this has them checked one by one before Bullet
// is asked: walking a few costs less than Bullet's search of the whole world.
constexpr size_t kFewObjects = 32;
// Bullet reports a touch a hair's breadth before the shapes meet.
constexpr float kTouchClearance = 0.05f;

// Whether nothing that a query of this mask and trigger rule can see lies within the bounds the
// query sweeps through. Bullet hits only what the moving shape, ray or probe touches, and nothing
// wholly outside those bounds is touched, so Bullet would report nothing either and is not asked.
// Worked out only when the mask's layers hold few objects (the ledges, the ladders, the walls to
// run along), which most casts of a step look for, and find nothing near.
bool NothingWithin(PhysicsBackend& backend, btVector3 lo, btVector3 hi, int32_t mask, bool triggers) {
  // False means only that Bullet has to be asked, not that something is there. A mask of every
  // layer narrows nothing, so the object list is not even requested.
  if (mask == -1) return false;
  const std::vector<PhysicsObject*>* objects = backend.FewObjectsOnLayers(static_cast<uint32_t>(mask), kFewObjects);
  if (!objects) return false;
  const btVector3 clearance(kTouchClearance, kTouchClearance, kTouchClearance);
  // lo and hi are copies, so widening them leaves the caller's bounds alone. Without the
  // clearance, an object Bullet would just report as touched could be ruled out here.
  lo -= clearance;
  hi += clearance;
  for (const PhysicsObject* po : *objects) {
    // An object without a broadphase proxy, or one the filter turns away, could not be hit by this
    // query, so it does not keep the answer from being true.
    btBroadphaseProxy* proxy = po->object->getBroadphaseHandle();
    if (!proxy || !ProxyPasses(proxy, mask, triggers)) continue;
    // A static collider's bounds are its proxy's, kept by every move; a body's proxy lags a step
    // behind where the last step moved it.
    if (po->kind == PhysicsObject::Kind::Static) {
      if (TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
      continue;
    }
    // Taken from the shape at the object's present transform, because the proxy may still describe
    // where the body was.
    btVector3 objectLo, objectHi;
    po->object->getCollisionShape()->getAabb(po->object->getWorldTransform(), objectLo, objectHi);
    if (TestAabbAgainstAabb2(lo, hi, objectLo, objectHi)) return false;
  }
  return true;
}

// The bounds of a shape moved without turning from `start` to `end`.
void SweptBounds(const btConvexShape& shape, const btTransform& start, const btTransform& end, btVector3& lo,
                 btVector3& hi) {
  // The shape does not turn, so the box around its first and last positions covers every position
  // between. A sphere of radius 0.5 moved from x = 0 to x = 5 gives -0.5 to 5.5.
  btVector3 endLo, endHi;
  shape.getAabb(start, lo, hi);
  shape.getAabb(end, endLo, endHi);
  lo.setMin(endLo);
  hi.setMax(endHi);
}

// A hit as the callbacks record it: `fraction` is the share of the reach travelled, from 0 to 1,
// and `triangle` is -1 when no triangle index applies. MakeHit turns it into the public form.
struct RawHit {
  Collider* collider;
  float fraction;
  glm::vec3 point, normal;
  int triangle;
};

// Keeps the nearest hit per collider.
void AddRaw(std::vector<RawHit>& hits, const RawHit& h) {
  // One collider can be reported several times, for example once for each triangle of a mesh. The
  // search is linear, and on equal fractions the first report stays.
  for (RawHit& x : hits)
    if (x.collider == h.collider) {
      if (h.fraction < x.fraction) x = h;
      return;
    }
  hits.push_back(h);
}

RaycastHit MakeHit(const RawHit& h, float reach) {
  RaycastHit hit;
  hit.point = h.point;
  hit.normal = math::Normalized(h.normal);
  // Holds because the cast direction has unit length: fraction 0.25 of a reach of 40 is a distance
  // of 10.
  hit.distance = h.fraction * reach;
  hit.collider = h.collider;
  hit.rigidbody = h.collider->attachedRigidbody();
  hit.transform = &h.collider->transform();
  hit.triangleIndex = h.triangle;
  return hit;
}

int Finish(std::vector<RawHit>& raw, float reach, std::vector<RaycastHit>& out) {
  // AddRaw keeps hits in the order Bullet reports them, which is not by distance. The stable sort
  // leaves hits at the same fraction in that order.
  std::stable_sort(raw.begin(), raw.end(), [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
  out.clear();
  for (const RawHit& h : raw) out.push_back(MakeHit(h, reach));
  if (DrawQueries())
    for (const RaycastHit& h : out) DebugLines::AddRay(h.point, h.normal * 0.2f, kHitColor);
  return static_cast<int>(out.size());
}

// A query that cannot run (no world, no direction, a bad shape) or finds nothing: no nearest hit,
// and an empty list of them all.
bool NoQueryHit(std::vector<RaycastHit>* all) {
  // The caller's single-hit result is not written on failure, so it may be read only after a query
  // returned true.
  if (all) all->clear();
  return false;
}

// What a ray or a cast from `from` along `unit` over `reach` found: every hit, sorted, when `all`
// asks for them; otherwise the nearest (`best`, when `found`). Drawn when queries are shown.
bool QueryHits(bool found, const RawHit& best, std::vector<RawHit>& raw, const glm::vec3& from, const glm::vec3& unit,
               float reach, RaycastHit* nearest, std::vector<RaycastHit>* all) {
  // In this mode `found` and `best` are ignored, because the callbacks put hits only into `raw`.
  // In the other mode `nearest` must not be null.
  if (all) return Finish(raw, reach, *all) > 0;
  if (DrawQueries()) DebugLines::Add(from, from + unit * (found ? best.fraction * reach : reach), kQueryColor);
  if (!found) return false;
  *nearest = MakeHit(best, reach);
  if (DrawQueries()) DebugLines::AddRay(nearest->point, nearest->normal * 0.2f, kHitColor);
  return true;
}

// A reusable buffer per query kind, so queries do not allocate once warmed up.
std::vector<RawHit>& Scratch() {
  // One buffer serves both rays and casts, and each call empties it. The reference is good only
  // until the next call; Finish copies the hits out before the query returns.
  static std::vector<RawHit> scratch;
  scratch.clear();
  return scratch;
}

// Collects ray hits. Bullet asks needsCollision for each proxy and then reports hits to
// addSingleResult, whose return value limits how far along the ray it goes on looking within the
// same mesh.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, int32_t mask, bool triggers, bool all,
              std::vector<RawHit>* hits)
      : from(from), to(to), mask(mask), triggers(triggers), all(all), hits(hits) {
    // Triangles hit from behind are skipped, so a ray can leave through the back of a mesh's
    // faces.
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // A ray that starts inside a collider does not see it.
    if (r.m_hitFraction <= 1e-6f) return m_closestHitFraction;
    PhysicsObject* po = PhysicsBackend::ObjectOf(r.m_collisionObject);
    // The same field has two meanings: for a compound it holds the child's index, otherwise the
    // triangle's. `compound` tells them apart, so a child index is never passed on as a triangle.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool compound = po && po->kind == PhysicsObject::Kind::Body && !po->direct;
    Collider* c = Accept(po, compound ? child : -1, mask, triggers);
    if (!c) return m_closestHitFraction;
    // Bullet gives some normals in the object's own frame; those are turned into world space here.
    // The point needs no such step, as it is worked out along the world-space ray.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    btVector3 p;
    p.setInterpolate3(from, to, r.m_hitFraction);
    int tri = !compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    RawHit h{c, r.m_hitFraction, V(p), V(n), tri};
    // m_closestHitFraction is left alone in this mode. Lowering it would make Bullet drop
    // colliders further along the ray, which the caller wants listed as well.
    if (all) {
      AddRaw(*hits, h);
      return r.m_hitFraction;  // nearer triangles of the same mesh only
    }
    // hasHit() looks at m_collisionObject, so Ray would report a miss if this were not set.
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    best = h;
    return r.m_hitFraction;
  }
  btVector3 from, to;
  int32_t mask;
  bool triggers, all;
  std::vector<RawHit>* hits;
  RawHit best{};
};

// The counterpart of RayCallback for moving shapes, with the same filtering and the same two
// modes. It keeps its own `found` flag for Sweep to read.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  SweepCallback(int32_t mask, bool triggers, bool all, std::vector<RawHit>* hits)
      : mask(mask), triggers(triggers), all(all), hits(hits) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // Bullet reports a collider the shape starts in at fraction 0, and only when moving into it.
    if (!all && r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    // A hit at fraction 0 gets this far only when all hits are wanted, where it is listed with
    // distance 0. A search for the nearest passes over it and looks further on.
    PhysicsObject* po = PhysicsBackend::ObjectOf(r.m_hitCollisionObject);
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    bool compound = po && po->kind == PhysicsObject::Kind::Body && !po->direct;
    Collider* c = Accept(po, compound ? child : -1, mask, triggers);
    if (!c) return m_closestHitFraction;
    int tri = !compound && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    RawHit h{c, r.m_hitFraction, V(r.m_hitPointLocal), V(r.m_hitNormalLocal), tri};
    if (all) {
      AddRaw(*hits, h);
      return r.m_hitFraction;
    }
    // Compared again here, so that a report no nearer than the current best cannot replace it.
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      best = h;
      found = true;
    }
    return m_closestHitFraction;
  }
  int32_t mask;
  bool triggers, all;
  std::vector<RawHit>* hits;
  RawHit best{};
  bool found = false;
};

// A cast: a unit direction and a reach; false for a zero direction.
bool Direction(const glm::vec3& direction, float maxDistance, glm::vec3& unit, float& reach) {
  float len = glm::length(direction);
  // The comparisons are written in the negative so that NaN fails them as well. A direction of
  // (0,0,2) with an infinite distance gives the unit (0,0,1) and a reach of 10000.
  if (!(len > 1e-9f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
  unit = direction / len;
  reach = std::min(maxDistance, kMaxReach);
  return std::isfinite(reach);
}

// ---- shape casts ----

bool Sweep(const btConvexShape& shape, const glm::vec3& from, const glm::quat& rot, const glm::vec3& direction,
           float maxDistance, int32_t mask, QueryTriggers triggers, RaycastHit* nearest, std::vector<RaycastHit>* all) {
  glm::vec3 unit;
  float reach;
  if (!Direction(direction, maxDistance, unit, reach)) return NoQueryHit(all);
  PhysicsBackend* b = Backend(mask);
  if (!b) return NoQueryHit(all);
  // Both ends use the same rotation, so the shape only slides; SweptBounds depends on that.
  btTransform start = bt::T(from, rot), end = bt::T(from + unit * reach, rot);
  std::vector<RawHit>& raw = Scratch();
  SweepCallback cb(mask, triggers == QueryTriggers::Collide, all != nullptr, &raw);
  btVector3 lo, hi;
  SweptBounds(shape, start, end, lo, hi);
  // When Bullet is skipped, the callback still says nothing was found and `raw` is empty, so
  // QueryHits below treats it as an ordinary miss.
  if (!NothingWithin(*b, lo, hi, mask, cb.triggers)) b->dynamics().convexSweepTest(&shape, start, end, cb, 0.0f);
  return QueryHits(cb.found, cb.best, raw, from, unit, reach, nearest, all);
}

// A capsule between two sphere centres, as Bullet builds it (along its local y), for a query.
struct QueryCapsule {
  // Bullet's capsule height leaves out the round ends, so it is just the distance between the
  // centres. Centres (0,1,0) and (0,3,0) with radius 0.5 give height 2, middle (0,2,0) and 3 from
  // tip to tip.
  QueryCapsule(const glm::vec3& p1, const glm::vec3& p2, float radius)
      : shape(radius, glm::length(p2 - p1)), center((p1 + p2) * 0.5f) {
    glm::vec3 axis = p2 - p1;
    float len = glm::length(axis);
    // Centres that coincide give no axis to divide by or turn to. The capsule is then as good as a
    // sphere, so any rotation will do.
    rotation = len > 1e-6f ? math::FromToRotation(math::kUp, axis / len) : math::kIdentity;
    if (DrawQueries()) DebugLines::AddCapsule(p1, p2, radius, kQueryColor);
  }
  btCapsuleShape shape;
  glm::vec3 center;
  glm::quat rotation;
};

bool CastCapsule(const glm::vec3& p1, const glm::vec3& p2, float radius, const glm::vec3& direction, float maxDistance,
                 int32_t mask, QueryTriggers triggers, RaycastHit* nearest, std::vector<RaycastHit>* all) {
  // The negated test refuses a NaN radius along with zero and negative ones. It has to come before
  // the capsule is built, as building also draws it.
  if (!(radius > 0) || !math::IsFinite(p1) || !math::IsFinite(p2)) return NoQueryHit(all);
  QueryCapsule c(p1, p2, radius);
  return Sweep(c.shape, c.center, c.rotation, direction, maxDistance, mask, triggers, nearest, all);
}

bool CastSphere(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance, int32_t mask,
                QueryTriggers triggers, RaycastHit* nearest, std::vector<RaycastHit>* all) {
  if (!(radius > 0) || !math::IsFinite(origin)) return NoQueryHit(all);
  btSphereShape sphere(radius);
  if (DrawQueries()) DebugLines::AddSphere(origin, radius, kQueryColor);
  return Sweep(sphere, origin, math::kIdentity, direction, maxDistance, mask, triggers, nearest, all);
}

bool CastBox(const glm::vec3& center, const glm::vec3& half, const glm::vec3& direction, const glm::quat& rot,
             float maxDistance, int32_t mask, QueryTriggers triggers, RaycastHit* nearest,
             std::vector<RaycastHit>* all) {
  if (!(half.x > 0 && half.y > 0 && half.z > 0) || !math::IsFinite(center) || !math::IsFinite(rot))
    return NoQueryHit(all);
  btBoxShape box(V(half));
  // Bullet keeps a box's margin inside its half extents, so a thin box needs a small one. A
  // smallest half edge of 0.1 gives 0.02, while one of 1 stops at the cap of 0.04.
  box.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
  if (DrawQueries()) DebugLines::AddBox(center, half, rot, kQueryColor);
  return Sweep(box, center, glm::normalize(rot), direction, maxDistance, mask, triggers, nearest, all);
}

// ---- rays ----

bool Ray(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int32_t mask, QueryTriggers triggers,
         RaycastHit* nearest, std::vector<RaycastHit>* all) {
  glm::vec3 unit;
  float reach;
  // Direction checks only the direction and the distance, so the origin is checked separately.
  if (!math::IsFinite(origin) || !Direction(direction, maxDistance, unit, reach)) return NoQueryHit(all);
  PhysicsBackend* b = Backend(mask);
  if (!b) return NoQueryHit(all);
  btVector3 from = V(origin), to = V(origin + unit * reach);
  std::vector<RawHit>& raw = Scratch();
  RayCallback cb(from, to, mask, triggers == QueryTriggers::Collide, all != nullptr, &raw);
  // A ray's bounds are the box between its two ends. It may have no thickness, and NothingWithin
  // widens it before comparing.
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  if (!NothingWithin(*b, lo, hi, mask, cb.triggers)) b->dynamics().rayTest(from, to, cb);
  return QueryHits(cb.hasHit(), cb.best, raw, origin, unit, reach, nearest, all);
}

// ---- overlaps ----

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  // Collects what touches a probe shape. `out` may be null when the caller needs only a yes or no,
  // which `any` gives.
  OverlapCallback(const btCollisionObject* probe, int32_t mask, bool triggers, std::vector<Collider*>* out)
      : probe(probe), mask(mask), triggers(triggers), out(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports pairs that are close but still apart, with a positive distance. Exactly
    // 0 counts as touching.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe can arrive as either of the two objects, so the other one and its index are picked
    // by comparing pointers.
    bool probeFirst = w0->getCollisionObject() == probe;
    const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
    int index = probeFirst ? index1 : index0;
    PhysicsObject* po = PhysicsBackend::ObjectOf(other->getCollisionObject());
    Collider* c = Accept(po, po && po->kind == PhysicsObject::Kind::Body ? index : -1, mask, triggers);
    if (!c) return 0;
    any = true;
    // A collider can have several contact points with the probe, and the search keeps it to one
    // entry.
    if (out && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
    return 0;
  }
  const btCollisionObject* probe;
  int32_t mask;
  bool triggers;
  std::vector<Collider*>* out;
  bool any = false;
};

bool Overlap(btCollisionShape& shape, const glm::vec3& center, const glm::quat& rot, int32_t mask,
             QueryTriggers triggers, std::vector<Collider*>* out) {
  // Cleared before the backend is looked up, so a missing world leaves an empty list and not the
  // results of an earlier call.
  if (out) out->clear();
  PhysicsBackend* b = Backend(mask);
  if (!b) return false;
  // A temporary object on the stack that is never added to the world. It borrows the caller's
  // shape, which must live until the test is done.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(bt::T(center, rot));
  OverlapCallback cb(&probe, mask, triggers == QueryTriggers::Collide, out);
  btVector3 lo, hi;
  shape.getAabb(probe.getWorldTransform(), lo, hi);
  if (!NothingWithin(*b, lo, hi, mask, cb.triggers)) b->dynamics().contactTest(&probe, cb);
  return cb.any;
}

bool OverlapCapsuleShape(const glm::vec3& p1, const glm::vec3& p2, float radius, int32_t mask, QueryTriggers triggers,
                         std::vector<Collider*>* out) {
  // Overlap is not reached from this branch, so the list has to be emptied here too; the sphere
  // and box versions do the same.
  if (!(radius > 0) || !math::IsFinite(p1) || !math::IsFinite(p2)) {
    if (out) out->clear();
    return false;
  }
  QueryCapsule c(p1, p2, radius);
  return Overlap(c.shape, c.center, c.rotation, mask, triggers, out);
}

bool OverlapSphereShape(const glm::vec3& c, float radius, int32_t mask, QueryTriggers triggers,
                        std::vector<Collider*>* out) {
  if (!(radius > 0) || !math::IsFinite(c)) {
    if (out) out->clear();
    return false;
  }
  btSphereShape sphere(radius);
  if (DrawQueries()) DebugLines::AddSphere(c, radius, kQueryColor);
  return Overlap(sphere, c, math::kIdentity, mask, triggers, out);
}

bool OverlapBoxShape(const glm::vec3& c, const glm::vec3& half, const glm::quat& rot, int32_t mask,
                     QueryTriggers triggers, std::vector<Collider*>* out) {
  if (!(half.x > 0 && half.y > 0 && half.z > 0) || !math::IsFinite(c) || !math::IsFinite(rot)) {
    if (out) out->clear();
    return false;
  }
  btBoxShape box(V(half));
  // The same margin rule as in CastBox, so a box overlaps and casts with the same shape.
  box.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
  if (DrawQueries()) DebugLines::AddBox(c, half, rot, kQueryColor);
  return Overlap(box, c, glm::normalize(rot), mask, triggers, out);
}

}  // namespace

// ---- settings and layers ----

glm::vec3 Physics::gravity() {
  PhysicsWorld* w = PhysicsWorld::Active();
  // With no active world this fixed default is the answer, whatever was passed to SetGravity,
  // which does nothing then.
  return w ? w->gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(const glm::vec3& g) {
  if (PhysicsWorld* w = PhysicsWorld::Active()) w->SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* w = PhysicsWorld::Active()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* w = PhysicsWorld::Active();
  // Without a world no pair of layers counts as ignored.
  return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // A collider cannot ignore itself, and a call that changes nothing stops here. That also keeps a
  // pair from being entered twice.
  if (&a == &b || GetIgnoreCollision(a, b) == ignore) return;
  auto& la = a.ignored_;
  auto& lb = b.ignored_;
  if (ignore) {
    la.emplace_back(&b);
    lb.emplace_back(&a);
  } else {
    // Entries whose collider no longer exists are removed in the same pass. Both lists are always
    // changed together, which lets GetIgnoreCollision search only one of them.
    la.erase(std::remove_if(la.begin(), la.end(), [&](const Ref<Collider>& r) { return r.get() == &b || !r; }),
             la.end());
    lb.erase(std::remove_if(lb.begin(), lb.end(), [&](const Ref<Collider>& r) { return r.get() == &a || !r; }),
             lb.end());
  }
  // One backend call covers the pair, made through whichever collider has a backend. If neither
  // has one, only the lists record the change.
  if (a.backend_)
    a.backend_->RefilterPair(a, b);
  else if (b.backend_)
    b.backend_->RefilterPair(a, b);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
  for (const Ref<Collider>& r : a.ignored_)
    if (r.get() == &b) return true;
  return false;
}

// ---- rays ----

bool Physics::Raycast(const glm::vec3& o, const glm::vec3& d, RaycastHit& hit, float dist, int32_t mask,
                      QueryTriggers t) {
  return Ray(o, d, dist, mask, t, &hit, nullptr);
}

bool Physics::Raycast(const glm::vec3& o, const glm::vec3& d, float dist, int32_t mask, QueryTriggers t) {
  // The caller wants only a yes or no, but the search for the nearest hit writes its result
  // somewhere, so it gets a throwaway.
  RaycastHit hit;
  return Ray(o, d, dist, mask, t, &hit, nullptr);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int32_t mask, QueryTriggers t) {
  // The segment's own length becomes the reach. Equal or NaN points give false, and a segment
  // longer than kMaxReach is tested only over that first stretch.
  float len = glm::length(end - start);
  if (!(len > 0)) return false;
  return Ray(start, end - start, len, mask, t, &hit, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& o, const glm::vec3& d, float dist, int32_t mask,
                                            QueryTriggers t) {
  std::vector<RaycastHit> out;
  Ray(o, d, dist, mask, t, nullptr, &out);
  return out;
}

int Physics::RaycastAll(std::vector<RaycastHit>& out, const glm::vec3& o, const glm::vec3& d, float dist, int32_t mask,
                        QueryTriggers t) {
  // Refills the caller's vector, so its storage can be reused from call to call. It is emptied
  // even when the query cannot run, so the count is then 0.
  Ray(o, d, dist, mask, t, nullptr, &out);
  return static_cast<int>(out.size());
}

// ---- shape casts ----

bool Physics::SphereCast(const glm::vec3& o, float r, const glm::vec3& d, RaycastHit& hit, float dist, int32_t mask,
                         QueryTriggers t) {
  // As in the capsule and box casts, exactly one of the last two arguments is set: the hit for the
  // nearest, or the list for all of them.
  return CastSphere(o, r, d, dist, mask, t, &hit, nullptr);
}

std::vector<RaycastHit> Physics::SphereCastAll(const glm::vec3& o, float r, const glm::vec3& d, float dist,
                                               int32_t mask, QueryTriggers t) {
  std::vector<RaycastHit> out;
  CastSphere(o, r, d, dist, mask, t, nullptr, &out);
  return out;
}

int Physics::SphereCastAll(std::vector<RaycastHit>& out, const glm::vec3& o, float r, const glm::vec3& d, float dist,
                           int32_t mask, QueryTriggers t) {
  CastSphere(o, r, d, dist, mask, t, nullptr, &out);
  return static_cast<int>(out.size());
}

bool Physics::CapsuleCast(const glm::vec3& p1, const glm::vec3& p2, float r, const glm::vec3& d, RaycastHit& hit,
                          float dist, int32_t mask, QueryTriggers t) {
  return CastCapsule(p1, p2, r, d, dist, mask, t, &hit, nullptr);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const glm::vec3& p1, const glm::vec3& p2, float r, const glm::vec3& d,
                                                float dist, int32_t mask, QueryTriggers t) {
  std::vector<RaycastHit> out;
  CastCapsule(p1, p2, r, d, dist, mask, t, nullptr, &out);
  return out;
}

int Physics::CapsuleCastAll(std::vector<RaycastHit>& out, const glm::vec3& p1, const glm::vec3& p2, float r,
                            const glm::vec3& d, float dist, int32_t mask, QueryTriggers t) {
  CastCapsule(p1, p2, r, d, dist, mask, t, nullptr, &out);
  return static_cast<int>(out.size());
}

bool Physics::BoxCast(const glm::vec3& c, const glm::vec3& h, const glm::vec3& d, RaycastHit& hit, const glm::quat& q,
                      float dist, int32_t mask, QueryTriggers t) {
  // `h` holds half extents, so a box 2 wide has h.x = 1.
  return CastBox(c, h, d, q, dist, mask, t, &hit, nullptr);
}

std::vector<RaycastHit> Physics::BoxCastAll(const glm::vec3& c, const glm::vec3& h, const glm::vec3& d,
                                            const glm::quat& q, float dist, int32_t mask, QueryTriggers t) {
  std::vector<RaycastHit> out;
  CastBox(c, h, d, q, dist, mask, t, nullptr, &out);
  return out;
}

int Physics::BoxCastAll(std::vector<RaycastHit>& out, const glm::vec3& c, const glm::vec3& h, const glm::vec3& d,
                        const glm::quat& q, float dist, int32_t mask, QueryTriggers t) {
  CastBox(c, h, d, q, dist, mask, t, nullptr, &out);
  return static_cast<int>(out.size());
}

// ---- overlaps ----

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& c, float r, int32_t mask, QueryTriggers t) {
  // The colliders come in the order Bullet reports them, not sorted by distance, and each appears
  // once.
  std::vector<Collider*> out;
  OverlapSphereShape(c, r, mask, t, &out);
  return out;
}

std::vector<Collider*> Physics::OverlapCapsule(const glm::vec3& p1, const glm::vec3& p2, float r, int32_t mask,
                                               QueryTriggers t) {
  std::vector<Collider*> out;
  OverlapCapsuleShape(p1, p2, r, mask, t, &out);
  return out;
}

std::vector<Collider*> Physics::OverlapBox(const glm::vec3& c, const glm::vec3& h, const glm::quat& q, int32_t mask,
                                           QueryTriggers t) {
  std::vector<Collider*> out;
  OverlapBoxShape(c, h, q, mask, t, &out);
  return out;
}

int Physics::OverlapSphere(std::vector<Collider*>& out, const glm::vec3& c, float r, int32_t mask, QueryTriggers t) {
  OverlapSphereShape(c, r, mask, t, &out);
  return static_cast<int>(out.size());
}

int Physics::OverlapCapsule(std::vector<Collider*>& out, const glm::vec3& p1, const glm::vec3& p2, float r,
                            int32_t mask, QueryTriggers t) {
  OverlapCapsuleShape(p1, p2, r, mask, t, &out);
  return static_cast<int>(out.size());
}

int Physics::OverlapBox(std::vector<Collider*>& out, const glm::vec3& c, const glm::vec3& h, const glm::quat& q,
                        int32_t mask, QueryTriggers t) {
  OverlapBoxShape(c, h, q, mask, t, &out);
  return static_cast<int>(out.size());
}

bool Physics::CheckSphere(const glm::vec3& c, float r, int32_t mask, QueryTriggers t) {
  // Passing null for the list skips collecting and leaves just the yes or no.
  return OverlapSphereShape(c, r, mask, t, nullptr);
}

bool Physics::CheckCapsule(const glm::vec3& p1, const glm::vec3& p2, float r, int32_t mask, QueryTriggers t) {
  return OverlapCapsuleShape(p1, p2, r, mask, t, nullptr);
}

bool Physics::CheckBox(const glm::vec3& c, const glm::vec3& h, const glm::quat& q, int32_t mask, QueryTriggers t) {
  return OverlapBoxShape(c, h, q, mask, t, nullptr);
}

// ---- closest point, render matrix, debug switches ----

glm::vec3 Physics::ClosestPoint(const glm::vec3& point, const Collider& collider) {
  return collider.ClosestPoint(point);
}

glm::mat4 Physics::RenderMatrix(const Transform& transform) {
  const glm::mat4& world = transform.localToWorldMatrix();
  const Rigidbody* rb = transform.object().GetComponentInParent<Rigidbody>();
  // Without a body, or with one that does not interpolate, the transform is drawn where it stands.
  if (!rb || rb->interpolation() != RigidbodyInterpolation::Interpolate) return world;
  glm::mat4 physics = glm::translate(glm::mat4(1.0f), rb->position()) * glm::mat4_cast(rb->rotation());
  glm::mat4 render = glm::translate(glm::mat4(1.0f), rb->renderPosition()) * glm::mat4_cast(rb->renderRotation());
  // Takes the physics pose out of the world matrix and puts the render pose in its place, so
  // children keep their offset from the body. With the body at x = 10, drawn at 9.5, a child at 12
  // is drawn at 11.5.
  return render * glm::inverse(physics) * world;
}

void Physics::SetDebugDrawColliders(bool on) { g_drawColliders = on; }
void Physics::SetDebugDrawQueries(bool on) { g_drawQueries = on; }
bool Physics::debugDrawColliders() { return g_drawColliders; }
bool Physics::debugDrawQueries() { return g_drawQueries; }

}  // namespace engine

// Puts both switches back to their starting values, so a setting made in one run does not carry
// over past a reset.
ENGINE_REGISTER_PROCESS_RESET("physics debug drawing", [] {
  engine::Physics::SetDebugDrawColliders(true);
  engine::Physics::SetDebugDrawQueries(false);
})
