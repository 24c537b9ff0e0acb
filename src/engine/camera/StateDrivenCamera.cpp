/*
 * Updates the child cameras, reads the target's animation state, picks a child for it and outputs
 * the blender's mix as this camera's own state. Choose only ranks the candidates;
 * UpdateCameraState decides when a new pick may take over, using times measured on clock_, the sum
 * of every dt so far. Warps and invalidation are passed down to the children, so a nested rig
 * behaves as one camera.
 */
#include "engine/camera/StateDrivenCamera.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::StateDrivenCamera);

void StateCameraInstruction::Describe(Fields& f) {
  f("m_State", m_State);
  f("m_VirtualCamera", m_VirtualCamera);
  f("m_ActivateAfter", m_ActivateAfter);
  f("m_MinDuration", m_MinDuration);
  if (f.reading()) {
    f.Require(!m_State.empty(), "m_State", "names no animation state");
    f.Require(m_ActivateAfter >= 0 && m_MinDuration >= 0, "m_ActivateAfter", "must not be negative");
  }
}

void StateDrivenCamera::Describe(Fields& f) {
  VirtualCameraBase::Describe(f);
  f("m_AnimatedTarget", m_AnimatedTarget);
  f("m_LayerIndex", m_LayerIndex);
  f("m_Instructions", m_Instructions);
  f("m_DefaultBlend", m_DefaultBlend);
  if (f.reading()) f.Require(m_LayerIndex >= 0, "m_LayerIndex", "must not be negative");
}

std::vector<VirtualCameraBase*> StateDrivenCamera::ChildCameras() const {
  std::vector<VirtualCameraBase*> out;
  for (Transform* child : transform().children())
    for (VirtualCameraBase* c : child->object().GetComponents<VirtualCameraBase>())
      if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

// Both sides of a running blend count as live, and a nested manager is asked in turn.
bool StateDrivenCamera::IsLiveChild(const VirtualCameraBase& camera) const {
  for (VirtualCameraBase* c : {blender_.active(), blender_.outgoing()}) {
    if (!c) continue;
    if (c == &camera) return true;
    if (auto* m = dynamic_cast<StateDrivenCamera*>(c); m && m->IsLiveChild(camera)) return true;
  }
  return false;
}

// With no source, animator or valid layer state, no instruction matches and Choose falls back to
// priority.
std::string StateDrivenCamera::ReadState() const {
  if (stateSource) return stateSource();
  SceneObject* target = m_AnimatedTarget.get();
  Animator* animator = target ? target->GetComponent<Animator>() : nullptr;
  if (!animator) return {};
  AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(m_LayerIndex);
  return info.valid ? info.fullPath : std::string();
}

VirtualCameraBase* StateDrivenCamera::Choose(const std::vector<VirtualCameraBase*>& children,
                                             const StateCameraInstruction** rule) const {
  auto isChild = [&](VirtualCameraBase* c) { return std::find(children.begin(), children.end(), c) != children.end(); };
  // An exact name beats any group; a longer (narrower) group beats a shorter one.
  auto score = [&](const std::string& s) -> size_t {
    if (stateName_ == s) return std::string::npos;
    // For the state "Climb.Hang Idle", an instruction for "Climb" scores 5, while "Cli" scores 0
    // because the next character is not a dot.
    const bool group =
        stateName_.size() > s.size() && stateName_.compare(0, s.size(), s) == 0 && stateName_[s.size()] == '.';
    return group ? s.size() : 0;
  };
  const StateCameraInstruction* best = nullptr;
  size_t bestScore = 0;
  for (const auto& in : m_Instructions) {
    VirtualCameraBase* cam = in.m_VirtualCamera.get();
    if (!cam || !isChild(cam) || in.m_State.empty()) continue;
    const size_t sc = score(in.m_State);
    // The strict comparison drops scores of 0 and lets the earlier instruction win a tie.
    if (sc > bestScore) {
      best = &in;
      bestScore = sc;
    }
  }
  *rule = best;
  if (best) return best->m_VirtualCamera.get();
  VirtualCameraBase* fallback = nullptr;
  // Among equal priorities the first child stays; with no children the result is null.
  for (VirtualCameraBase* c : children)
    if (!fallback || c->m_Priority > fallback->m_Priority) fallback = c;
  return fallback;
}

void StateDrivenCamera::UpdateCameraState(float dt) {
  clock_ += dt;
  const std::vector<VirtualCameraBase*> children = ChildCameras();
  // Children that are not live are updated too, so a child picked below has already had its update
  // for this frame.
  for (VirtualCameraBase* c : children) c->UpdateCameraState(dt);
  stateName_ = ReadState();

  const StateCameraInstruction* rule = nullptr;
  VirtualCameraBase* wanted = Choose(children, &rule);
  VirtualCameraBase* active = blender_.active();
  // The wait follows the chosen camera, not the state name: passing between two states that pick
  // the same child does not restart it.
  if (wanted != pending_.get()) {
    pending_ = wanted;
    pendingSince_ = clock_;
  }
  if (wanted != active) {
    // A live child that was disabled or removed is replaced without regard to either wait.
    const bool activeGone = !active || std::find(children.begin(), children.end(), active) == children.end();
    // With m_ActivateAfter 0.5, a pick first seen at clock 10.0 can switch from 10.5 on, if the
    // live child has also served its minimum time.
    const bool waited = clock_ - pendingSince_ >= (rule ? rule->m_ActivateAfter : 0.0f);
    const bool stayed = clock_ - activeSince_ >= activeMinDuration_;
    bool switched = true;
    if (!stateValid_)
      blender_.Cut(wanted);  // the first pick, or after InvalidateState
    else if (activeGone || (waited && stayed))
      blender_.SwitchTo(wanted, m_DefaultBlend);
    else
      switched = false;
    if (switched) {
      activeSince_ = clock_;
      // The minimum is fixed at the switch; another instruction that later picks the same child
      // does not change it. A fallback child has none.
      activeMinDuration_ = rule ? rule->m_MinDuration : 0.0f;
    }
  }
  CameraState out;
  if (blender_.Update(dt, out)) {
    state_ = out;
    stateValid_ = true;
  }
}

void StateDrivenCamera::OnTargetObjectWarped(Transform* target, const glm::vec3& delta) {
  for (VirtualCameraBase* c : ChildCameras()) c->OnTargetObjectWarped(target, delta);
  // The children have moved, but the blender's frozen pose and state_ would lag until the next
  // update, so both shift here.
  if (target && target == Follow()) {
    blender_.Shift(delta);
    state_.position += delta;
  }
}

void StateDrivenCamera::InvalidateState() {
  VirtualCameraBase::InvalidateState();
  for (VirtualCameraBase* c : ChildCameras()) c->InvalidateState();
}

}  // namespace engine
