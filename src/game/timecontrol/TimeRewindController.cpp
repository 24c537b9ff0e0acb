#include "game/timecontrol/TimeRewindController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputNames.h"
#include "engine/platform/Preferences.h"
#include "game/character/input/InputManager.h"
#include "game/events/EventsRegister.h"
#include "game/events/GlobalEvents.h"
#include "game/events/Globals.h"
#include "game/timecontrol/TimeEffect.h"
#include "game/timecontrol/TimeRewindable.h"

ENGINE_REGISTER_COMPONENT(TimeRewindController);

using Varnhal::ThirdPersonSystem::EventParam;
using Varnhal::ThirdPersonSystem::EventsRegister;
using Varnhal::ThirdPersonSystem::GameAction;
using Varnhal::ThirdPersonSystem::GlobalEvents;

namespace {

// The interpolation is handed to the job system in this many pieces.
constexpr size_t kInterpolationJobs = 64;
// A rewind stops this far short of the newest sample, so its first step already falls between the
// two newest ones.
constexpr float kCursorStartOffset = 0.01f;
// Rewinds allowed per level: a press starts one while fewer than this many have been started.
constexpr int kMaxRewindUsage = 3;

// Holds off compaction of the object list while a loop walks it by index.
struct LoopGuard {
  explicit LoopGuard(int& depth) : depth_(depth) { ++depth_; }
  ~LoopGuard() { --depth_; }
  int& depth_;
};

}  // namespace

void TimeRewindController::Describe(engine::Fields& f) {
  f("_effect", _effect);
  f("debugText", debugText);
  f("m_InputManager", m_InputManager);
  f("timelineLength", timelineLength);
  f("recordInterval", recordInterval);
  f("rewindSpeed", rewindSpeed);
  f.Require(std::isfinite(timelineLength) && timelineLength > 0, "timelineLength",
            "must be a positive number of seconds");
  f.Require(std::isfinite(recordInterval) && recordInterval > 0, "recordInterval",
            "must be a positive number of seconds");
  f.Require(std::isfinite(rewindSpeed) && rewindSpeed > 0, "rewindSpeed", "must be a positive number");
}

void TimeRewindController::OnCreate() {
  // A level never starts in the middle of a rewind, whatever scene change cut the last one short.
  Globals::s_Rewinding = false;
  // Every scene starts with its full allowance of rewinds: the count a level's statistics reset
  // must not carry over (or start at the program's initial value) into a scene without them.
  Globals::gRewindUsage = 0;

  if (!std::isfinite(recordInterval) || !(recordInterval > 0) || !std::isfinite(timelineLength) ||
      !(timelineLength > 0)) {
    engine::Log::Error("TimeRewindController on \"" + object().name() +
                       "\": recordInterval and timelineLength must be positive; using 0.05 s and 10 s");
    recordInterval = 0.05f;
    timelineLength = 10.0f;
  }
  // The capacity the settings call for: the interval scaled up by powers of ten until it reaches
  // one, times the window.
  float m = 10.0f, x = recordInterval;
  while (x < 1.0f) {
    x = m * x;
    m = 10.0f * m;
  }
  const float capacity = recordInterval * m * timelineLength;
  unitRecordSize = capacity < 1e9f ? static_cast<int>(capacity) : 1000000000;

  // Samples are more than recordInterval apart and the oldest goes once it is more than
  // timelineLength old, so the window holds floor(L / d) + 1 of them (one more for the tick that
  // drops it). A longer history only grows the ring.
  double bound = std::floor(static_cast<double>(timelineLength) / recordInterval) + 2.0;
  timeline_.Reserve(static_cast<size_t>(std::min(bound, 4096.0)), 0);
  m_Enabled = false;
}

