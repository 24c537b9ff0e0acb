// Authoring model of the clip generator: key poses (Euler degrees per bone, relative to rest,
// and a hips offset), root keys, and the clip they make. Tangents run smoothly through the
// keys, shaped so no segment overshoots its keys; a clip that does not loop eases in and out of
// its first and last key, a loop runs through its seam.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/HumanBone.h"

namespace animgen {

using engine::HumanBone;

// Skeleton: rest positions of the bones (local to the parent; the hips local to the character's
// root at its feet). Every rest rotation is identity; limbs hang along -y.
struct Skeleton {
  static glm::vec3 RestOffset(HumanBone b);
  static constexpr float kThigh = 0.42f, kShin = 0.42f, kUpperArm = 0.28f, kForearm = 0.26f;
};

struct P {
  std::array<glm::vec3, engine::kHumanBoneCount> a{};
  glm::vec3 hips{0.0f};

  P& set(HumanBone b, float x, float y = 0, float z = 0) {
    a[static_cast<int>(b)] = {x, y, z};
    return *this;
  }
  P& add(HumanBone b, float x, float y = 0, float z = 0) {
    a[static_cast<int>(b)] += glm::vec3(x, y, z);
    return *this;
  }
  P& offset(float x, float y, float z) {
    hips = {x, y, z};
    return *this;
  }
  glm::vec3& operator[](HumanBone b) { return a[static_cast<int>(b)]; }
  P Mirrored() const;
};

// Linear mix of two poses (Euler per axis; fine for the moderate angles of one move).
P Mix(const P& p, const P& q, float t);

struct RootKey {
  float t;
  glm::vec3 p{0.0f};
  float yaw = 0;
  std::optional<glm::vec3> v;  // velocity, when it must be exact (launches)
  std::optional<float> yawRate;
  std::optional<glm::vec3> vOut;  // velocity leaving the key, when it differs (a landing)
};

struct ClipPlan {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<std::pair<float, P>> poses;
  std::vector<RootKey> root;
  std::vector<std::pair<std::string, std::vector<std::pair<float, float>>>> curves;
  std::vector<engine::AnimationClip::Event> events;

  ClipPlan& pose(float t, const P& p) {
    poses.push_back({t, p});
    return *this;
  }
  ClipPlan& at(float t, glm::vec3 p, float yaw = 0) {
    root.push_back({t, p, yaw, {}, {}, {}});
    return *this;
  }
  // The clip seen in a mirror: left and right swap, sideways motion and turns reverse.
  ClipPlan Mirrored(const std::string& newName) const;
  engine::AnimationClip Build() const;
};

inline ClipPlan Clip(const std::string& name, float length, bool loop = false) {
  ClipPlan c;
  c.name = name;
  c.length = length;
  c.loop = loop;
  return c;
}

}  // namespace animgen
