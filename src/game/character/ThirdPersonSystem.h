// The player character's body and the referee among its abilities. It sits on the character
// object beside the rigid body, the capsule, the animator, the AnimatorManager, the InputManager
// and every ability component.
//
// Every physics step (not while a rewind plays the character back): check the ground, set the
// world's gravity, carry the character with moving ground (or, in the air, keep the ground check
// off while it still rises fast after a launch), then hand the step to the active ability. In
// the animator's root-motion hook the active ability's animation motion becomes the body's
// velocity. Abilities ask for control through OnTryEnterAbility; an ask wins when nothing is
// active or when the active ability is in the asker's IgnoreAbilities.
//
// It also computes the movement amounts that locomotion feeds the animator, turns the character
// toward the stick or the camera, resizes the capsule for low stances, and is a rewindable whose
// one state says whether the character is alive (CharacterReviver.h: how it comes back to life).
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/RootMotionHandler.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/RaycastHit.h"
#include "game/character/ERewindState.h"
#include "game/character/MoveOnAxis.h"
#include "game/character/RewindMove.h"
#include "game/character/SequenceHold.h"
#include "game/events/Layers.h"
#include "game/timecontrol/TimeRewindable.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Collider;
class Rigidbody;
class SceneObject;
class Transform;
}  // namespace engine

namespace Varnhal::ThirdPersonSystem {

class AnimatorManager;
class InputManager;
class ThirdPersonAbility;

class ThirdPersonSystem : public TimeRewindable, public engine::RootMotionHandler {
 public:
  // Default, ground, props and every kind of ledge.
  static constexpr int32_t kDefaultGroundMask = Layers::Footing;

  ERewindState m_CurrentRewindState = ERewindState::ALIVE;
  engine::Ref<ThirdPersonAbility> m_ActiveAbility;
  // The body and its helpers, all on this object (found at creation).
  InputManager* m_InputManager = nullptr;
  engine::Rigidbody* m_Rigidbody = nullptr;
  engine::Animator* m_Animator = nullptr;
  engine::CapsuleCollider* m_Capsule = nullptr;
  AnimatorManager* m_AnimatorManager = nullptr;

  bool IsGrounded = false;
  glm::vec3 GroundNormal{0.0f};  // up while airborne
  int32_t m_GroundMask = kDefaultGroundMask;
  float m_GroundCheckDistance = 0.35f;  // metres
  float m_MaxAngleSlope = 45.0f;        // degrees
  float m_GravityAcceleration = 19.6f;  // m/s², downward
  // Every ability of the object, in component order.
  std::vector<ThirdPersonAbility*> m_Abilities;
  engine::EventList OnAnyAbilityEnters;
  engine::EventList OnAnyAbilityExits;
  engine::EventList OnGrounded;  // a landing faster than 6 m/s
  std::function<void(ThirdPersonAbility*)> OnAbilityChanged;

  float _capsuleOriginHeight = 0.0f;
  glm::vec3 _capsuleOriginCenter{0.0f};
  float _capsuleOriginRadius = 0.0f;
  engine::PhysicsMaterial capsuleOriginalMaterial;
  // The ground check's last cast, whether or not it counted (its object is the ground being
  // stood on while IsGrounded); GroundHitInfo below keeps the last one that counted.
  engine::RaycastHit m_GroundHit;
  glm::vec3 m_LevelStartPosition{0.0f};
  glm::quat m_LevelStartRotation{1, 0, 0, 0};
  bool isZomming = false;
  // The ground check's reach in force: the tuned m_GroundCheckDistance, or off while a launch
  // still rises (set through Launch, given back by the air handling).
  float GroundCheckDistance = 0.35f;
  // Raised by climbing while one of its timed moves places the character (SequenceHold.h).
  SequenceFlag IsSequencePlaying;
  engine::Ref<ThirdPersonAbility> LastAbility;
  float m_StationaryTurnSpeed = 180.0f;  // degrees per second standing
  float m_MovingTurnSpeed = 360.0f;      // degrees per second at full forward amount
  MoveOnAxis m_MovementAxis = MoveOnAxis::XYZ;
  float m_TurnAmount = 0.0f;  // radians toward the stick, used as a signed factor
  float m_ForwardAmount = 0.0f;
  float m_HorizontalAmount = 0.0f;
  float m_VerticalAmount = 0.0f;
  engine::RaycastHit GroundHitInfo;  // the last hit of the ground check that counted as ground

