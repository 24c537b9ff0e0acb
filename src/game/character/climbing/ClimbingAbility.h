// Hanging from a ledge. The airborne character grabs a ledge the ledge search finds, braced (feet
// against the wall) or in free hang (nothing under the feet), told apart every physics step by a
// pair of probes at the feet. From the ledge it shimmies (faster while jump is held, and for half
// a second after a press), looks sideways at a ledge end or back over its shoulder, climbs up when there is room
// on top, or leaves: hop up, hop sideways, jump back, drop. The leaving moves are handed to the
// climb jump when this ability exits, and the ledge just left cannot be grabbed again until the
// character lands, the climb jump ends, or another ledge is taken. A ledge lost for 0.1 s lets go.
//
// A leaving move goes by what the player meant a moment around the press: the direction held
// (the keys in full at once, a stick let go just before), and a press a moment before the
// direction or the look toward a ledge's end comes. The look asked for counts, not what the
// animator has cross-faded to.
//
// The grab waits for most of a climb jump's flight: 70 % for side hops, 90 % for the others.
// The entry state depends on posture, on where the face lies relative to the character and on
// the move that brought the character here (GetEnterState).
//
// A rewind that ends in a moment of hanging takes hold of the ledge again, found from the restored
// pose (the same ledge, or none: the character lets go); a climb up or a leaving move under way
// then goes on where it was. A corner or a posture switch under way ends in the plain hang.
//
// The side probe (CanClimbSide) stops a shimmy a fixed distance short of the ledge's end, or,
// where the ledge goes round an outside corner and the space beyond is free, starts the corner
// animation whose root motion carries the character round (TurnCharacterOnLedge). A wall meeting
// the held one toward the stick is an inside corner (CheckToTurn, InternalTurn): the character
// turns onto it. When the posture probes disagree with the posture the animation shows, the
// switch sequence (ChangeClimbType) plays the change between bracing and hanging. The inside
// turn and the switch hold the character system's IsSequencePlaying, one at a time; every wait
// of these sequences has a time limit, and leaving the ledge stops them and lets go of the flag.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Sequence.h"
#include "game/character/climbing/ClimbJumpExitListener.h"
#include "game/character/climbing/ClimbJumpType.h"
#include "game/character/climbing/ThirdPersonAbstractClimbing.h"

namespace Varnhal::ThirdPersonSystem::ClimbingSystem {

class ClimbIKHooks;
class ClimbJump;
class WallRun;

class ClimbingAbility : public ThirdPersonAbstractClimbing {
 public:
  enum class ClimbType { Braced = 0, Hang = 1 };
  enum class MovementInputType { Relative = 0, Absolute = 1 };

  std::string m_BraceGrabTopState = "Climb.Brace From Top";
  std::string m_HangGrabState = "Climb.Begin Hang";
  std::string m_BraceClimbUpState = "Climb Up.Brace Climb Up";
  std::string m_HangClimbUpState = "Climb Up.Hang Climb Up";
  std::string m_HopUpStartState = "Climb Up.Hop Up Start";
  std::string m_HopUpEndState = "Climb Up.Hop Up End";
  std::string m_BraceDropDownState = "Climb Down.Brace Drop";
  std::string m_HangDropDownState = "Climb Down.Hang Drop";
  std::string m_LookBackState = "Climb Down.Look Back";
  std::string m_JumpBackState = "Climb Down.Jump Back Start";
  std::string m_BraceIdleState = "Climb.Braced Idle";
  std::string m_HangIdleState = "Climb.Hang Idle";
  std::string m_HangToBraceIdleState = "Climb.Hang to Braced";
  std::string m_BraceToHangIdleState = "Climb.Braced to Hang";
  std::string m_RightSubState = "Climb Right";
  std::string m_LeftSubState = "Climb Left";
  std::string m_BraceShimmyState = "Braced Shimmy";
  std::string m_BraceFastShimmyState = "Braced Fast Shimmy";
  std::string m_FreehangShimmyState = "Shimmy";
  std::string m_BraceCornerOutState = "Brace Corner Out";
  std::string m_BraceCornerInState = "Brace Corner In";
  std::string m_HangCornerOutState = "Hang Corner Out";
  std::string m_HangCornerInState = "Hang Corner In";
  std::string m_LookSideState = "Look Side";
  std::string m_HopSideStartState = "Hop Start";
  std::string m_HopSideEndState = "Hop End";

  glm::vec3 m_CharacterOffsetOnHang{0.0f, 1.5f, 0.3f};
  MovementInputType m_MovementInput = MovementInputType::Absolute;
  float m_SideCapsuleRadius = 0.1f;
  float m_SideCapsuleHeight = 0.75f;
  float m_SideMaxDistanceToCast = 1.0f;
  float m_CharacterOffsetOnSide = 0.25f;  // kept between the character and a ledge's end

