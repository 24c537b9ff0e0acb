// The level's one rewind controller: it records every rewindable object (TimeRewindable.h) into a
// rolling timeline while the level runs, and plays that timeline backwards while the player holds
// the rewind button.
//
// Every enabled frame (the game is RUNNING and rewinding is unlocked by "TIME_REWIND_ENABLED"):
// - a press of the rewind button (at most four rewinds per level, and only with two samples or
//   more to go back through) enters rewinding, a release returns to recording; a rewind frozen
//   by a pause follows the button as it is when play resumes;
// - recording takes one sample of every object each time more than recordInterval has built up,
//   stamped with the physics clock whose poses it holds, dropping the oldest sample once it is
//   more than timelineLength old; a non-finite pose is never recorded;
// - rewinding moves the cursor back by rewindSpeed times the frame time, puts every transform
//   between the two samples around the cursor (interpolated on worker threads, written on the
//   main thread) and hands every object the state of the earlier sample; passing the oldest
//   sample ends the rewind by itself;
// - an object spawned in play that the cursor passes back beyond (its earlier sample predates its
//   adoption) did not exist then: a run-time object is destroyed, taking its rewindable children
//   with it, and a pool's copy goes back to the pool;
// - objects taken out of play are destroyed once their mark is older than the oldest sample; a
//   mark carried over a rewind (made before the moment it reached) moves onto the clock played on
//   from there and is carried out a window after it was made, as it would have been without the
//   rewind (a broken copy's pieces lie about for as long as they did).
// Returning to recording first takes the world the rest of the way back to the earlier sample
// around the cursor (at most one interval), so that poses, states and details all belong to one
// moment, and hands every object what that sample holds (its phase, timers and velocities:
// TimeRewindable::ResumeFrom), so the world goes on as it did at that moment; then it discards
// the history (the next rewind reaches back only to that moment) and publishes
// EVENT_TIME_REWIND_ENDED, the cursor still on the sample it ended on.
//
// Cost: a recording tick writes one row of the timeline and a rewind frame reads two, whatever
// the length of the history (RewindTimeline.h); finding the samples around the cursor is a
// binary search.
//
// The rewind button is read in one place, ReadRewindInput().
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/JobSystem.h"
#include "game/flow/EGameState.h"
#include "game/timecontrol/EControllerState.h"
#include "game/timecontrol/RewindTimeline.h"

namespace Varnhal::ThirdPersonSystem {
class InputManager;
}
class TimeEffect;
class TimeRewindable;

class TimeRewindController : public engine::Component {
 public:
  // Rewinds the player may still start in this level.
  static int RewindsLeft();
  // The rewind's full-screen effect, switched on and off with the rewind.
  engine::Ref<TimeEffect> _effect;
  // Optional on-screen read-out: a text component that has a "SetText" method.
  engine::Ref<engine::Component> debugText;
  std::string generalInfo;
  std::string destructions;
  // Source of the rewind button (the input manager of the character); see ReadRewindInput.
  engine::Ref<Varnhal::ThirdPersonSystem::InputManager> m_InputManager;
  float timelineLength = 10.0f;  // seconds of history kept
  float recordInterval = 0.05f;  // seconds; samples are taken when more than this has built up
  float intervalCounter = 0.0f;  // seconds since the last sample
  float rewindSpeed = 1.0f;      // timeline seconds rewound per second of frame time
  double currentTime = 0.0;      // the cursor, seconds of game time
  int toIndex = 0;               // the earlier sample around the cursor
  int fromIndex = -1;            // the later sample around the cursor
  // Capacity in samples that the level's settings call for (a multiple of 10 per second of
  // window); the timeline itself is sized to what the window can actually hold.
  int unitRecordSize = 0;
  EControllerState currentState = EControllerState::RECORDING;
  // The state per object that the last rewind step handed out, in the order of objects().
  std::vector<int> finalStates;
  bool m_Enabled = false;