  // The moving-ground carry.
  glm::vec3 m_LastGroundPos{0.0f};
  float m_LastAngle = 0.0f;  // yaw, degrees
  engine::Ref<engine::Transform> m_CurrentTarget;
  glm::vec3 DeltaPos{0.0f};  // the last carry step; moving ledges add it to their goals
  float DeltaYAngle = 0.0f;  // degrees
  // The horizontal velocity of the ground under the feet (m/s), and what the character took with
  // it into the air: kept until it stands again.
  glm::vec3 m_GroundVelocity{0.0f};
  glm::vec3 m_InheritedVelocity{0.0f};
  // The ground's last few carry steps, for its speed: a mover that moves once a frame moves one
  // frame's worth between some physics steps and two between others.
  // Kept as the ground's own shift and turn, so a turning disc's speed is taken at the point the
  // character stands on now.
  static constexpr int kGroundMotionSteps = 5;
  std::array<glm::vec3, kGroundMotionSteps> m_GroundShift{};
  std::array<float, kGroundMotionSteps> m_GroundTurn{};  // degrees
  int m_GroundMotionCount = 0;
  const engine::Transform* m_GroundMotionOf = nullptr;
  glm::vec3 m_LastGroundShift{0.0f};  // the ground's own move in the last carry step
  // The physics clock when the character last stood on ground (a jump a moment after running off
  // an edge still leaves from it).
  static constexpr double kNeverGrounded = -1e9;
  double m_LastGroundedTime = kNeverGrounded;
  double TimeSinceGrounded() const;
  // The height of the ground the character last stood on (a fall is measured from there).
  float m_LastStandingHeight = kNoStandingHeight;
  static constexpr float kNoStandingHeight = -1e9f;

  // Properties.
  ThirdPersonAbility* ActiveAbility() const { return m_ActiveAbility.get(); }
  InputManager* GetInputManager() const { return m_InputManager; }
  int32_t GroundMask() const { return m_GroundMask; }
  void SetGroundMask(int32_t mask) { m_GroundMask = mask; }
  float MaxAngleSlope() const { return m_MaxAngleSlope; }
  bool IsZooming() const { return isZomming; }
  float CapsuleOriginalHeight() const { return _capsuleOriginHeight; }
  float CapsuleOriginalRadius() const { return _capsuleOriginRadius; }
  const std::vector<ThirdPersonAbility*>& CharacterAbilities() const { return m_Abilities; }
  // The first of the character's abilities that is a T, or null.
  template <class T>
  T* FindAbility() const {
    for (ThirdPersonAbility* a : m_Abilities)
      if (auto* t = dynamic_cast<T*>(a)) return t;
    return nullptr;
  }
  // The camera-relative stick (at most unit length) in the character's local space.
  glm::vec3 FreeMoveDirection() const;

  // Sends the character off the ground at `velocity` (a jump, a climb jump): the ground check is
  // off and the character airborne until the rise slows below 2 m/s.
  void Launch(const glm::vec3& velocity);

  // Arbitration.
  void OnTryEnterAbility(ThirdPersonAbility* ability);
  // Whether an ask from `ability` would win now: a probe for a move that cannot start is not cast.
  bool WouldLetEnter(const ThirdPersonAbility& ability) const;
  void EnterAbility(ThirdPersonAbility* ability, bool forceAbility = false);
  void ExitAbility(ThirdPersonAbility* ability);
  void ExitActiveAbility();

  // Movement.
  void CalculateMoveVars();
  void UpdateMovementAnimator(float dampTime);
  void RotateToDirection();
  void RotateToDirection(float stationarySpeed, float movingTurnSpeed);
  void RotateByCamera();
  // Whether the way along `direction` is clear of walls within a step and a quarter metre.
  bool FreeOnMove(const glm::vec3& direction) const;
  // The same test with a capsule of half the radius (ThirdPersonAbility::FreeOnMove).
  bool NarrowFreeOnMove(const glm::vec3& direction) const;

