// A few running steps along a wall (layers of m_WallMask, 25 by default). The rising character
// takes a flat wall beside it, the left one first; after a sideways hop off a ledge only a wall
// ahead counts, and it then lies on the side opposite to the hop. One of two root-motion runs
// plays (no sideways motion, the rise scaled by 1.25 and the run by 2.25); every step keeps the
// character m_CharOffsetOnWal out from the wall and turns it along the wall, and the ability
// ends with the animation. A ledge met on the way is grabbed with the hop end of the wall's side,
// and the double jump stays armed for the fall after the run.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/climbing/WallDirection.h"
#include "game/events/Layers.h"

namespace engine {
class Transform;
}

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbJump;

class WallRun : public ThirdPersonAbility {
 public:
  int32_t m_WallMask = Layers::Mask(Layers::WallRun);
  float m_MaxDistanceToRunOnWall = 1.25f;  // metres: reach of the wall probes
  float m_CharOffsetOnWal = 0.65f;         // metres kept between the root and the wall
  std::string m_WallRunRightState = "Wall Run Right";

  engine::RaycastHit wallHit;
  WallDirection wallDirection = WallDirection::Left;
  ClimbJump* m_ClimbJump = nullptr;
  engine::Ref<engine::Transform> wallReference;

  // A freshly added wall run: ends with its animation, root motion up and forward only.
  WallRun();

  WallDirection CharWallDirection() const { return wallDirection; }

  // Three parallel probes along `direction`, from the root and half a metre either side of it
  // along `aidDirection`: true when all hit and the outer walls lie within about 37 degrees of
  // the middle one. `hit` is the middle probe's.
  bool CastSide(engine::RaycastHit& hit, const glm::vec3& direction, const glm::vec3& aidDirection) const;
  bool CastSide(engine::RaycastHit& hit, const glm::vec3& direction) const;
  // After a side hop: three probes along the hop from mid-body and half a metre above and below.
  bool CastAhead(engine::RaycastHit& hit, const glm::vec3& direction) const;
  // The horizontal direction of the hop's launch (the character's forward when it has none).
  glm::vec3 HopDirection() const;
  bool FoundWall();

  void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) override;
  bool TryEnterAbility() override;
  void FixedUpdateAbility() override;
  void OnExitAbility() override;
  // The wall is the hold and the phase its side (bit 0 right); the run goes on along the wall
  // found again beside the restored pose.
  void RecordMove(MoveRecord& record) const override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  std::string GetEnterState() override;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  engine::Transform& WallReference();
  bool m_OwnsReference = false;
  static constexpr float kAheadProbeHeight = 0.8f;  // metres above the root
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
