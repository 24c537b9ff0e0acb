// A key-framed float curve: keys of time, value and in/out tangents, evaluated as cubic Hermite
// segments and held constant before the first key and after the last.
//
// In files a curve is {"keys": [[time, value], [time, value, inTangent, outTangent], ...]}: a key
// of two numbers gets smooth tangents (the slope through its neighbours, flat at the ends), so a
// designer can write just the points. Keys must be in increasing time order.
#pragma once

#include <vector>

namespace engine {

class Fields;

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope (value per second) arriving at the key
  float outTangent = 0;  // slope leaving it
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1), and a flat curve at v.
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  // 0 with no key; the first or last value outside the keys' range.
  float Evaluate(float time) const;

  // Key access, as callers that sample "key index ranges" need it.
  int length() const { return static_cast<int>(keys_.size()); }
  bool empty() const { return keys_.empty(); }
  const Keyframe& operator[](int index) const { return keys_.at(index); }
  const std::vector<Keyframe>& keys() const { return keys_; }
  float firstTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // Inserts a key in time order (replacing one at the same time); returns its index.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value);  // smooth tangents for this key and its neighbours
  void SetKeys(std::vector<Keyframe> keys);
  // Gives key `index` the slope through its neighbours (flat at the ends).
  void SmoothTangents(int index);

  void Describe(Fields& f);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