void TimeRewindController::OnStart() {
  engine::Ref<TimeRewindController> self(this);
  GlobalEvents::AddEvent(EventsRegister::GAME_CONTROLLER_STATE_CHANGED,
                         GameAction([self](engine::SceneObject*, const EventParam& parameter) {
                           if (TimeRewindController* c = self.get())
                             c->OnGameStateChanged(parameter.Get<EGameState>(EGameState::INITIALIZING));
                         }));
  if (TimeEffect* effect = _effect.get()) effect->Initialize();
  currentState = EControllerState::RECORDING;
  intervalCounter = recordInterval;  // the first enabled frame records at once

  std::vector<TimeRewindable*> found = scene().FindObjectsOfType<TimeRewindable>();
  timeline_.Reserve(timeline_.rowCapacity(), found.size() + 16);
  m_Objects.reserve(found.size());
  columns_.reserve(found.size());
  transforms_.reserve(found.size());
  for (TimeRewindable* r : found)
    if (!r->isRecorded()) Adopt(*r, false);
  finalStates.reserve(m_Objects.size());
  currentTime = engine::Time::time();
}

void TimeRewindController::OnDestroy() {
  if (currentState == EControllerState::REWINDING) Globals::s_Rewinding = false;
  for (TimeRewindable* r : m_Objects)
    if (r) {
      r->m_Column = -1;
      r->m_DetailColumn = -1;
      r->m_Index = -1;
    }
  m_Objects.clear();
  columns_.clear();
  transforms_.clear();
  m_MarkedForDestruction.clear();
  timeline_ = RewindTimeline();
  finalStates.clear();
  finalStates.shrink_to_fit();
}

void TimeRewindController::OnGameStateChanged(EGameState state) {
  m_Enabled = state == EGameState::RUNNING && engine::Preferences::HasKey(Globals::TIME_REWIND_ENABLED) &&
              engine::Preferences::GetInt(Globals::TIME_REWIND_ENABLED) == 1;
}

TimeRewindController::RewindInput TimeRewindController::ReadRewindInput() {
  if (inputSource_) return inputSource_();
  // The rewind button of the character's input (which the touch layer also writes), or the raw
  // key T.
  RewindInput in;
  if (Varnhal::ThirdPersonSystem::InputManager* input = m_InputManager.get()) {
    in.pressed = input->timeRewindButton.WasPressed;
    in.released = input->timeRewindButton.WasReleased;
  }
  static const int kRewindKey = engine::InputNames::Key("T");
  in.pressed = in.pressed || engine::Input::GetKeyDown(kRewindKey);
  in.released = in.released || engine::Input::GetKeyUp(kRewindKey);
  return in;
}

// ---- adoption ----

void TimeRewindController::Adopt(TimeRewindable& r, bool stampCreation) {
  // Its column belongs to the timeline of whichever controller recorded it before.
  TimeRewindController* previous = r.mController.get();
  if (previous && previous != this) previous->Forget(r);
  if (!previous) r.m_Column = -1;
  r.mController = this;
  if (stampCreation) r.creationTimeStamp = engine::Time::time();
  r.adoptedSerial_ = timeline_.nextSerial();
  youngestSerial_ = std::max(youngestSerial_, r.adoptedSerial_);
  r.InitializeBuffers();
  r.m_Index = static_cast<int>(m_Objects.size());
  m_Objects.push_back(&r);
  columns_.push_back(r.m_Column);
  transforms_.push_back(&r.transform());
}

void TimeRewindController::AddRewindable(engine::SceneObject& newObject, bool addChildrenAsWell) {
  TimeRewindable* root = newObject.GetComponent<TimeRewindable>();
  if (!root || (root->isRecorded() && root->mController.get() == this)) return;
  Adopt(*root, true);
  if (!addChildrenAsWell) return;
  for (TimeRewindable* r : newObject.GetComponentsInChildren<TimeRewindable>())
    if (!(r->isRecorded() && r->mController.get() == this)) Adopt(*r, false);
}

void TimeRewindController::Forget(TimeRewindable& r) {
  auto marked = std::find(m_MarkedForDestruction.begin(), m_MarkedForDestruction.end(), &r);
  if (marked != m_MarkedForDestruction.end()) m_MarkedForDestruction.erase(marked);
  int i = r.m_Index;
  if (i < 0 || i >= static_cast<int>(m_Objects.size()) || m_Objects[i] != &r) return;
  m_Objects[i] = nullptr;
  holes_ = true;
  timeline_.RemoveColumn(r.m_Column);
  timeline_.RemoveDetailColumn(r.m_DetailColumn);
  r.m_Column = -1;
  r.m_DetailColumn = -1;
  r.m_Index = -1;
}