  // Adopts an object spawned during play (stamping its creation time), and with
  // addChildrenAsWell every further rewindable of its hierarchy (without a creation time). An
  // object already adopted, or one without a TimeRewindable, is left alone.
  void AddRewindable(engine::SceneObject& newObject, bool addChildrenAsWell);
  // Marks an object taken out of play; it is destroyed once no rewind can reach back to the mark.
  // Marking it again only moves the mark. An object may set its destructionTimeStamp back after
  // this call (a mark it made before the moment a rewind reached).
  void AddForDestruction(TimeRewindable& rewindable);
  void RemoveFromDestruction(TimeRewindable& rewindable);
  // Stops recording these objects (a broken object's pieces, before it is destroyed).
  void RemoveChildren(std::span<const engine::Ref<TimeRewindable>> children);
  void RemoveChildren(std::span<TimeRewindable* const> children);

  double GetCurrentTime() const { return currentTime; }
  bool mIsRewinding() const { return currentState == EControllerState::REWINDING; }

  // Every adopted object, in adoption order.
  const std::vector<TimeRewindable*>& objects();
  const std::vector<TimeRewindable*>& markedForDestruction() const { return m_MarkedForDestruction; }
  // The time stamps (ascending game time) and every object's samples.
  const RewindTimeline& timeline() const { return timeline_; }
  // What the debug text shows.
  std::string debugReadout() const { return generalInfo + "\n" + destructions; }

  // The rewind button as one frame saw it.
  struct RewindInput {
    bool pressed = false;   // went down this frame
    bool released = false;  // came up this frame
  };
  // Replaces the devices as the source of the rewind button (tests, benchmarks, replays); an
  // empty function gives the devices back.
  void SetRewindInputSource(std::function<RewindInput()> source) { inputSource_ = std::move(source); }

  void Describe(engine::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  friend class TimeRewindable;

  RewindInput ReadRewindInput();
  void OnGameStateChanged(EGameState state);
  void Adopt(TimeRewindable& r, bool stampCreation);
  // Takes an object out of the list (leaving a hole until the next Compact) and frees its column.
  void Forget(TimeRewindable& r);
  void Compact();
  void Record();
  void EnterRewinding();
  void RewindOneStep();
  void Interpolate();
  void RestoreStates();
  // As the rewind ends: puts the world on the earlier sample around the cursor, then hands every
  // object what that sample and the next hold (ResumeFrom).
  void SettleOnSample();
  void ResumeObjects();
  void ReturnToRecording();
  // Puts the physics clock as far behind the frame clock as it was at the sample the rewind ends on.
  void KeepStepsAmongFrames();
  void RunDeferredDestructions();
  void DestroyForGood(TimeRewindable& r);
  void RefreshGeneralInfo();
  void ShowDebugText();

  // Holes (null) are left by removals while a loop runs over the list; the parallel arrays hold
  // each object's column and transform so a frame does not chase pointers through the objects.
  std::vector<TimeRewindable*> m_Objects;
  std::vector<int> columns_;
  std::vector<engine::Transform*> transforms_;
  std::vector<TimeRewindable*> m_MarkedForDestruction;
  RewindTimeline timeline_;
  std::vector<engine::WorldPose> poses_;         // the interpolation's output, kept between frames
  std::vector<engine::WorldPose> currentPoses_;  // read before the interpolation when it needs them
  std::function<RewindInput()> inputSource_;
  bool releasedWhileFrozen_ = false;  // the button came up while a rewind was frozen by a pause
  bool bracketApplied_ = false;       // a frame of this rewind has put the world between two samples
  double appliedTime_ = 0.0;          // the cursor of that frame: where the world stands
  uint64_t youngestSerial_ = 0;       // the latest adoption's serial: older rows may predate objects
  double lastRelease_ = -1e300;       // game time the last rewind ended; marks before it were carried over
  bool holes_ = false;
  int loopDepth_ = 0;  // loops over m_Objects under way: no compaction while one runs
};
