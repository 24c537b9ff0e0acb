/*
 * Replays a recorded run on a see-through figure. SetRun translates the run's state and parameter
 * names into indices of the animation graph, which Describe loaded while reading; ShowAt then
 * takes an interpolated sample, places the object and blends one or two state poses onto the
 * bones. The bone rotations and hips position that OnCreate finds serve as the rest pose the shown
 * poses are built on, so OnCreate has to run before ShowAt.
 */
#include "game/race/GhostRunner.h"

#include <algorithm>

#include "engine/animation/AnimatorGraph.h"
#include "engine/animation/Pose.h"
#include "engine/animation/StatePose.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/race/GhostRun.h"

ENGINE_REGISTER_COMPONENT(GhostRunner);

void GhostRunner::Describe(engine::Fields& f) {
  f("m_Graph", m_Graph);
  f("m_Tint", m_Tint);
  f("m_FadeOutTime", m_FadeOutTime);
  f.Require(m_Tint.a > 0.0f && m_Tint.a < 1.0f, "m_Tint",
            "its alpha must be above 0 and below 1: the ghost is see-through");
  f.Require(m_FadeOutTime >= 0.0f, "m_FadeOutTime", "must not be negative");
  if (f.reading()) {
    try {
      graph_ = engine::AnimatorGraph::Load(m_Graph);
    } catch (const engine::GraphError& e) {
      f.Require(false, "m_Graph", e.what());
    }
  }
}

void GhostRunner::OnCreate() {
  // Nothing may touch the ghost or be set off by it: a collider or a body put under it is taken off.
  for (engine::Collider* c : object().GetComponentsInChildren<engine::Collider>(true)) {
    engine::Log::Warning("ghost \"" + object().name() + "\": its collider on \"" + c->object().name() +
                         "\" is taken off; the ghost is no body");
    scene().Destroy(*c);
  }
  for (engine::Rigidbody* b : object().GetComponentsInChildren<engine::Rigidbody>(true)) scene().Destroy(*b);

  if (engine::Transform* figure = transform().Find("figure")) figure_ = &figure->object();
  for (int i = 0; i < engine::kHumanBoneCount; ++i) {
    // A bone that is not found leaves an empty reference and an identity rest rotation; ShowAt
    // skips it.
    engine::Transform* t = transform().Find(engine::HumanBoneName(static_cast<engine::HumanBone>(i)));
    bones_[i] = t;
    rest_[i] = t ? t->localRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  }
  if (engine::Transform* hips = bones_[static_cast<int>(engine::HumanBone::Hips)].get())
    restHips_ = hips->localPosition();

  for (engine::MeshRenderer* mr : object().GetComponentsInChildren<engine::MeshRenderer>(true)) {
    mr->material.clear();
    mr->castShadows = false;
    mr->emissive = glm::vec3(m_Tint) * 0.45f;
    // Seven tenths of the way to the tint: a red of 1.0 with a tint red of 0.5 becomes 0.65.
    parts_.push_back({mr, engine::math::Lerp(glm::vec3(mr->color), glm::vec3(m_Tint), 0.7f)});
  }
  // Must come after parts_ is filled, since SetAlpha colours only the parts listed there. alpha_
  // starts at -1, so this first call is not taken for an unchanged alpha.
  SetAlpha(m_Tint.a);
  Hide();
}

void GhostRunner::SetRun(std::shared_ptr<const GhostRun> run) {
  run_ = std::move(run);
  stateMap_.clear();
  parameterMap_.clear();
  if (!run_ || !graph_ || graph_->layers.empty()) return;
  // By name: a run recorded before the graph was regenerated still finds its states; one the
  // graph no longer has shows nothing of that state.
  for (const std::string& name : run_->stateNames) stateMap_.push_back(graph_->FindState(0, name));
  for (const std::string& name : run_->parameterNames) parameterMap_.push_back(graph_->FindParameter(name));
}

bool GhostRunner::shown() const { return figure_ && figure_->activeSelf(); }

void GhostRunner::Hide() {
  if (figure_ && figure_->activeSelf()) figure_->SetActive(false);
}

void GhostRunner::SetAlpha(float alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  for (const Part& p : parts_)
    if (engine::MeshRenderer* mr = p.renderer.get()) mr->color = glm::vec4(p.color, alpha);
}

void GhostRunner::ShowAt(double playTime) {
  if (!run_ || run_->samples.empty() || !figure_) return Hide();
  const double past = playTime - run_->duration();
  if (past > m_FadeOutTime) return Hide();
  // Up to the run's last sample the full tint alpha holds. After it, with an alpha of 0.5 and a
  // fade of 1 s, a run of 30 s shown at 30.25 has past = 0.25 and gets 0.5 * 0.75 = 0.375.
  SetAlpha(past > 0 && m_FadeOutTime > 0 ? m_Tint.a * static_cast<float>(1.0 - past / m_FadeOutTime) : m_Tint.a);
  if (!figure_->activeSelf()) figure_->SetActive(true);

  const GhostSample s = run_->At(playTime);
  transform().SetPositionAndRotation(s.position, s.rotation);
  if (!graph_ || graph_->layers.empty()) return;

  std::vector<float>& parameters = parameters_;
  parameters.clear();
  for (const auto& p : graph_->parameters) parameters.push_back(p.defaultValue);
  for (size_t i = 0; i < parameterMap_.size(); ++i)
    if (parameterMap_[i] >= 0) parameters[parameterMap_[i]] = s.parameters[i];
  auto graphState = [&](int i) { return i >= 0 && i < static_cast<int>(stateMap_.size()) ? stateMap_[i] : -1; };
  engine::Pose sum = engine::Pose::Zero();
  float total = 0.0f;
  const bool fading = s.fadeFrom >= 0;
  // The weights of the two states add up to 1: a fade of 0.3 takes 0.3 of s.state and 0.7 of the
  // state it leaves.
  engine::StatePose::Add(*graph_, 0, graphState(s.state), s.stateTime, parameters, fading ? s.fade : 1.0f, sum, total);
  if (fading)
    engine::StatePose::Add(*graph_, 0, graphState(s.fadeFrom), s.fadeFromTime, parameters, 1.0f - s.fade, sum, total);
  // With no weight gathered there is nothing to divide by; the bones keep their last pose though
  // the object has already moved.
  if (total <= 0) return;
  sum.Normalize(total);
  // Set from the stored rest rotation, not from the bone's present one, so turns do not pile up
  // from call to call.
  for (int i = 0; i < engine::kHumanBoneCount; ++i)
    if (engine::Transform* t = bones_[i].get()) t->SetLocalRotation(rest_[i] * sum.rotation[i]);
  if (engine::Transform* hips = bones_[static_cast<int>(engine::HumanBone::Hips)].get())
    hips->SetLocalPosition(restHips_ + sum.hipsOffset);
}