void TimeRewindController::Compact() {
  if (!holes_ || loopDepth_ > 0) return;
  size_t out = 0;
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    TimeRewindable* r = m_Objects[i];
    if (!r) continue;
    m_Objects[out] = r;
    columns_[out] = columns_[i];
    transforms_[out] = transforms_[i];
    r->m_Index = static_cast<int>(out);
    ++out;
  }
  m_Objects.resize(out);
  columns_.resize(out);
  transforms_.resize(out);
  holes_ = false;
}

const std::vector<TimeRewindable*>& TimeRewindController::objects() {
  Compact();
  return m_Objects;
}

void TimeRewindController::RemoveChildren(std::span<const engine::Ref<TimeRewindable>> children) {
  for (const auto& child : children)
    if (TimeRewindable* r = child.get()) Forget(*r);
}

void TimeRewindController::RemoveChildren(std::span<TimeRewindable* const> children) {
  for (TimeRewindable* r : children)
    if (r) Forget(*r);
}

// ---- destruction ----

void TimeRewindController::AddForDestruction(TimeRewindable& rewindable) {
  rewindable.destructionTimeStamp = engine::Time::time();
  if (std::find(m_MarkedForDestruction.begin(), m_MarkedForDestruction.end(), &rewindable) ==
      m_MarkedForDestruction.end())
    m_MarkedForDestruction.push_back(&rewindable);
}

void TimeRewindController::RemoveFromDestruction(TimeRewindable& rewindable) {
  auto it = std::find(m_MarkedForDestruction.begin(), m_MarkedForDestruction.end(), &rewindable);
  if (it != m_MarkedForDestruction.end()) m_MarkedForDestruction.erase(it);
}

void TimeRewindController::DestroyForGood(TimeRewindable& r) {
  // A rewind unparents every rewindable, so the object's rewindable children are no longer in its
  // subtree: they go with it.
  if (r.type == ERewindableType::RUN_TIME) {
    std::vector<engine::Ref<TimeRewindable>> children = std::move(r.m_Children);
    r.m_Children.clear();
    for (const engine::Ref<TimeRewindable>& ref : children) {
      TimeRewindable* child = ref.get();
      if (!child || child == &r || child->object().destroyed()) continue;
      Forget(*child);
      child->PreDestructionProc();
      scene().Destroy(child->object());
    }
  }
  Forget(r);
  if (debugText.get()) {
    destructions += "\n" + r.object().name() + " Destroyed";
    ShowDebugText();
  }
  r.PreDestructionProc();
  scene().Destroy(r.object());
}

void TimeRewindController::RunDeferredDestructions() {
  LoopGuard guard(loopDepth_);
  const double oldest = timeline_.oldestTime();
  const double now = engine::Time::time();
  for (int i = static_cast<int>(m_MarkedForDestruction.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(m_MarkedForDestruction.size())) continue;
    TimeRewindable* r = m_MarkedForDestruction[i];
    // A mark carried over a rewind is one no rewind can reach any more; it is carried out when it
    // would have been without the rewind, a window after it was made on the clock played on.
    const bool carried = r->destructionTimeStamp < lastRelease_;
    if (carried ? !(now - r->destructionTimeStamp > timelineLength) : !(r->destructionTimeStamp < oldest)) continue;
    m_MarkedForDestruction.erase(m_MarkedForDestruction.begin() + i);
    DestroyForGood(*r);
  }
}

// ---- the frame ----

void TimeRewindController::OnFrame() {
  if (!m_Enabled) {
    // A rewind frozen by a pause follows the button as it is when play resumes: a release (or a
    // fresh press) while paused is remembered.
    if (currentState == EControllerState::REWINDING) {
      RewindInput input = ReadRewindInput();
      if (input.released) releasedWhileFrozen_ = true;
      if (input.pressed) releasedWhileFrozen_ = false;
    }
    return;
  }
  Compact();
  RewindInput input = ReadRewindInput();
  if (releasedWhileFrozen_) {
    input.released = input.released || !input.pressed;
    releasedWhileFrozen_ = false;
  }
  // A single sample is where the level is now: there is nothing to rewind to, and the press
  // costs no rewind.
  if (input.pressed && currentState == EControllerState::RECORDING && Globals::gRewindUsage <= kMaxRewindUsage &&
      timeline_.size() >= 2) {
    if (TimeEffect* effect = _effect.get()) effect->MakeItActive();
    EnterRewinding();
  }
  if (input.released && currentState == EControllerState::REWINDING) {
    if (TimeEffect* effect = _effect.get()) effect->DeactivateIt();
    ReturnToRecording();
  }
  if (currentState == EControllerState::RECORDING)
    Record();
  else
    RewindOneStep();
  if (!timeline_.empty()) RunDeferredDestructions();
  Compact();
}

