/*
 * Gives a rewindable object its side of recording and rewinding: pose, state and optional detail
 * go into its columns of the controller's timeline and are read back from there. InitializeBuffers
 * has to claim the column before PushState can write, and PushState fills the newest row, so that
 * row must already have been appended. At a change of mode OnStateChanged takes the body away from
 * physics or gives it back, and only after that can ResumeFrom restore velocities, since it skips
 * kinematic bodies. Without a live controller nothing is written.
 */
#include "game/timecontrol/TimeRewindable.h"

#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/timecontrol/TimeRewindController.h"

ENGINE_REGISTER_COMPONENT(TimeRewindable);

TimeRewindable::TimeRewindable() { m_Children.reserve(10); }

TimeRewindable::~TimeRewindable() {
  // An object adopted while inactive is never created, so OnDestroy may not have run.
  if (TimeRewindController* c = mController.get()) c->Forget(*this);
}

RewindTimeline::Column<glm::vec3> TimeRewindable::positions() const {
  TimeRewindController* c = mController.get();
  return {c ? &c->timeline_ : nullptr, m_Column};
}
RewindTimeline::Column<glm::quat> TimeRewindable::rotations() const {
  TimeRewindController* c = mController.get();
  return {c ? &c->timeline_ : nullptr, m_Column};
}
RewindTimeline::Column<int> TimeRewindable::states() const {
  TimeRewindController* c = mController.get();
  return {c ? &c->timeline_ : nullptr, m_Column};
}

const RewindDetail* TimeRewindable::detail(size_t i) const {
  TimeRewindController* c = mController.get();
  // Null also covers an index beyond the newest sample and a controller that is gone, so callers
  // have to check the result even for an object that records details.
  if (!c || m_DetailColumn < 0 || i >= c->timeline_.size()) return nullptr;
  return &c->timeline_.detail(i, m_DetailColumn);
}

float RewindMoment::Timer(int word, float rate) const {
  const float from = earlier.Float(word), to = later.Float(word);
  const float ran = to - from, expected = rate * span;
  // Steady running covers the span at the rate, or less (slow motion, a frame more or less).
  const bool steady = span > 0.0f && ran * expected >= 0.0f && std::fabs(ran) <= 2.0f * std::fabs(expected) + 1e-4f;
  return steady ? Between(from, to) : from + rate * sinceEarlier;
}

glm::vec3 RewindMoment::Velocity() const {
  return earlier.linearVelocity() + (later.linearVelocity() - earlier.linearVelocity()) * along;
}

glm::vec3 RewindMoment::AngularVelocity() const {
  return earlier.angularVelocity() + (later.angularVelocity() - earlier.angularVelocity()) * along;
}

void TimeRewindable::HandleSounds(EControllerState newState) {
  engine::AudioSource* audio = m_Audio.get();
  if (!audio) return;
  // The object's own sound plays along with the rewind and holds while time runs forward.
  if (newState == EControllerState::REWINDING)
    audio->UnPause();
  else if (newState == EControllerState::RECORDING)
    audio->Pause();
}

void TimeRewindable::OnStateChanged(EControllerState newState) {
  if (newState == EControllerState::REWINDING) {
    if (engine::Rigidbody* body = rb.get()) {
      // While kinematic, the body is not moved by forces or gravity, which would otherwise compete
      // with the transforms the controller writes.
      body->SetKinematic(true);
      body->SetUseGravity(false);
    }
    if (engine::Animation* clips = m_Animation.get()) clips->SetEnabled(false);
    HandleSounds(EControllerState::REWINDING);
  } else if (newState == EControllerState::RECORDING) {
    // Back to physics whatever the body was before the rewind.
    if (engine::Rigidbody* body = rb.get()) {
      body->SetKinematic(false);
      body->SetUseGravity(true);
    }
    if (engine::Animation* clips = m_Animation.get()) clips->SetEnabled(true);
    HandleSounds(EControllerState::RECORDING);
  }
}

void TimeRewindable::RestoreState(int) {}
void TimeRewindable::PreDestructionProc() {}
int TimeRewindable::GetState() { return DESTRUCTION_STATE; }

bool TimeRewindable::RecordsDetail() const { return rb.get() != nullptr; }

void TimeRewindable::GetDetail(RewindDetail& detail) {
  const engine::Rigidbody* body = rb.get();
  // For a kinematic body the detail stays as the caller passed it in, so no velocities are
  // recorded.
  if (body && !body->isKinematic()) detail.SetVelocities(body->velocity(), body->angularVelocity());
}

