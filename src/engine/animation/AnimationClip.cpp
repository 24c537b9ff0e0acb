/*
 * Turns the authored tracks of a clip into what a player needs for one step: a bone pose, a root
 * displacement with its yaw change, and the events passed. The Describe methods fill the data and
 * check it, and the sampling methods lean on those checks, above all on a length above zero. Two
 * kinds of time run through the code. LocalTime folds an unbounded time into one cycle for
 * sampling, while RootDelta and EventsBetween take unbounded times and split them at cycle ends
 * themselves. The sampling methods are const and keep no playing state, so one clip can serve
 * several players.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace engine {

void AnimationClip::Vec3Track::Describe(Fields& f) {
  f("x", x);
  f("y", y);
  f("z", z);
}

void AnimationClip::RootTrack::Describe(Fields& f) {
  f("x", x);
  f("y", y);
  f("z", z);
  f("yaw", yaw);
}

void AnimationClip::BoneTrack::Describe(Fields& f) {
  f("bone", bone);
  f("x", x);
  f("y", y);
  f("z", z);
  if (f.reading()) {
    // The name is resolved to an index once, on reading, so SamplePose needs no string lookup. A
    // track built in code keeps index -1 until someone sets it, and SamplePose skips it.
    index = HumanBoneIndex(bone);
    f.Require(index >= 0, "bone", "no bone named \"" + bone + "\"");
  }
}

void AnimationClip::ParameterCurve::Describe(Fields& f) {
  f("parameter", parameter);
  f("curve", curve);
  f.Require(!parameter.empty(), "parameter", "a curve needs the name of the parameter it writes");
}

void AnimationClip::PropertyCurve::Describe(Fields& f) {
  f("path", path);
  f("component", component);
  f("property", property);
  f("curve", curve);
  f.Require(!property.empty(), "property", "a property curve needs a property");
}

void AnimationClip::Event::Describe(Fields& f) {
  f("time", time);
  f("function", function);
  f("arg", arg);
  f.Require(!function.empty(), "function", "an event needs the name of the method it calls");
}

void AnimationClip::Describe(Fields& f) {
  f("name", name);
  f("length", length);
  f("loop", loop);
  f("wrapMode", wrapMode);
  f("root", root);
  f("bones", bones);
  f("hips", hips);
  f("curves", curves);
  f("properties", properties);
  f("events", events);
  // LocalTime, RootDelta and EventsBetween divide by the length, so zero or infinity must not get
  // through. The event check below matters too: EventsBetween picks the cycles to search on the
  // assumption that each event lies within 0 to length.
  f.Require(length > 0 && std::isfinite(length), "length", "a clip's length must be above 0 seconds");
  for (const Event& e : events)
    f.Require(e.time >= 0 && e.time <= length, "events",
              "the event \"" + e.function + "\" at " + std::to_string(e.time) + " s lies outside the clip");
}

float AnimationClip::LocalTime(float t, bool looping) const {
  // With a length of 2, a time of 5 gives 1, -0.5 gives 1.5, 4 gives 2 and 0 gives 0.
  if (looping) {
    float r = std::fmod(t, length);
    if (r < 0) r += length;
    // The very end of a cycle is shown as its end, not as the start of the next.
    if (r == 0 && t > 0) r = length;
    return r;
  }
  return math::Clamp(t, 0.0f, length);
}

glm::vec3 AnimationClip::RootPosition(float t) const {
  return {root.x.Evaluate(t), root.y.Evaluate(t), root.z.Evaluate(t)};
}

float AnimationClip::RootYaw(float t) const { return root.yaw.Evaluate(t); }

Pose AnimationClip::SamplePose(float t, bool mirror) const {
  Pose p;
  for (const BoneTrack& b : bones) {
    if (b.index < 0) continue;
    p.rotation[b.index] = math::Euler(b.x.Evaluate(t), b.y.Evaluate(t), b.z.Evaluate(t));
  }
  p.hipsOffset = hips.Evaluate(t);
  return mirror ? p.Mirrored() : p;
}

namespace {

// Motion within one cycle, from local time a to b, in the root's frame at a.
void Segment(const AnimationClip& c, float a, float b, glm::vec3& dp, float& dyaw) {
  // Root keys are in the frame the clip starts in. Turning the difference back by the yaw at a
  // expresses it in the root's own frame: a root that has yawed 90 degrees and walks where it
  // faces yields a pure +z displacement.
  float ya = c.RootYaw(a);
  dp = math::AngleAxis(-ya, math::kUp) * (c.RootPosition(b) - c.RootPosition(a));
  dyaw = c.RootYaw(b) - ya;
}

}  // namespace

void AnimationClip::RootDelta(float t0, float t1, bool mirror, bool looping, glm::vec3& deltaPosition,
                              float& deltaYaw) const {
  deltaPosition = glm::vec3(0.0f);
  deltaYaw = 0.0f;
  if (root.empty() || t0 == t1) return;
  auto add = [&](float a, float b) {
    glm::vec3 dp;
    float dy;
    Segment(*this, a, b, dp, dy);
    // Each piece comes in the frame of its own start, so it is turned by the yaw gathered so far
    // before being added. The yaw must therefore grow after the position: if the first piece
    // turned 90 degrees, a second piece going forward counts as sideways in the frame at t0.
    deltaPosition += math::AngleAxis(deltaYaw, math::kUp) * dp;
    deltaYaw += dy;
  };
  if (!looping) {
    add(math::Clamp(t0, 0.0f, length), math::Clamp(t1, 0.0f, length));
  } else if (t1 > t0) {
    // Split at cycle ends: cycle k covers [k L, (k + 1) L].
    double k = std::floor(t0 / length);
    // With a length of 1, going from 0.75 to 2.25 adds the pieces 0.75 to 1, 0 to 1 and 0 to 0.25.
    // Sampling only the two ends would lose the jump from the last key back to the first.
    for (int guard = 0; guard < 10000; ++guard) {
      double start = k * length, end = start + length;
      float a = static_cast<float>(t0 - start);
      float b = static_cast<float>(std::min<double>(t1, end) - start);
      add(std::max(a, 0.0f), std::min(b, length));
      if (t1 <= end) break;
      t0 = static_cast<float>(end);
      k += 1;
    }
  } else {
    // Backwards, a time exactly on a boundary belongs to the cycle that ends there. With a length
    // of 1, t0 = 2 gives k = 1 and starts at local time 1, where floor would give cycle 2 and an
    // empty first piece.
    double k = std::ceil(t0 / length) - 1;
    for (int guard = 0; guard < 10000; ++guard) {
      double start = k * length;
      float a = static_cast<float>(t0 - start);
      float b = static_cast<float>(std::max<double>(t1, start) - start);
      add(std::min(a, length), std::max(b, 0.0f));
      if (t1 >= start) break;
      t0 = static_cast<float>(start);
      k -= 1;
    }
  }
  if (mirror) {
    deltaPosition.x = -deltaPosition.x;
    deltaYaw = -deltaYaw;
  }
}

void AnimationClip::EventsBetween(float t0, float t1, bool includeStart, bool looping,
                                  std::vector<const Event*>& out) const {
  if (events.empty()) return;
  if (!looping) {
    t0 = math::Clamp(t0, 0.0f, length);
    t1 = math::Clamp(t1, 0.0f, length);
  }
  // A clip that does not loop has both times clamped to its end once it is over, so this return
  // keeps an event at the very end from firing again on later steps.
  if (t0 == t1 && !includeStart) return;
  bool forward = t1 >= t0;
  double lo = std::min(t0, t1), hi = std::max(t0, t1);
  auto inRange = [&](double T) {
    if (forward) return (includeStart ? T >= lo : T > lo) && T <= hi;
    // Backwards the start is the high end, so the open side of the range swaps: going from 2 to 1
    // passes an event at 1 but not one at 2, unless the start is included.
    return T >= lo && (includeStart ? T <= hi : T < hi);
  };
  std::vector<std::pair<double, const Event*>> passed;
  if (!looping) {
    for (const Event& e : events)
      if (inRange(e.time)) passed.push_back({e.time, &e});
  } else {
    // The search begins one cycle early because an event at the end of a cycle falls on the start
    // of the next. With a length of 1 and lo = 2, an event at 1 in cycle 1 lies exactly on lo.
    long k0 = static_cast<long>(std::floor(lo / length)) - 1;
    long k1 = static_cast<long>(std::floor(hi / length));
    for (long k = k0; k <= k1 && k - k0 < 10000; ++k)
      for (const Event& e : events) {
        double T = k * static_cast<double>(length) + e.time;
        // An event at the very end of a cycle is the same moment as one at the start of the next.
        if (e.time == length && std::any_of(events.begin(), events.end(), [](const Event& o) { return o.time == 0; }))
          continue;
        if (inRange(T)) passed.push_back({T, &e});
      }
  }
  std::stable_sort(passed.begin(), passed.end(),
                   [forward](const auto& a, const auto& b) { return forward ? a.first < b.first : a.first > b.first; });
  // The results are appended, so a caller can gather from several clips into one list. The
  // pointers lead into this clip's events and last only as long as that vector is left alone.
  for (auto& p : passed) out.push_back(p.second);
}

}  // namespace engine