void TimeRewindController::Record() {
  intervalCounter += engine::Time::deltaTime();
  if (!(intervalCounter > recordInterval)) return;
  // Bodies are moved by the physics steps, so the poses are those of the physics clock, which
  // lags the frame's time by up to a step: the sample is stamped with the time its poses belong to.
  const double t = engine::Time::fixedTime();
  intervalCounter = 0.0f;  // the overshoot is dropped
  if (!timeline_.empty() && std::fabs(t - timeline_.oldestTime()) > timelineLength) timeline_.PopOldest();
  timeline_.PushRow(t, static_cast<float>(engine::Time::time() - t));
  RefreshGeneralInfo();

  LoopGuard guard(loopDepth_);
  const size_t row = timeline_.size() - 1;
  // By index and to the list's current end: an object adopted by a GetState call is sampled too.
  for (size_t i = 0; i < m_Objects.size(); ++i)
    if (TimeRewindable* r = m_Objects[i]) r->SampleInto(timeline_, row);
}

void TimeRewindController::EnterRewinding() {
  {
    LoopGuard guard(loopDepth_);
    for (size_t i = 0; i < m_Objects.size(); ++i)
      if (TimeRewindable* r = m_Objects[i]) r->DetachParent();
  }
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_TRIGGERED);
  Globals::s_Rewinding = true;
  Globals::gRewindUsage += 1;
  currentState = EControllerState::REWINDING;
  currentTime = timeline_.newestTime() - kCursorStartOffset;
  bracketApplied_ = false;
  LoopGuard guard(loopDepth_);
  for (size_t i = 0; i < m_Objects.size(); ++i)
    if (TimeRewindable* r = m_Objects[i]) r->OnStateChanged(EControllerState::REWINDING);
}

void TimeRewindController::RewindOneStep() {
  currentTime -= rewindSpeed * engine::Time::deltaTime();
  if (timeline_.empty() || currentTime < timeline_.oldestTime()) {
    if (TimeEffect* effect = _effect.get()) effect->DeactivateIt();
    ReturnToRecording();
    return;
  }
  Interpolate();
  RestoreStates();
}

void TimeRewindController::Interpolate() {
  Compact();
  const int n = static_cast<int>(timeline_.size());
  if (n == 1) {
    toIndex = 0;
    fromIndex = -1;
  } else {
    // The later sample is the first one stamped after the cursor; a cursor exactly on a stamp
    // has no bracket and keeps the previous frame's.
    int a = static_cast<int>(timeline_.UpperBound(currentTime));
    if (a >= 1 && a < n && timeline_.time(a - 1) < currentTime) {
      toIndex = a - 1;
      fromIndex = a;
    }
    // Indices kept from a rewind over a longer, since discarded history would read past the end.
    if (fromIndex >= n) {
      toIndex = n - 2;
      fromIndex = n - 1;
    }
  }

  bracketApplied_ = true;
  appliedTime_ = currentTime;
  const bool fromCurrent = fromIndex == -1;
  const double fromTime = fromCurrent ? currentTime : timeline_.time(fromIndex);
  const double toTime = timeline_.time(toIndex);
  // The fraction of the way from the later sample back to the earlier one. Two samples at one
  // time (the cursor on the only sample) would divide by zero: the earlier sample is the pose.
  const float k =
      fromTime == toTime ? 1.0f : static_cast<float>(std::fabs((currentTime - fromTime) / (fromTime - toTime)));

  const size_t count = m_Objects.size();
  if (fromCurrent) {
    // Reading a transform may refresh its cached world pose, so it is done here and not on the
    // workers.
    currentPoses_.resize(count);
    for (size_t i = 0; i < count; ++i) currentPoses_[i] = {transforms_[i]->position(), transforms_[i]->rotation()};
  }
  finalStates.resize(count);

  const glm::vec3* fromPositions = fromCurrent ? nullptr : timeline_.positionRow(fromIndex);
  const glm::quat* fromRotations = fromCurrent ? nullptr : timeline_.rotationRow(fromIndex);
  const glm::vec3* toPositions = timeline_.positionRow(toIndex);
  const glm::quat* toRotations = timeline_.rotationRow(toIndex);
  const int* toStates = timeline_.stateRow(toIndex);
  const int* columns = columns_.data();
  const engine::WorldPose* current = currentPoses_.data();
  int* states = finalStates.data();

  engine::JobSystem::ParallelForTransforms(
      transforms_, kInterpolationJobs,
      [&](size_t begin, size_t end, engine::WorldPose* poses) {
        for (size_t i = begin; i < end; ++i) {
          const int c = columns[i];
          const glm::vec3& p0 = fromCurrent ? current[i].position : fromPositions[c];
          const glm::quat& r0 = fromCurrent ? current[i].rotation : fromRotations[c];
          poses[i].position = engine::math::Lerp(p0, toPositions[c], k);
          poses[i].rotation = engine::math::Slerp(r0, toRotations[c], k);
          states[i] = toStates[c];
        }
      },
      poses_);
}

