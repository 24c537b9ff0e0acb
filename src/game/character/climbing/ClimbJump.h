// The climb jump: throws the character along a ballistic arc onto a ledge.
//
//   - From the ground, on a jump press while moving, when a ledge lies ahead that a plain jump
//     does not reach or has no room to land on: it enters by itself and launches the character at
//     the velocity predicted to bring the grab point of a climbing ability onto the ledge.
//   - From a hold: the ledge ability chooses a leaving move and calls StartClimbJump or StartHopUp
//     as it exits; the jump then forces its own entry in its next physics step.
//   - When no prediction is found (or prediction is off), it leaves the hold at the fixed launch
//     velocity of the move's parameter set.
//
// In flight it plays its air animation at the speed that spans the flight time, turns toward its
// facing, and ends when the animation ends or the character lands. Catching the ledge is the
// ledge ability's own entry test, which waits for most of the predicted flight.
//
// The prediction (GetLaunchData and its parts) is geometry over physics queries and keeps no
// state between calls; it reads the current m_JumpType (the caller sets it first).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/EventList.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/climbing/ClimbJumpType.h"
#include "game/character/climbing/JumpParameters.h"
#include "game/character/climbing/LaunchData.h"
#include "game/events/Layers.h"

namespace engine {
class Collider;
}

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbJump : public ThirdPersonAbility {
 public:
  JumpParameters NormalJumpParameters{"", 0.6f, 1.4f, 7.0f};
  JumpParameters HopRightParameters{"Climb Right.Hop Air", 0.1f, 0.5f, 6.0f};
  JumpParameters HopLeftParameters{"Climb Left.Hop Air", 0.1f, 0.5f, 6.0f};
  JumpParameters HopUpParameters{"Climb Up.Hop Up Air", 0.3f, 1.5f, 0.0f};
  JumpParameters JumpBackParameters{"Climb Down.Jump Back End", 0.5f, 1.0f, 6.0f};
  std::string m_JumpToHang = "Air.Jump To Hang";
  float jumpHangClipDuration = 0.1f;  // seconds
  std::string m_JumpToLowerClimb = "Air.Jump To Lower";
  float jumpLowerClipDuration = 0.1f;
  bool m_UseLaunchMath = true;
  int32_t m_ClimbablesLayers = Layers::ClimbJumpTargets;
  float m_MaxAngle = 60.0f;  // degrees between the stick and a target
  bool debugTrajectory = true;
  int m_Resolution = 30;  // segments of the drawn arc

  std::map<std::string, float> statesDuration;
  bool m_ForceEnterAbility = false;
  float m_JumpTimeToTarget = 1.0f;  // seconds
  glm::quat m_CharacterDesiredRotation{1, 0, 0, 0};
  glm::vec3 m_CharacterDesiredVelocity{0.0f};
  ClimbJumpType m_JumpType = ClimbJumpType::Back;
  float m_DotResult = 1.0f;
  // Raised on every exit: holding abilities lift their bar on re-grabbing what they just left.
  engine::EventList OnExitEvent;

  // A freshly added climb jump: no root motion, entered on a press of Jump.
  ClimbJump();

  // Properties.
  ClimbJumpType JumpType() const { return m_JumpType; }
  float JumpTimeToTarget() const { return m_JumpTimeToTarget; }
  bool UsePredictionMath() const { return m_UseLaunchMath; }
  float VerticalSpeed() const { return NormalJumpParameters.VerticalSpeed(); }
  float MaxHorizontalDistance() const;
  float m_Gravity() const;
  glm::vec3 MoveDirection() const;

  // From a hold. Both return the flight time of the jump they prepare.
  float StartClimbJump(ClimbJumpType jumpType, const glm::vec3& directionVector, const glm::vec3& GrabPosition,
                       float LinecastStartHeight, bool abilityUseMath, engine::Collider* ignoreCollider);
  float StartHopUp(const glm::vec3& GrabPosition, const glm::vec3& topHitPoint, bool abilityUseMath);

  // The prediction.
  LaunchData GetLaunchData(const glm::vec3& launchOriginPoint, float LinecastStartPoint,
                           const JumpParameters& parameter, const glm::vec3& moveDirection, float maxAngle,
                           const glm::vec3& offset, int32_t climbableMask, engine::Collider* ignoreCollider);
  bool FoundLedgeToGrab(std::vector<engine::Collider*>& ledges, const glm::vec3& direction, float LinecastStartPoint,
                        int32_t climbableMask, engine::Collider* ignoreCollider);
  std::vector<glm::vec3> GetTargetPoints(const std::vector<engine::Collider*>& ledges,
                                         const glm::vec3& launcOriginPoint, const glm::vec3& targetDirection,
                                         const glm::vec3& offset);
  bool IsPointFreeToGrab(const glm::vec3& point, const glm::vec3& launchOrigin, const engine::Collider* coll) const;
  // No solution when the target is above the highest apex, when even the slowest arc needs more
  // horizontal speed than the set has, or when the flight would take no time.
  static LaunchData CalculateLaunchData(const glm::vec3& startPoint, const glm::vec3& targetPoint,
                                        const JumpParameters& parameter, float gravity);
  LaunchData CalculateLaunchData(const glm::vec3& startPoint, const glm::vec3& targetPoint,
                                 const JumpParameters& parameter) const;
  // `allData` must not be empty.
  static LaunchData ChooseBestLaunchData(const glm::vec3& launchOrigin, const std::vector<LaunchData>& allData,
                                         const glm::vec3& targetDirection);
  bool IsLaunchDataOnlyWay(const LaunchData& data, const glm::vec3& direction) const;
  LaunchData GetLaunchHopUp(const glm::vec3& topHitPoint, const glm::vec3& GrabPosition) const;
  // The launch of a parameter set without a target; its flight time is the time to come back
  // down to the launch height.
  static LaunchData GetLaunchFromParameters(const JumpParameters& jumpParameters, const glm::vec3& horizontalDir);
  void DrawPath(const LaunchData& launchData, const glm::vec3& grabPosition) const;

  bool TryEnterAbility() override;
  bool ForceEnterAbility() override { return m_ForceEnterAbility; }
  std::string GetEnterState() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  // The kind of jump (phase bits 0 to 2, bit 3 the hop's own air state), the flight time (memo 0,
  // milliseconds) and the facing it turns to (memo 1, tenths of a degree of yaw).
  void RecordMove(MoveRecord& record) const override;
  void ForgetForRewind() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void OnStart() override;

  void Describe(engine::Fields& f) override;

 private:
  void LaunchCharacter(const glm::vec3& direction, const glm::vec3& GrabPosition, float LinecastStart,
                       engine::Collider* ignoreCollider);
  void SetLaunchParameters(const LaunchData& data, ClimbJumpType targetJumpType);
  float ReachRadius() const;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem
