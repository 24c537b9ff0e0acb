// The base of every object whose recent past can be played backwards: the character, the camera
// manager, the level clock, pickups, hazards, platforms and projectiles. The rewind controller
// samples its world pose and one state integer at every recording tick; during a rewind the
// controller moves the transform itself and hands the object, every frame, the state of the
// sample it is passing. Only the subclass gives that integer a meaning.
//
// The contract of a subclass:
// - GetState() is called once per recording tick, just before the pose is sampled. It returns
//   one integer that captures every discrete fact needed to put the object back as it was then
//   (an enumeration value, an active flag, whole seconds), or DESTRUCTION_STATE when there is
//   nothing to restore. The base returns DESTRUCTION_STATE: such an object rewinds in pose only.
// - RestoreState(state) is called every rewind frame, after the controller wrote the transform,
//   with the state of the earlier of the two samples around the cursor, and again and again with
//   the same value while the cursor stays between them: it must be idempotent. Never with
//   DESTRUCTION_STATE.
// - OnStateChanged(newState) is called on every rewindable when a rewind begins and when it ends.
//   An override replaces the base behaviour (rigid body kinematic and weightless while rewinding,
//   clip player off, own sound resumed; all given back afterwards).
// - PreDestructionProc() runs right before the controller destroys the object for good.
// - An object that needs more than one integer to go on as it did (a body's velocities, a
//   hazard's timers) records a detail beside its state: RecordsDetail() says whether it does (asked
//   at adoption and at every sample until it says yes), GetDetail() fills it right after
//   GetState(). When a rewind ends, ResumeFrom() hands every object what the two samples around
//   the cursor hold, after OnStateChanged(RECORDING): there it takes up its phase, timers and
//   motion as they were at that moment, so that what happens next is what happened then. The base
//   records and gives back the velocities of its own dynamic rigid body (so a falling crate keeps
//   falling at its speed); RestoreState during the rewind only has to put back what is seen.
// - An object taking itself out of play during recording hides itself and hands itself to the
//   controller's AddForDestruction; if a later RestoreState brings back a state in which it
//   existed, it calls RemoveFromDestruction, clears isMarkedToDestroy and shows itself again.
//   The controller destroys it only once no rewind can reach back to the mark.
//
// The base start step (OnStart) looks up the object's rigid body, collider, clip player and
// audio source, remembers its parent and, for RUN_TIME objects, collects the child rewindables.
// A subclass with its own OnStart replaces it unless it calls TimeRewindable::OnStart() first;
// a subclass's Describe calls TimeRewindable::Describe first.
//
// The samples live in the controller's timeline, one table for every object (RewindTimeline.h);
// positions(), rotations() and states() read this object's column of it, entry i belonging to
// time stamp i of the timeline.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/timecontrol/EControllerState.h"
#include "game/timecontrol/ERewindableType.h"
#include "game/timecontrol/RewindTimeline.h"

namespace engine {
class Animation;
class AudioSource;
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

class TimeRewindController;

// As a sample's state: nothing to restore. The controller never passes it to RestoreState.
inline constexpr int DESTRUCTION_STATE = -1;

// What the two samples around the cursor hold for one object, handed to ResumeFrom when a rewind
// ends there. With a single sample the later one is the earlier.
struct RewindMoment {
  int earlierState = DESTRUCTION_STATE;  // the state the rewind's last frame restored
  int laterState = DESTRUCTION_STATE;
  bool hasDetail = false;  // the object records a detail (zeros otherwise)
  RewindDetail earlier, later;
  float along = 0.0f;         // the cursor's place from the earlier sample (0) to the later one (1)
  float sinceEarlier = 0.0f;  // seconds from the earlier sample to the cursor
  float span = 0.0f;          // seconds from the earlier sample to the later one
  glm::vec3 earlierPosition{0.0f}, laterPosition{0.0f};  // the world positions the samples hold

