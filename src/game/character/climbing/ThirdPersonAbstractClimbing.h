// The base of every ability that holds or climbs onto a ledge. It finds ledges (HasFoundLedge): a
// capsule swept ahead of the character meets candidate wall faces on the climbable layers; each
// face is tested for obstacles in front of it, for width (or a corner that makes up for it), and
// must have a walkable top on the same object within reach; the candidate with the lowest top
// wins. It places the character against the chosen ledge (a fixed offset out from the wall and
// below the top, facing the wall), smoothly over m_PositioningSmoothnessTime when the ability
// starts, and tells whether there is room to climb up onto it (FreeAboveLedge).
//
// The climb jump reads GrabPosition, the band's start height, the climbable mask and
// m_UseLaunchMath of every such ability on the character to predict jumps onto ledges.
//
// The face's frame is kept on a helper object, "Climbing Ledge Reference", whose forward looks
// into the wall under examination (so its right runs along the ledge); it lives with the ability.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/SequenceHold.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/events/Layers.h"

namespace engine {
class Transform;
}

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ThirdPersonAbstractClimbing : public ThirdPersonAbility {
 public:
  static constexpr int32_t kDefaultObstacleMask = Layers::ClimbObstacles;

  int32_t m_ClimbableMask = 0;
  int32_t m_ObstacleMask = kDefaultObstacleMask;
  bool m_UseLaunchMath = true;
  float m_CastCapsuleRadius = 0.3f;  // metres
  int m_Iterations = 10;
  float m_VerticalLinecastStartPoint = 2.0f;  // metres above the root: the top of the search band
  float m_VerticalLinecastEndPoint = 1.5f;    // its bottom
  bool m_UpdateCastByVerticalSpeed = false;   // a fall lowers the band's bottom
  float m_MaxDistanceToFindLedge = 1.0f;
  // y: how far the root hangs below the top; z: how far it keeps out from the wall.
  glm::vec3 m_CharacterOffsetFromLedge{0.0f};
  float m_PositioningSmoothnessTime = 0.1f;  // seconds
  bool drawGizmos = false;
  glm::vec4 gizmoColor{1.0f, 0.0f, 0.0f, 1.0f};

  // The last chosen wall face and its top.
  engine::RaycastHit frontHit;
  engine::RaycastHit topHit;
  engine::Ref<engine::Transform> m_CurrentLedgeTransform;
  engine::Ref<engine::Transform> hitReference;
  glm::vec3 characterOffset{0.0f};
  int32_t m_LadderMask = Layers::Mask(Layers::Ladder);
  bool m_UpdatePosition = false;
  bool m_IsPositionating = false;
  // Held while m_IsPositionating.
  SequenceHold m_PlacementHold;
  float positionStep = 0.0f;  // m/s
  float timeCounter = 0.0f;   // seconds
  glm::vec3 desiredPosition{0.0f};
  glm::quat desiredRot{1, 0, 0, 0};

  // Properties.
  glm::vec3 GrabPosition() const;
  bool UseLaunchMath() const { return m_UseLaunchMath; }
  engine::Transform* CurrentLedgeTransform() const { return m_CurrentLedgeTransform.get(); }
  const glm::vec3& CharacterOffset() const { return m_CharacterOffsetFromLedge; }
  float LinecastStartPoint() const { return m_VerticalLinecastStartPoint; }
  float LinecastEndPoint() const { return m_VerticalLinecastEndPoint; }
  int32_t ClimbingMask() const { return m_ClimbableMask; }
  void SetClimbingMask(int32_t mask) { m_ClimbableMask = mask; }

  // The search. On success `capsuleHit` holds the chosen face and topHit its top; on failure
  // `capsuleHit` is cleared. Already climbing, the obstacle, width and corner tests are skipped.
  bool HasFoundLedge(engine::RaycastHit& capsuleHit, bool m_IsAlreadyClimbing);
  // Whether the search for a grab (obstacle, width and corner tests included) finds a ledge for
  // a character at `root` turned to `rotation`, without moving it: where a move would put the
  // character to hang. What this ability holds is left as it was.
  bool FindsLedgeFrom(const glm::vec3& root, const glm::quat& rotation);
  // Whether the character can stand on the current ledge's top.
  bool FreeAboveLedge();
  glm::vec3 CalculatePositionOnLedge() const;
  // Against another face at the root's current height.
  glm::vec3 CalculatePositionOnLedge(const engine::RaycastHit& desiredFrontHit) const;
  glm::quat CalculateRotation() const;
  void UpdateCharPosition();

  // The operations a climbing ability may replace, after those of ThirdPersonAbility.
  virtual void OnCreated();
  virtual void SetCharacterPositionOnLedge(bool setPosition, bool setRotation);

  void OnCreate() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  void OnExitAbility() override;
  // Over or onto the obstacle it found (vault, step up, lower climb): the obstacle is the hold, and
  // the move goes on over it where the rewind left it, if it is still there.
  void RecordMove(MoveRecord& record) const override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  // A collider that is still there to hold or climb (what a rewind takes up again must be).
  static bool Holdable(const engine::Collider* collider);
  // A rewind into the placement onto the ledge (frontHit and topHit found again): the rest of it,
  // toward the same place, as far into it as `elapsed` seconds.
  void ResumePlacement(float elapsed);
  void OnDestroy() override;

  void Describe(engine::Fields& f) override;

 protected:
  // The band's bottom, lowered by a fall when m_UpdateCastByVerticalSpeed is set (never below the root).
  float BandBottom() const;
  engine::Transform& LedgeReference();
  void FaceReference(const glm::vec3& normal);
  // The first hit of a downward ray fan from the root toward `frontHit`'s point that belongs to
  // its object and is walkable.
  bool CastLedgeFromTop(const engine::RaycastHit& face, const glm::vec3& root, engine::RaycastHit& top);
  bool FoundSide(const glm::vec3& origin, const engine::RaycastHit& hit, float& angle) const;
  void AddHitsToList(const engine::RaycastHit& hit, const glm::vec3& root, std::vector<engine::RaycastHit>& fronts,
                     std::vector<engine::RaycastHit>& tops);
  // The search for a character standing at `root` facing `forward`.
  bool HasFoundLedgeFrom(engine::RaycastHit& capsuleHit, bool m_IsAlreadyClimbing, const glm::vec3& root,
                         const glm::vec3& forward);
  bool Gizmos() const;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
