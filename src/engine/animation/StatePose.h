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
  // The share of the pose a fade `progress` (0 to 1) of the way through gives the state faded
  // into: a smooth step, so that a bone leaves the pose it had at the speed it had and arrives at
  // the new one at its speed there (a straight fade changes every bone's speed at once at both
  // ends, a visible kick when the poses are far apart). Root motion, curves and events go by the
  // progress itself.
  static float FadeWeight(float progress) {
    const float s = progress < 0 ? 0.0f : progress > 1 ? 1.0f : progress;
    return s * s * (3 - 2 * s);
  }
  // Whether the animator draws the state mirrored with these parameters.
  static bool Mirrored(const AnimatorGraph::State& state, const std::vector<float>& parameters);
};

}  // namespace engine
