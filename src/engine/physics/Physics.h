// Physics queries and settings of the active scene's physics world, for game code:
//
//   RaycastHit hit;
//   if (Physics::SphereCast(feet + up, radius, -up, hit, reach, groundMask, QueryTriggers::Ignore)) ...
//
// Every query takes a layer mask (bit n = layer n; a collider counts by its own object's layer) and a
// trigger rule. Directions need not be unit length; a zero direction finds nothing. Distances are
// metres along the direction from the origin; "infinite" reach is capped at 10 km. Queries see the
// world as it is now: objects enabled or moved by game code since the last physics step are placed
// first. Results never include disabled colliders or inactive objects.
//
// Casts and colliders they start in (a sphere cast whose sphere already touches a wall, a capsule
// cast that starts inside the ledge block it looks for):
//   - Nearest-hit casts (Raycast, SphereCast, CapsuleCast, BoxCast) skip them and report the first
//     collider the moving shape reaches. A ground check that casts down from above the feet is thus
//     not fooled by a wall beside the character, and finds the ground below it.
//   - All-hits casts report them first, at distance 0, with the point where the start shape
//     touches the collider and the normal pushing the shape out of it, but only when the cast moves
//     into the collider; a shape that moves away from (or along) a collider it touches does not hit
//     it. A free-path test therefore sees the wall the character walks into and not the one it walks
//     away from, and a ledge search that starts inside the ledge's block still gets the block's face.
//   - Rays never hit a collider they start inside, nor the back of a mesh triangle.
// All-hits results are sorted by distance, nearest first, with one hit per collider.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Transform;

// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

class Physics {
 public:
  static constexpr int32_t kAllLayers = -1;
  static constexpr int32_t kDefaultRaycastLayers = ~(1 << 2);  // all but "Ignore Raycast"
  static constexpr float kInfinity = 1e30f;

  // World gravity of the active scene (m/s²); see PhysicsWorld.
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& gravity);

  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // Stops (or restarts) collisions and trigger reports between two colliders. For colliders that
  // are part of rigid bodies this applies to the two bodies as wholes.
  static void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider& a, const Collider& b);

  // ---- rays ----
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                      int32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                       int32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  // The same into `out` (cleared first, its capacity reused); returns the number of hits.
  static int RaycastAll(std::vector<RaycastHit>& out, const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);

  // ---- sphere casts ----
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<RaycastHit> SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                               float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                                               QueryTriggers triggers = QueryTriggers::Collide);
  static int SphereCastAll(std::vector<RaycastHit>& out, const glm::vec3& origin, float radius,
                           const glm::vec3& direction, float maxDistance = kInfinity,
                           int32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);

  // ---- capsule casts: the capsule of the two end-sphere centres `point1`, `point2` ----
  static bool CapsuleCast(const glm::vec3& point1, const glm::vec3& point2, float radius, const glm::vec3& direction,
                          RaycastHit& hit, float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<RaycastHit> CapsuleCastAll(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                                const glm::vec3& direction, float maxDistance = kInfinity,
                                                int32_t layerMask = kDefaultRaycastLayers,
                                                QueryTriggers triggers = QueryTriggers::Collide);
  static int CapsuleCastAll(std::vector<RaycastHit>& out, const glm::vec3& point1, const glm::vec3& point2,
                            float radius, const glm::vec3& direction, float maxDistance = kInfinity,
                            int32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);

  // ---- box casts: a box of `halfExtents` turned by `orientation` ----
  static bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit& hit, const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                      float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<RaycastHit> BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                                            const glm::vec3& direction,
                                            const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                            float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  static int BoxCastAll(std::vector<RaycastHit>& out, const glm::vec3& center, const glm::vec3& halfExtents,
                        const glm::vec3& direction, const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                        float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);

  // ---- overlaps: colliders touching or inside the shape, in no particular order ----
  // The pointers are valid until the end of the frame.
  static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int32_t layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<Collider*> OverlapCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                                               int32_t layerMask = kAllLayers,
                                               QueryTriggers triggers = QueryTriggers::Collide);
  static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                           int32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Collide);
  static int OverlapSphere(std::vector<Collider*>& out, const glm::vec3& center, float radius,
                           int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static int OverlapCapsule(std::vector<Collider*>& out, const glm::vec3& point1, const glm::vec3& point2, float radius,
                            int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static int OverlapBox(std::vector<Collider*>& out, const glm::vec3& center, const glm::vec3& halfExtents,
                        const glm::quat& orientation = glm::quat(1, 0, 0, 0), int32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
  // Whether anything overlaps the shape (cheaper than listing).
  static bool CheckSphere(const glm::vec3& center, float radius, int32_t layerMask = kAllLayers,
                          QueryTriggers triggers = QueryTriggers::Collide);
  static bool CheckCapsule(const glm::vec3& point1, const glm::vec3& point2, float radius,
                           int32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool CheckBox(const glm::vec3& center, const glm::vec3& halfExtents,
                       const glm::quat& orientation = glm::quat(1, 0, 0, 0), int32_t layerMask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Collide);

  // The point on `collider` nearest to `point`; `point` itself when it is inside.
  static glm::vec3 ClosestPoint(const glm::vec3& point, const Collider& collider);

  // World matrix to draw `transform` with this frame: when it is (under) a rigid body with
  // interpolation on, the body's interpolated pose replaces its physics pose.
  static glm::mat4 RenderMatrix(const Transform& transform);

  // Debug drawing into DebugLines (only while DebugLines are enabled): collider outlines each frame
  // (on by default) and the shapes and hits of queries (off by default).
  static void SetDebugDrawColliders(bool on);
  static void SetDebugDrawQueries(bool on);
  static bool debugDrawColliders();
  static bool debugDrawQueries();
};

}  // namespace engine
