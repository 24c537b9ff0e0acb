// A straightforward rewind timeline, to check the controller against and to race it: every object
// keeps its own lists of samples, a recording tick drops the oldest entry from the front of every
// list, and every rewind frame scans the stamps for the bracket, copies every object's whole
// history into flat arrays and interpolates every pose from those copies on the job system.
//
// It makes the same choices as the controller where the plain algorithm would fault: indices kept
// from a longer, discarded history fall back to the two newest samples, and a bracket of zero
// length gives the earlier sample. Header-only: the tests and the benchmark both include it.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/platform/JobSystem.h"

namespace rewind_reference {

class FullCopyTimeline {
 public:
  struct Buffers {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<int> states;
  };

  explicit FullCopyTimeline(float length) : timelineLength(length) {}

  float timelineLength;
  std::vector<double> timeStamps;  // seconds of game time
  std::vector<Buffers> buffers;    // one per object, in the objects' order
  int toIndex = 0;
  int fromIndex = -1;
  std::vector<int> finalStates;

  // A new object lines up with the stamps already there: its pose now and no state.
  void AddObject(const glm::vec3& position, const glm::quat& rotation) {
    Buffers b;
    b.positions.assign(timeStamps.size(), position);
    b.rotations.assign(timeStamps.size(), rotation);
    b.states.assign(timeStamps.size(), -1);
    buffers.push_back(std::move(b));
  }

  // One recording tick at game time t: stateOf(i) is object i's state, transforms[i] its pose.
  template <class StateOf>
  void Record(double t, std::span<engine::Transform* const> transforms, StateOf&& stateOf) {
    bool drop = false;
    if (!timeStamps.empty() && std::fabs(t - timeStamps.front()) > timelineLength) {
      timeStamps.erase(timeStamps.begin());
      drop = true;
    }
    timeStamps.push_back(t);
    for (size_t i = 0; i < buffers.size(); ++i) {
      int state = stateOf(i);
      Buffers& b = buffers[i];
      b.positions.push_back(transforms[i]->position());
      b.rotations.push_back(transforms[i]->rotation());
      b.states.push_back(state);
      if (drop) {
        b.positions.erase(b.positions.begin());
        b.rotations.erase(b.rotations.begin());
        b.states.erase(b.states.begin());
      }
    }
  }

  void Flush() {
    timeStamps.clear();
    for (Buffers& b : buffers) {
      b.positions.clear();
      b.rotations.clear();
      b.states.clear();
    }
  }

  // One interpolation job at the cursor: the pose of every object into `poses` (worked out on the
  // job system in 64 pieces) and its state into finalStates. `current` holds the objects' poses
  // now, read only when there is a single sample.
  void Interpolate(double currentTime, std::span<const engine::WorldPose> current,
                   std::vector<engine::WorldPose>& poses) {
    const int n = static_cast<int>(timeStamps.size());
    if (n == 1) {
      toIndex = 0;
      fromIndex = -1;
    } else if (n >= 2) {
      for (int a = n - 1; a >= 1; --a)
        if (timeStamps[a - 1] < currentTime && currentTime < timeStamps[a]) {
          toIndex = a - 1;
          fromIndex = a;
        }
      if (fromIndex >= n) {
        toIndex = n - 2;
        fromIndex = n - 1;
      }
    }

    // Flat copies of everything: object i occupies entries i * n to i * n + n - 1.
    const size_t objects = buffers.size();
    std::vector<glm::vec3> flatPositions;
    std::vector<glm::quat> flatRotations;
    std::vector<int> flatStates;
    flatPositions.reserve(objects * n);
    flatRotations.reserve(objects * n);
    flatStates.reserve(objects * n);
    for (const Buffers& b : buffers) {
      flatPositions.insert(flatPositions.end(), b.positions.begin(), b.positions.end());
      flatRotations.insert(flatRotations.end(), b.rotations.begin(), b.rotations.end());
      flatStates.insert(flatStates.end(), b.states.begin(), b.states.end());
    }
    std::vector<double> stamps(timeStamps);
    std::vector<int> output(objects);
    poses.resize(objects);

    const int to = toIndex, from = fromIndex;
    engine::JobSystem::ParallelFor(objects, 64, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        const glm::vec3* p = flatPositions.data() + i * n;
        const glm::quat* r = flatRotations.data() + i * n;
        const int* s = flatStates.data() + i * n;
        glm::vec3 fromPosition, toPosition;
        glm::quat fromRotation, toRotation;
        double fromTime, toTime;
        if (from == -1) {
          fromPosition = current[i].position;
          fromRotation = current[i].rotation;
          toPosition = p[0];
          toRotation = r[0];
          fromTime = currentTime;
          toTime = stamps[0];
        } else {
          fromPosition = p[from];
          fromRotation = r[from];
          toPosition = p[to];
          toRotation = r[to];
          fromTime = stamps[from];
          toTime = stamps[to];
        }
        float k =
            fromTime == toTime ? 1.0f : static_cast<float>(std::fabs((currentTime - fromTime) / (fromTime - toTime)));
        poses[i].position = engine::math::Lerp(fromPosition, toPosition, k);
        poses[i].rotation = engine::math::Slerp(fromRotation, toRotation, k);
        output[i] = s[to];
      }
    });
    finalStates = output;
  }
};

}  // namespace rewind_reference
