// The pose a state of an animation graph shows at a point of it, for given parameter values, as
// the animator draws it: the blend of the state's clips, mirrored as the state and its mirror
// parameter say. Nothing plays: no events, curves, root motion or transitions. For figures that
// show a moment recorded from an animator, such as the ghost of a run.
#pragma once

#include <vector>

#include "engine/animation/AnimatorGraph.h"
#include "engine/animation/Pose.h"

namespace engine {

struct StatePose {
  // Adds the pose of `state` of `layer` at `normalizedTime` (unbounded, as the animator keeps it),
  // weighted by `weight`, to `sum` (started as Pose::Zero()), and the weight it drew with to
  // `total`; the caller normalises the sum by the total. A state without a pose adds nothing.
  // `parameters` are values of the graph's parameters, in its order.
  static void Add(const AnimatorGraph& graph, int layer, int state, float normalizedTime,
                  const std::vector<float>& parameters, float weight, Pose& sum, float& total);
  // Whether the animator draws the state mirrored with these parameters.
  static bool Mirrored(const AnimatorGraph::State& state, const std::vector<float>& parameters);
};

}  // namespace engine