void TimeRewindController::RestoreStates() {
  LoopGuard guard(loopDepth_);
  // Rows older than an object's adoption hold no sample of it: an object spawned in play did not
  // exist yet at the earlier sample around the cursor. A run-time object then goes for good; a
  // pool's copy goes back to the pool (it waited there, inactive, until it was taken).
  const uint64_t earlierSerial = timeline_.serial(static_cast<size_t>(toIndex));
  const bool someYounger = earlierSerial < youngestSerial_;  // else no object has to be looked at
  // From the last to the first; removals leave holes, so every index stays that of its object.
  for (int i = static_cast<int>(finalStates.size()) - 1; i >= 0; --i) {
    TimeRewindable* r = i < static_cast<int>(m_Objects.size()) ? m_Objects[i] : nullptr;
    if (!r) continue;  // taken out by an earlier call of this loop
    if (someYounger && r->creationTimeStamp >= 0 && earlierSerial < r->adoptedSerial_) {
      if (r->type == ERewindableType::RUN_TIME)
        DestroyForGood(*r);
      else if (r->type == ERewindableType::FROM_OBJECT_POOL && r->object().activeSelf())
        r->object().SetActive(false);
      continue;
    }
    const int state = finalStates[i];
    if (state != DESTRUCTION_STATE) r->RestoreState(state);
  }
}

void TimeRewindController::ResumeObjects() {
  const int n = static_cast<int>(timeline_.size());
  if (n == 0) return;
  // Without a rewind frame the world is still where the newest sample has it.
  const int to = bracketApplied_ ? std::clamp(toIndex, 0, n - 1) : n - 1;
  const int from = bracketApplied_ && fromIndex > to && fromIndex < n ? fromIndex : -1;
  RewindMoment at;
  const double earlierTime = timeline_.time(static_cast<size_t>(to));
  at.span = from >= 0 ? static_cast<float>(timeline_.time(static_cast<size_t>(from)) - earlierTime) : 0.0f;
  at.sinceEarlier = bracketApplied_ ? std::clamp(static_cast<float>(appliedTime_ - earlierTime), 0.0f, at.span) : 0.0f;
  at.along = at.span > 0.0f ? at.sinceEarlier / at.span : 0.0f;
  const uint64_t earlierSerial = timeline_.serial(static_cast<size_t>(to));

  LoopGuard guard(loopDepth_);
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    TimeRewindable* r = m_Objects[i];
    if (!r || r->m_Column < 0) continue;
    RewindMoment m = at;
    if (earlierSerial < r->adoptedSerial_) {
      // It did not exist yet at that moment: nothing of it to go on with.
      m.span = m.sinceEarlier = m.along = 0.0f;
    } else {
      m.earlierState = timeline_.state(static_cast<size_t>(to), r->m_Column);
      m.laterState = from >= 0 ? timeline_.state(static_cast<size_t>(from), r->m_Column) : m.earlierState;
      m.earlierPosition = timeline_.position(static_cast<size_t>(to), r->m_Column);
      m.laterPosition = from >= 0 ? timeline_.position(static_cast<size_t>(from), r->m_Column) : m.earlierPosition;
      if (r->m_DetailColumn >= 0) {
        m.hasDetail = true;
        m.earlier = timeline_.detail(static_cast<size_t>(to), r->m_DetailColumn);
        m.later = from >= 0 ? timeline_.detail(static_cast<size_t>(from), r->m_DetailColumn) : m.earlier;
      }
    }
    r->ResumeFrom(m);
  }
}