  std::string startState;
  bool bWallOnFoot = false;  // braced
  ClimbIKHooks* m_ClimbIK = nullptr;
  ClimbJump* m_ClimbJump = nullptr;
  WallRun* m_WallRun = nullptr;
  float m_MoveMultiplier = 1.0f;
  double m_MultiplierLastTime = 0.0;  // physics clock
  float timeWithoutFoundLedge = 0.0f;
  bool m_HasJumpFromLedge = false;
  glm::vec3 m_JumpDirection{0.0f};
  ClimbJumpType m_ClimbJumpType = ClimbJumpType::Back;
  bool m_SideAdjustment = false;
  bool m_FixingSidePosition = false;
  float m_FixingTime = 0.0f;
  float m_FixingStep = 0.0f;
  glm::vec3 m_SideTargetFixPos{0.0f};

  // A freshly added ledge ability: ledges on layers 18 and 19, root motion with rotation and
  // height, a search band 1.1 to 1.8 m above the feet that a fall lowers, hanging 1.5 m below
  // the top and 0.3 m out from the wall, entered with no button.
  ClimbingAbility();

  // The stick as the climber sees it: x to the character's right, y up (toward the wall).
  glm::vec3 InputMove() const;
  // The same for what the player means with a press: the keys in full at once, a stick let go a
  // moment ago where it pointed (InputManager::IntendedMove).
  glm::vec3 IntendedInputMove() const;
  std::string GetSideState(const std::string& state) const;
  std::string GetSideState(const std::string& sideSubState, const std::string& state) const;
  void WallOnFeet();
  void InputControl();
  void SetAnimationsStates();
  // Whether the ledge goes on toward `hordirection` (true without sideways input); at its end the
  // character is slid to m_CharacterOffsetOnSide short of it.
  bool CanClimbSide(float hordirection, bool canTurn);
  void FixCharacterPositionOnSide(const glm::vec3& target);
  void PerformClimbJump(const glm::vec3& targetDirection, ClimbJumpType targetClimbJump);
  void ResetJumpLedge() { m_HasJumpFromLedge = false; }
  // Corners and the posture switch.
  void TurnCharacterOnLedge(float direction);
  void CheckToTurn();
  void ChangeClimbType(ClimbType m_ClimbType);

  void OnCreated() override;
  void Initialize(ThirdPersonSystem* system, AnimatorManager* animatorManager, InputManager* inputManager) override;
  bool TryEnterAbility() override;
  void OnEnterAbility() override;
  void FixedUpdateAbility() override;
  void UpdateAbility() override;
  bool TryExitAbility() override;
  void OnExitAbility() override;
  std::string GetEnterState() override;
  void SetCharacterPositionOnLedge(bool setPosition, bool setRotation) override;
  void OnEnable() override;
  void OnDisable() override;
  // The ledge is the hold and the top its point; the phase says braced (bit 0), climbing up (bit
  // 1), a leaving move under way (bit 2, its kind in bits 3 to 5), a turn or switch (bit 6, which
  // one in memo 0) and the placement onto the ledge (bit 7).
  void RecordMove(MoveRecord& record) const override;
  void ForgetForRewind() override;
  bool ResumeAfterRewind(const RewoundMove& move) override;
  void AfterRewind(const RewoundMove& move) override;

  void Describe(engine::Fields& f) override;

 private:
  void ChooseLeavingMove(const glm::vec3& direction, ClimbJumpType type);
  void Subscribe();
  void Unsubscribe();
  // Whether `state` is one a grab starts with (GetEnterState).
  bool IsGrabState(const std::string& state) const;
  const std::string& IdleState() const { return bWallOnFoot ? m_BraceIdleState : m_HangIdleState; }

  engine::Sequence CornerOutSequence(float direction);
  engine::Sequence InternalTurn(float angleDelta, std::string state, glm::vec3 targetPosition);
  engine::Sequence ChangeClimbTypeSequence(ClimbType target);
  // Stops the corner and switch sequences, giving back what they hold.
  void StopTurnSequences();
  // Gives back the sequence flag and the root motion that a turn or a switch holds.
  void ReleaseTurnHold();

  engine::SequenceId m_CornerOutSequence = 0;
  engine::SequenceId m_TurnSequence = 0;  // the inside turn or the posture switch
  SequenceHold m_HoldsSequenceFlag;
  bool m_SavedRootMotion = true;
  bool m_RootMotionSaved = false;
  // The inside turn under way: the yaw it turns to (degrees) and where it carries the body.
  float m_TurnYaw = 0.0f;
  glm::vec3 m_TurnTarget{0.0f};
  ClimbJumpExitListener m_ClimbJumpExit;
};

}  // namespace Varnhal::ThirdPersonSystem::ClimbingSystem

ENGINE_ENUM_NAMES(Varnhal::ThirdPersonSystem::ClimbingSystem::ClimbingAbility::MovementInputType, {0, "Relative"},
                  {1, "Absolute"});