  // `velocity` less its horizontal push into the steep surfaces (walls, slopes over the limit,
  // edges) the capsule touched in the last physics step: pushed into, a frictionless contact turns
  // it into upward speed.
  glm::vec3 WithoutPushIntoSteepSurfaces(const glm::vec3& velocity) const;

  // The capsule.
  void ChangeCapsuleSize(float height);
  void ChangeCapsuleRadius(float radius);
  void SetCapsuleDirection(int axis);
  // The ground below the top of the standing capsule; the zero vector when there is none.
  glm::vec3 GroundPoint() const;
  // Whether ground lies within `clearance` metres below the feet, whatever the ground check says
  // (a launch switches it off): a move that holds the character to a wall does not start with
  // the feet still on the floor.
  bool GroundWithin(float clearance) const;
  // The floor still at the feet for a move that holds the character to a wall (the wall climb,
  // the wall run): ground within a tenth of a metre beyond the ground check's reach.
  bool FeetAtFloor() const { return GroundWithin(m_GroundCheckDistance + 0.1f); }

  void UpdatePositionOnMovableObject(engine::Transform* target);
  // Publishes `eventName` on the bus with the character as target (animation clips call it).
  void ExecuteAnimationEvent(const std::string& eventName);
  void TryZoom();

  // Brings the character back to life through the object's CharacterReviver (or, without one,
  // by enabling what this system owns).
  void ReviveCharacter();

  // The rewind.
  int GetState() override;
  void RestoreState(int state) override;
  void OnStateChanged(EControllerState newState) override;
  // The character's move recorded with the timeline's samples, oldest first (RewindMove.h).
  const std::deque<RewindMoveSample>& RecordedMoves() const { return m_RewindMoves; }
  // The move at `cursor` (a time of the timeline), read back from the samples around it; false
  // when none was recorded.
  bool RewoundMoveAt(double cursor, RewoundMove& move) const;

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnAnimatorMove() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;

 private:
  void NoteSteepContacts(const engine::Collision& collision);
  // The system stands still while the rewind controller plays it back.
  bool PlayedBack() const;
  void CheckGround();
  // The one way the ground check's reach is set: the tuned reach, or off.
  void SetGroundCheck(bool on);
  // Whether a ground hit lies within the tuned reach of the feet and is walkable.
  bool CountsAsGround(const engine::RaycastHit& hit, bool& walkable) const;
  void SetGravity();
  // The fastest fall allowed while grounded (negative, m/s).
  float LowestGroundedSpeed() const;
  // The active object tagged "MainCamera", which RotateByCamera turns the character to.
  engine::SceneObject* MainCamera();

  // The rewind of the move: one sample per sample of the timeline, taken as its state is asked
  // for; and, when a rewind ends, the move the character was in at the cursor taken up again.
  void RecordMove();
  void TakeUpRewoundMove();
  void ShowRewoundAnimation(const RewoundMove& move);
  uint8_t HoldSlot(engine::Collider* hold);
  uint8_t AbilitySlot(const ThirdPersonAbility* ability) const;
  // The animator's float parameters a move drives, as the sample keeps them.
  std::array<const std::string*, 5> MoveParameters() const;
  ThirdPersonAbility* AbilityInSlot(uint8_t slot) const;
  std::deque<RewindMoveSample> m_RewindMoves;
  // The colliders held in the recorded moves: a sample names one by its slot, and a slot is given
  // again only after 255 other holds (a resume finds its hold again from the pose anyway).
  std::array<engine::Ref<engine::Collider>, 256> m_Holds;
  uint8_t m_LastHoldSlot = 0;
  // The last hold an ability reported, and the one before it.
  engine::Ref<engine::Collider> m_Holding;
  engine::Ref<engine::Collider> m_HeldBefore;

  // How far the capsule can move straight down before it touches the ground found by the check.
  float m_GroundClearance = 0.0f;
  bool m_StoodLastStep = false;
  engine::Ref<engine::SceneObject> m_MainCamera;
  glm::vec3 m_LastGroundNormal{0.0f};
  // Horizontal normals of the steep surfaces touched: collected after a step, used in the next.
  std::vector<glm::vec3> m_SteepContactsCollecting;
  std::vector<glm::vec3> m_SteepContacts;
};

}  // namespace Varnhal::ThirdPersonSystem
