// From a floor edge down to hang below it. A droppable edge lies just in front of the feet: a ray
// from beyond the edge, a little below the floor, back toward the character meets the face below
// the edge, that face is near vertical, and there is room for the body to hang in front of it.
// The character is set on the floor a little back from the edge, turned to face out over it, and
// one root-motion animation carries it over the edge and down to hanging height. When it ends
// gravity is back and the ledge ability takes hold of the edge by its own entry test. So the drop
// goes only where that test will take hold: at a corner or a strip's end the face below the edge
// may be a side too narrow to hang from, and the character would fall past it.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "game/character/ThirdPersonAbility.h"

namespace engine {
struct RaycastHit;
class Transform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class DropToClimbAbility : public ThirdPersonAbility {
 public:
  int32_t m_DroppableLayer = 0;
  float m_DistanceToCast = 0.3f;   // metres ahead of the feet the ray starts
  float m_MaxHeightBellow = 0.1f;  // metres below the floor it runs
  float m_OffseFromLedge = 0.2f;   // metres back from the edge the drop starts

  glm::vec3 m_PositionFromLedge{0.0f};
  glm::quat m_RotationOnLedge{1, 0, 0, 0};
  engine::Ref<engine::Transform> m_TargetGround;

  // A freshly added drop: "Climb.Drop to Ledge Bellow" moved by root motion in every axis, ending
  // with it.
  DropToClimbAbility();

  int32_t DroppableLayer() const { return m_DroppableLayer; }
  void SetDroppableLayer(int32_t mask) { m_DroppableLayer = mask; }

  // Whether a droppable edge lies just in front of the feet; `hit` is its face below the edge.
  bool CastBellow(engine::RaycastHit& hit) const;
  // Whether the character's ledge ability would find a ledge to hold hanging in front of `face`
  // (true when the character has no ledge ability to ask).
  bool HangFoundBelow(const engine::RaycastHit& face) const;

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  void OnExitAbility() override;
  // The floor it lowers itself from is the hold; still standing on it (the first tenth of a second),
  // the character is simply on the floor.
  void RecordMove(MoveRecord& record) const override;
  bool ResumeAfterRewind(const RewoundMove& move) override;

  void Describe(engine::Fields& f) override;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
