/*
 * Stores keys sorted by time and evaluates the cubic between the two keys around a given time.
 * Evaluate finds that pair by binary search, so the keys must stay in time order. AddKey keeps the
 * order and Describe demands it, while the constructor and SetKeys take the keys as given.
 * SmoothTangents derives a key's slopes from its neighbours, which is why it runs only once those
 * neighbours are in place.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Fields.h"

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Giving both keys the slope of the line makes the cubic collapse to that line. From (0, 0) to
  // (2, 4) the slope is 2, and at time 1 the terms are 0 + 0.5 + 2 - 0.5 = 2. Equal times give
  // slope 0 instead of a division by zero.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // This finds the first key strictly later than time. The two returns above rule out both ends,
  // so there is a key here and one before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  // A key whose tangent is infinite steps instead of interpolating.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1;
  float h10 = s3 - 2 * s2 + s;
  float h01 = -2 * s3 + 3 * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per second while s runs from 0 to 1, so they are scaled by dt.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

int AnimationCurve::AddKey(const Keyframe& key) {
  auto it =
      std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time) {
    *it = key;
  } else {
    it = keys_.insert(it, key);
  }
  return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  int i = AddKey(Keyframe{time, value, 0, 0});
  // A new key changes the slope through its neighbours as well, so up to three keys are smoothed.
  // This overwrites tangents set by hand on the neighbours.
  for (int j = std::max(0, i - 1); j <= std::min(length() - 1, i + 1); ++j) SmoothTangents(j);
  return i;
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) { keys_ = std::move(keys); }

void AnimationCurve::SmoothTangents(int index) {
  int n = length();
  if (index < 0 || index >= n) return;
  float slope = 0.0f;
  if (index > 0 && index < n - 1) {
    const Keyframe& p = keys_[index - 1];
    const Keyframe& q = keys_[index + 1];
    // The key's own value plays no part: between neighbours (0, 0) and (2, 4) it gets slope 2
    // wherever it lies.
    if (q.time > p.time) slope = (q.value - p.value) / (q.time - p.time);
  }
  keys_[index].inTangent = keys_[index].outTangent = slope;
}

void AnimationCurve::Describe(Fields& f) {
  std::vector<std::vector<float>> raw;
  if (f.writing()) {
    for (const Keyframe& k : keys_) raw.push_back({k.time, k.value, k.inTangent, k.outTangent});
  }
  f("keys", raw);
  if (!f.reading()) return;
  std::vector<Keyframe> keys;
  std::vector<bool> autoTangent;
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto& r = raw[i];
    f.Require(r.size() == 2 || r.size() == 4, "keys",
              "key " + std::to_string(i) + " must be [time, value] or [time, value, inTangent, outTangent]");
    Keyframe k{r[0], r[1], 0, 0};
    if (r.size() == 4) {
      k.inTangent = r[2];
      k.outTangent = r[3];
    }
    f.Require(keys.empty() || k.time > keys.back().time, "keys",
              "key " + std::to_string(i) + " is not later than the key before it");
    keys.push_back(k);
    autoTangent.push_back(r.size() == 2);
  }
  keys_ = std::move(keys);
  // Smoothing waits until the keys are all stored, since a key's slope needs the one after it.
  // Keys written with four numbers keep their tangents.
  for (size_t i = 0; i < keys_.size(); ++i)
    if (autoTangent[i]) SmoothTangents(static_cast<int>(i));
}

}  // namespace engine
