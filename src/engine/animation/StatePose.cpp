/*
 * Walks a state's motion tree down to its clips and adds their weighted poses to the caller's sum.
 * The total grows only by the weights of clips that have a pose, so dividing by it makes up for
 * those that have none.
 */
#include "engine/animation/StatePose.h"

#include "engine/core/Math.h"

namespace engine {

namespace {

void AddMotion(const AnimatorGraph::Motion& m, const AnimatorGraph::State& s, float normalizedTime, bool mirror,
               const std::vector<float>& parameters, float weight, Pose& sum, float& total) {
  using K = AnimatorGraph::Motion::Kind;
  if (weight <= 0 || m.kind == K::None) return;
  if (m.kind == K::Clip) {
    if (!m.clip->hasPose()) return;
    // As the animator samples a leaf: a state that does not loop holds at its ends.
    const float t = s.loop ? normalizedTime : math::Clamp01(normalizedTime);
    sum.AddWeighted(m.clip->SamplePose(m.clip->LocalTime(t * m.clip->length, s.loop), mirror), weight);
    total += weight;
    return;
  }
  // Each child gets its share of the parent's weight: a share of 0.4 under a weight of 0.5 draws
  // with 0.2.
  std::vector<float> w;
  m.ChildWeights(parameters, w);
  for (size_t i = 0; i < m.children.size(); ++i)
    AddMotion(m.children[i], s, normalizedTime, mirror, parameters, weight * w[i], sum, total);
}

}  // namespace

bool StatePose::Mirrored(const AnimatorGraph::State& state, const std::vector<float>& parameters) {
  // The parameter flips the state's own setting, so a mirrored state with a non-zero parameter is
  // drawn unmirrored.
  bool m = state.mirror;
  if (state.mirrorParameter >= 0 && state.mirrorParameter < static_cast<int>(parameters.size()) &&
      parameters[state.mirrorParameter] != 0)
    m = !m;
  return m;
}

void StatePose::Add(const AnimatorGraph& graph, int layer, int state, float normalizedTime,
                    const std::vector<float>& parameters, float weight, Pose& sum, float& total) {
  if (layer < 0 || layer >= static_cast<int>(graph.layers.size())) return;
  const auto& states = graph.layers[layer].states;
  // A parameter list shorter than the graph's is refused; extra values are accepted.
  if (state < 0 || state >= static_cast<int>(states.size()) || parameters.size() < graph.parameters.size()) return;
  const AnimatorGraph::State& s = states[state];
  AddMotion(s.motion, s, normalizedTime, Mirrored(s, parameters), parameters, weight, sum, total);
}

}  // namespace engine