  float Between(float a, float b) const { return a + (b - a) * along; }
  // A clock kept as a float in word `word` of the detail, at the cursor: between the two samples
  // when it ran from one to the other at about `rate` per second (slow motion may halve it), else
  // run on from the earlier one at `rate` (it restarted or jumped in between).
  float Timer(int word, float rate = 1.0f) const;
  glm::vec3 Velocity() const;
  glm::vec3 AngularVelocity() const;
};

class TimeRewindable : public engine::Component {
 public:
  TimeRewindable();
  ~TimeRewindable() override;

  // For RUN_TIME objects: every rewindable of the hierarchy, itself included, collected before the
  // first frame.
  std::vector<engine::Ref<TimeRewindable>> m_Children;
  // Set by the controller when it adopts the object.
  engine::Ref<TimeRewindController> mController;
  // The subclass has taken itself out of play and waits for final destruction.
  bool isMarkedToDestroy = false;
  // "rewindableType" in scene files, where "type" names the component.
  ERewindableType type = ERewindableType::RIGID_BODY;
  engine::Ref<engine::Rigidbody> rb;
  engine::Ref<engine::Collider> collider;
  // The object's clip player, switched off while a rewind moves the object.
  engine::Ref<engine::Animation> m_Animation;
  engine::Ref<engine::AudioSource> m_Audio;
  // The parent the object had before its first frame; a rewind unparents and re-attaches to it.
  engine::Ref<engine::Transform> parent;
  // Game time (seconds) of the request for destruction, stamped by the controller.
  double destructionTimeStamp = 0.0;
  // Game time (seconds) of adoption during play; -1 for objects present at level start.
  double creationTimeStamp = -1.0;

  // This object's samples, oldest first (empty while not adopted). Valid until the next sample.
  RewindTimeline::Column<glm::vec3> positions() const;
  RewindTimeline::Column<glm::quat> rotations() const;
  RewindTimeline::Column<int> states() const;
  // This object's detail at time stamp i, or null without one.
  const RewindDetail* detail(size_t i) const;
  // Adopted by a controller and not removed from it since.
  bool isRecorded() const { return m_Column >= 0; }

  // The operations a subclass may override, in slot order.
  virtual void HandleSounds(EControllerState newState);
  virtual void OnStateChanged(EControllerState newState);
  virtual void RestoreState(int state);
  virtual void PreDestructionProc();
  virtual int GetState();
  virtual bool RecordsDetail() const;
  virtual void GetDetail(RewindDetail& detail);
  virtual void ResumeFrom(const RewindMoment& moment);

  // Called by the controller.
  // Takes a column in the controller's timeline and lines it up with the time stamps already
  // there: one entry per stamp holding the current pose and DESTRUCTION_STATE.
  void InitializeBuffers();
  // GetState(), then the current world pose, as this object's entry of the newest time stamp
  // (the controller appends the stamp, and drops the oldest one for every object at once).
  void PushState();
  // Unparents the transform, keeping its world pose.
  void DetachParent();
  // Parents the transform to `parent` again (none if it is gone), keeping its world pose.
  void AttachParent();
  // Appends every rewindable of the hierarchy (itself included) to m_Children.
  void AddChildrenRewindables();

  void Describe(engine::Fields& f) override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  friend class TimeRewindController;
  void SampleInto(RewindTimeline& timeline, size_t row);
  // Replaces a non-finite part of the pose by the last finite one, and remembers a finite one.
  void KeepFinite(glm::vec3& position, glm::quat& rotation);

  int m_Column = -1;            // column in the controller's timeline; -1 while not recorded
  int m_Index = -1;             // place in the controller's list of objects
  int m_DetailColumn = -1;      // its detail column, once it records one
  uint64_t adoptedSerial_ = 0;  // rows of the timeline with a lower serial were taken before adoption
  // The last finite pose sampled: a broken transform (NaN, infinity) is never recorded, so a
  // rewind cannot write it back.
  glm::vec3 lastFinitePosition_{0.0f};
  glm::quat lastFiniteRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};
