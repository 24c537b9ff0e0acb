// Writes the property curves of clips onto an object and its children: transform values
// ("localPosition.x", "localEulerAngles.y", "localScale.z", "active") and float fields of
// components by their file names ("color.a" picks one element of a vector field). Several clips
// may write one property in a frame; the value written is their weighted average.
//
// A property that cannot be bound (no such child, component or field) is reported once as an
// error naming the clip and the property, and skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;
class Component;

class PropertyWriter {
 public:
  explicit PropertyWriter(SceneObject& root) : root_(&root) {}

  // The target of a clip's property curve (bound on first use), or -1.
  int Bind(const AnimationClip& clip, const AnimationClip::PropertyCurve& curve);

  void Begin();
  void Accumulate(int target, float value, float weight = 1.0f);
  void Apply();

  // Forget every binding (the clips changed).
  void Clear();

 private:
  enum class Kind { Position, Euler, Scale, Active, Field };
  struct Target {
    Kind kind = Kind::Position;
    int axis = 0;  // transform axis, or the element of a vector field (-1 for a number)
    Ref<Transform> transform;
    Ref<Component> component;
    std::string field;
    glm::vec3 restEuler{0.0f};
    double sum = 0, weight = 0;
  };
  bool Resolve(const AnimationClip::PropertyCurve& curve, Target& t, std::string& error);

  SceneObject* root_;
  std::vector<Target> targets_;
  std::map<const AnimationClip::PropertyCurve*, int> bound_;
};

}  // namespace engine
