/*
 * Turns hand-authored poses, root keys and parameter curves into the engine's AnimationClip, and
 * makes left/right mirrored copies of poses and clips. Build splits each pose into one list of
 * values per bone axis and hands it to Curve, which picks the slopes (through MonotoneSlope, the
 * loop seam or a given velocity) and rounds the keys. Key times within a list must strictly
 * increase, because slopes divide by the gap between neighbours.
 */
#include "animgen_pose.h"

#include <cmath>

namespace animgen {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::Keyframe;

// Metres from the joint a bone hangs from, with the left side at negative x. Up the trunk, 0.95 +
// 0.10 + 0.20 + 0.22 + 0.08 puts the head joint 1.55 m above the root.
glm::vec3 Skeleton::RestOffset(HumanBone b) {
  switch (b) {
    case HumanBone::Hips: return {0, 0.95f, 0};
    case HumanBone::Spine: return {0, 0.10f, 0};
    case HumanBone::Chest: return {0, 0.20f, 0};
    case HumanBone::Neck: return {0, 0.22f, 0};
    case HumanBone::Head: return {0, 0.08f, 0};
    case HumanBone::LeftUpperArm: return {-0.2f, 0.18f, 0};
    case HumanBone::RightUpperArm: return {0.2f, 0.18f, 0};
    case HumanBone::LeftLowerArm:
    case HumanBone::RightLowerArm: return {0, -kUpperArm, 0};
    case HumanBone::LeftHand:
    case HumanBone::RightHand: return {0, -kForearm, 0};
    case HumanBone::LeftUpperLeg: return {-0.1f, -0.04f, 0};
    case HumanBone::RightUpperLeg: return {0.1f, -0.04f, 0};
    case HumanBone::LeftLowerLeg:
    case HumanBone::RightLowerLeg: return {0, -kThigh, 0};
    case HumanBone::LeftFoot:
    case HumanBone::RightFoot: return {0, -kShin, 0};
  }
  return {0, 0, 0};
}

P P::Mirrored() const {
  P m;
  for (int i = 0; i < engine::kHumanBoneCount; ++i) {
    int j = static_cast<int>(engine::MirrorBone(static_cast<HumanBone>(i)));
    // Reflecting across the x = 0 plane keeps the bend about x and reverses the turns about y and
    // z, so an arm at (-40, 0, -70) becomes the opposite arm at (-40, 0, 70).
    m.a[j] = {a[i].x, -a[i].y, -a[i].z};
  }
  m.hips = {-hips.x, hips.y, hips.z};
  return m;
}

// Blends each angle as a plain number, with no wrapping: halfway from 0 to 360 is 180, not
// upright. A t outside 0 to 1 extrapolates.
P Mix(const P& p, const P& q, float t) {
  P r;
  for (int i = 0; i < engine::kHumanBoneCount; ++i) r.a[i] = glm::mix(p.a[i], q.a[i], t);
  r.hips = glm::mix(p.hips, q.hips, t);
  return r;
}

ClipPlan ClipPlan::Mirrored(const std::string& newName) const {
  ClipPlan m = *this;
  m.name = newName;
  for (auto& [t, p] : m.poses) p = p.Mirrored();
  for (RootKey& k : m.root) {
    k.p.x = -k.p.x;
    k.yaw = -k.yaw;
    // The velocities flip with the positions; otherwise the curve would leave a mirrored key in
    // the old direction.
    if (k.v) k.v->x = -k.v->x;
    if (k.vOut) k.vOut->x = -k.vOut->x;
    if (k.yawRate) *k.yawRate = -*k.yawRate;
  }
  // LeftFoot says which foot is ahead, so its value is inverted. Contacts swap names instead,
  // since both feet can be down or up at once and 1 - v would be wrong.
  for (auto& [name, keys] : m.curves) {
    if (name == "LeftFoot")
      for (auto& [t, v] : keys) v = 1 - v;
    // A side's contact is the other side's, mirrored.
    else if (name == "LeftFootContact")
      name = "RightFootContact";
    else if (name == "RightFootContact")
      name = "LeftFootContact";
  }
  return m;
}

namespace {

float Round(float v, float scale) { return std::round(v * scale) / scale; }

// Slope at a key between segments of slopes d0 (length h0) and d1 (length h1): the weighted
// harmonic mean, zero at a turn or a hold, so no segment overshoots its keys (a held pose stays
// held, a move stops where its last key says).
float MonotoneSlope(float d0, float h0, float d1, float h1) {
  if (d0 * d1 <= 0) return 0;
  // Equal lengths with slopes 1 and 3 give 6 / (3 + 1) = 1.5, nearer the gentler side. The test
  // above also keeps a zero slope out of the divisions.
  return 3 * (h0 + h1) / ((2 * h1 + h0) / d0 + (h1 + 2 * h0) / d1);
}

// Keys through (times, values). A loop's seam takes the slopes across it (a value that grows
// each cycle, like root motion, by the mean of its first and last segments); otherwise the ends
// are flat unless a slope is given. `outGiven` overrides the leaving slope of a key.
AnimationCurve Curve(const std::vector<float>& t, const std::vector<float>& v, bool loop, float length,
                     const std::vector<std::optional<float>>& given = {},
                     const std::vector<std::optional<float>>& outGiven = {}) {
  size_t n = t.size();
  std::vector<Keyframe> keys(n);
  auto secant = [&](size_t a, size_t b) { return (v[b] - v[a]) / (t[b] - t[a]); };
  for (size_t i = 0; i < n; ++i) {
    float slope = 0;
    // A given slope wins over both the monotone and the seam rule. The lists may be shorter than
    // the keys, or empty.
    if (i < given.size() && given[i]) {
      slope = *given[i];
    } else if (i > 0 && i + 1 < n) {
      slope = MonotoneSlope(secant(i - 1, i), t[i] - t[i - 1], secant(i, i + 1), t[i + 1] - t[i]);
    } else if (loop && n >= 2) {
      bool periodic = std::fabs(v.front() - v.back()) < 1e-4f && t.back() >= length - 1e-4f && n >= 3;
      if (periodic) {
        // Neighbours across the seam: the key before the end and the key after the start.
        slope = MonotoneSlope(secant(n - 2, n - 1), t[n - 1] - t[n - 2], secant(0, 1), t[1] - t[0]);
      } else {
        // A walk's root z with keys 0 and 1.65 m at 0 and 1.1 s gets 1.5 m/s at both ends, so the
        // speed is steady across the loop.
        slope = 0.5f * (secant(0, 1) + secant(n - 2, n - 1));
      }
    }
    // Arriving and leaving slopes differ only where an override asks for it, as at a take-off:
    // still before, at full speed after.
    float out = i < outGiven.size() && outGiven[i] ? *outGiven[i] : slope;
    keys[i] = Keyframe{Round(t[i], 1e4f), Round(v[i], 1e4f), Round(slope, 1e3f), Round(out, 1e3f)};
  }
  return AnimationCurve(std::move(keys));
}

bool AllZero(const std::vector<float>& v) {
  for (float x : v)
    if (std::fabs(x) > 1e-4f) return false;
  return true;
}

}  // namespace

AnimationClip ClipPlan::Build() const {
  AnimationClip c;
  c.name = name;
  c.length = length;
  c.loop = loop;
  std::vector<std::pair<float, P>> ps = poses;
  // Closes the loop by repeating the first pose at the end. Eight walk keys stop at 0.9625 s of
  // 1.1 s; the ninth makes first and last values equal, which Curve needs to treat the seam as
  // periodic.
  if (loop && !ps.empty() && ps.back().first < length - 1e-4f) ps.push_back({length, ps.front().second});
  std::vector<float> times;
  for (auto& [t, p] : ps) times.push_back(t);
  if (!ps.empty()) {
    for (int b = 0; b < engine::kHumanBoneCount; ++b) {
      AnimationClip::BoneTrack track;
      track.bone = engine::HumanBoneName(static_cast<HumanBone>(b));
      track.index = b;
      bool any = false;
      for (int axis = 0; axis < 3; ++axis) {
        std::vector<float> v;
        for (auto& [t, p] : ps) v.push_back(p.a[b][axis]);
        // An axis that stays at zero gets no curve, and a bone with no curves gets no track.
        if (AllZero(v)) continue;
        any = true;
        AnimationCurve curve = Curve(times, v, loop, length);
        (axis == 0 ? track.x : axis == 1 ? track.y : track.z) = curve;
      }
      if (any) c.bones.push_back(std::move(track));
    }
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<float> v;
      for (auto& [t, p] : ps) v.push_back(p.hips[axis]);
      if (AllZero(v)) continue;
      (axis == 0 ? c.hips.x : axis == 1 ? c.hips.y : c.hips.z) = Curve(times, v, loop, length);
    }
  }
  // Root keys are not extended to the clip's length as poses are, so a looping clip has to supply
  // its own end key.
  if (!root.empty()) {
    std::vector<float> rt;
    for (const RootKey& k : root) rt.push_back(k.t);
    for (int axis = 0; axis < 4; ++axis) {
      std::vector<float> v;
      std::vector<std::optional<float>> given, outGiven;
      for (const RootKey& k : root) {
        v.push_back(axis < 3 ? k.p[axis] : k.yaw);
        if (axis < 3) {
          given.push_back(k.v ? std::optional<float>((*k.v)[axis]) : std::nullopt);
          outGiven.push_back(k.vOut ? std::optional<float>((*k.vOut)[axis]) : std::nullopt);
        } else {
          given.push_back(k.yawRate);
          outGiven.push_back(std::nullopt);
        }
      }
      // This also drops any velocities given for an axis whose positions are all zero.
      if (AllZero(v)) continue;
      AnimationCurve curve = Curve(rt, v, loop, length, given, outGiven);
      if (axis == 0) c.root.x = curve;
      if (axis == 1) c.root.y = curve;
      if (axis == 2) c.root.z = curve;
      if (axis == 3) c.root.yaw = curve;
    }
  }
  // All-zero curves are kept here, unlike bone axes: a contact held at 0 is how a clip states that
  // the foot is up.
  for (auto& [param, keys] : curves) {
    std::vector<float> t, v;
    for (auto& [kt, kv] : keys) t.push_back(kt), v.push_back(kv);
    c.curves.push_back({param, Curve(t, v, loop, length)});
  }
  c.events = events;
  return c;
}

}  // namespace animgen