void TimeRewindController::SettleOnSample() {
  const int n = static_cast<int>(timeline_.size());
  if (n == 0) return;
  // The earlier of the two samples around the cursor, or the oldest when the cursor went past it
  // (or got there before a frame of the rewind put the world anywhere).
  toIndex = bracketApplied_ ? std::clamp(toIndex, 0, n - 1) : 0;
  fromIndex = toIndex + 1 < n ? toIndex + 1 : -1;
  currentTime = timeline_.time(static_cast<size_t>(toIndex));
  Interpolate();  // on the stamp itself: every pose is the sample's
  RestoreStates();
}

void TimeRewindController::KeepStepsAmongFrames() {
  if (timeline_.empty() || toIndex < 0 || toIndex >= static_cast<int>(timeline_.size())) return;
  // Platforms and hazards move by the frame clock, bodies and the character by the physics steps.
  // The physics steps go on falling among the frames as they did at the moment reached: else the
  // two parts of the world come out of a rewind up to a step apart, and every rewind adds to it.
  const float lead = timeline_.lead(static_cast<size_t>(toIndex));
  engine::Time::State& clock = engine::Time::state();
  if (std::isfinite(lead) && lead >= 0.0f && lead < std::max(clock.fixedDeltaTime, clock.maximumDeltaTime))
    clock.fixedTime = clock.time - lead;
}

void TimeRewindController::ReturnToRecording() {
  // A rewind ends on a sample, where every pose, state and detail belongs to one moment: the world
  // goes back the rest of the way to the earlier sample, at most one interval more.
  SettleOnSample();
  KeepStepsAmongFrames();
  Globals::s_Rewinding = false;
  {
    LoopGuard guard(loopDepth_);
    for (size_t i = 0; i < m_Objects.size(); ++i)
      if (TimeRewindable* r = m_Objects[i]) r->AttachParent();
  }
  intervalCounter = 0.0f;
  currentState = EControllerState::RECORDING;
  {
    LoopGuard guard(loopDepth_);
    for (size_t i = 0; i < m_Objects.size(); ++i)
      if (TimeRewindable* r = m_Objects[i]) r->OnStateChanged(EControllerState::RECORDING);
  }
  // The marks still standing were made before the moment the rewind reached: they move onto the
  // clock played on from there.
  lastRelease_ = engine::Time::time();
  const double shift = lastRelease_ - currentTime;
  for (TimeRewindable* r : m_MarkedForDestruction) r->destructionTimeStamp += shift;
  // Back in physics' hands, every object takes up the motion and timers of the moment the rewind
  // reached; only then does the history go.
  ResumeObjects();
  timeline_.Clear();
  RefreshGeneralInfo();
  // Told once the world has taken up the moment: what reacts to the character's comings and goings
  // reads the phases it goes on from.
  GlobalEvents::ExecuteEvent(EventsRegister::EVENT_TIME_REWIND_ENDED);
}

// ---- debug read-out ----

void TimeRewindController::RefreshGeneralInfo() {
  if (!debugText.get()) return;
  size_t objectsNow = 0;
  for (TimeRewindable* r : m_Objects)
    if (r) ++objectsNow;
  generalInfo = std::to_string(timeline_.size()) + " Record Size \n Objects : " + std::to_string(objectsNow);
  ShowDebugText();
}

void TimeRewindController::ShowDebugText() {
  // The text component shows whatever its "SetText" method is given.
  if (engine::Component* text = debugText.get()) text->InvokeMethod("SetText", engine::MethodArg(debugReadout()));
}

int TimeRewindController::RewindsLeft() { return std::max(0, kMaxRewindUsage + 1 - Globals::gRewindUsage); }