void TimeRewindable::ResumeFrom(const RewindMoment& moment) {
  // Only a body that physics moves goes on at its speed; a kinematic one is driven by its owner.
  engine::Rigidbody* body = rb.get();
  if (!body || body->isKinematic() || !moment.hasDetail) return;
  body->SetVelocity(moment.Velocity());
  body->SetAngularVelocity(moment.AngularVelocity());
}

void TimeRewindable::InitializeBuffers() {
  TimeRewindController* c = mController.get();
  if (!c) return;
  RewindTimeline& timeline = c->timeline_;
  // A repeated call keeps the column already held and only overwrites its rows.
  if (m_Column < 0) m_Column = timeline.AddColumn();
  glm::vec3 p = transform().position();
  glm::quat q = transform().rotation();
  KeepFinite(p, q);
  // Rows older than the adoption hold no real past of this object; DESTRUCTION_STATE in them keeps
  // a rewind that reaches them from calling RestoreState.
  for (size_t i = 0, n = timeline.size(); i < n; ++i) timeline.Set(i, m_Column, p, q, DESTRUCTION_STATE);
  if (m_DetailColumn < 0 && RecordsDetail()) m_DetailColumn = timeline.AddDetailColumn();
}

void TimeRewindable::PushState() {
  TimeRewindController* c = mController.get();
  // An empty timeline has no newest row, and size() - 1 would not name a valid one.
  if (!c || m_Column < 0 || c->timeline_.empty()) return;
  SampleInto(c->timeline_, c->timeline_.size() - 1);
}

void TimeRewindable::SampleInto(RewindTimeline& timeline, size_t row) {
  int state = GetState();
  const engine::Transform& t = transform();
  glm::vec3 p = t.position();
  glm::quat q = t.rotation();
  KeepFinite(p, q);
  timeline.Set(row, m_Column, p, q, state);
  // A body found only at its start step (after adoption) gets its detail column from then on.
  if (m_DetailColumn < 0 && RecordsDetail()) m_DetailColumn = timeline.AddDetailColumn();
  if (m_DetailColumn >= 0) {
    // A fresh detail for each sample keeps values of an earlier row from leaking into this one
    // when GetDetail sets nothing.
    RewindDetail d;
    GetDetail(d);
    timeline.SetDetail(row, m_DetailColumn, d);
  }
}

// Position and rotation fall back separately: a NaN in position.y replaces the whole position but
// leaves a valid rotation alone. Until a finite value has been seen, the fallback is the origin or
// the identity rotation.
void TimeRewindable::KeepFinite(glm::vec3& position, glm::quat& rotation) {
  const bool finitePosition = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  // The length test catches what isfinite lets through: a quaternion of four zeros is finite but
  // describes no rotation and cannot be normalized.
  const bool finiteRotation = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                              std::isfinite(rotation.w) && glm::dot(rotation, rotation) > 1e-12f;
  if (finitePosition)
    lastFinitePosition_ = position;
  else
    position = lastFinitePosition_;
  if (finiteRotation)
    lastFiniteRotation_ = rotation;
  else
    rotation = lastFiniteRotation_;
}

void TimeRewindable::DetachParent() { transform().SetParent(nullptr, true); }

void TimeRewindable::AttachParent() { transform().SetParent(parent.get(), true); }

void TimeRewindable::AddChildrenRewindables() {
  // Appends without clearing, so a second call would list the same objects twice.
  for (TimeRewindable* r : object().GetComponentsInChildren<TimeRewindable>()) m_Children.emplace_back(r);
}

// "type" names the component itself in scene files, so the field goes by another name there.
void TimeRewindable::Describe(engine::Fields& f) { f("rewindableType", type); }

void TimeRewindable::OnStart() {
  rb = GetComponent<engine::Rigidbody>();
  collider = GetComponent<engine::Collider>();
  m_Animation = GetComponent<engine::Animation>();
  m_Audio = GetComponent<engine::AudioSource>();
  // Taken once here: AttachParent returns to this parent even if the object has been moved under
  // another one since.
  parent = transform().parent();
  if (type == ERewindableType::RUN_TIME) AddChildrenRewindables();
}

void TimeRewindable::OnDestroy() {
  if (TimeRewindController* c = mController.get()) c->Forget(*this);
}
