// A clip: what an animation is, as data. It has a length and a loop flag, and any of:
//   - root motion: the root's position (x, y, z, metres) and yaw (degrees) over time, in the frame
//     the character has when the clip starts (+z forward); the animator turns their change over a
//     step into deltaPosition / deltaRotation;
//   - a pose track: per bone, Euler rotations (degrees, relative to the bone's rest rotation) over
//     time, and an offset of the hips;
//   - parameter curves the animator writes into float parameters of the same name ("LeftFoot");
//   - property curves, which set a transform value of the object or of a child path
//     ("localPosition.y", "localEulerAngles.z", "localScale.x", "active") or a float field of a
//     component by its file name ({"component": "Image", "property": "color.a"});
//   - events: at a time, a named method of the components on the animated object is called with
//     an optional argument (Component::InvokeMethod).
//
// In files (clip libraries assets/animation/NAME.clips.json, or inline in an Animation component):
//   {"name": "Walk", "length": 1.1, "loop": true,
//    "root": {"z": {"keys": [[0, 0, 1.5, 1.5], [1.1, 1.65, 1.5, 1.5]]}},
//    "bones": [{"bone": "LeftUpperLeg", "x": {"keys": [[0, -25], [0.55, 25], [1.1, -25]]}}],
//    "hips": {"y": {"keys": [[0, 0], [0.275, 0.03], [0.55, 0]]}},
//    "curves": [{"parameter": "LeftFoot", "curve": {"keys": [[0, 1], [0.55, 0], [1.1, 1]]}}],
//    "properties": [{"path": "Lid", "property": "localEulerAngles.x", "curve": {...}}],
//    "events": [{"time": 0.3, "function": "ExecuteAnimationEvent", "arg": "FOOTSTEP"}]}
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Pose.h"
#include "engine/core/Fields.h"
#include "engine/core/MethodArg.h"

namespace engine {

class AnimationClip {
 public:
  // How the clip player (Animation) wraps a clip; Default follows the loop flag.
  enum class Wrap { Default, Once, Loop, PingPong, ClampForever };

  struct Vec3Track {
    AnimationCurve x, y, z;
    void Describe(Fields& f);
    glm::vec3 Evaluate(float t) const { return {x.Evaluate(t), y.Evaluate(t), z.Evaluate(t)}; }
    bool empty() const { return x.empty() && y.empty() && z.empty(); }
  };
  struct RootTrack {
    AnimationCurve x, y, z, yaw;
    void Describe(Fields& f);
    bool empty() const { return x.empty() && y.empty() && z.empty() && yaw.empty(); }
  };
  struct BoneTrack {
    std::string bone;
    AnimationCurve x, y, z;
    int index = -1;  // HumanBone, resolved when read
    void Describe(Fields& f);
  };
  struct ParameterCurve {
    std::string parameter;
    AnimationCurve curve;
    void Describe(Fields& f);
  };
  struct PropertyCurve {
    std::string path;       // child path from the animated object, "" for itself
    std::string component;  // a component type name, or "" for the transform
    std::string property;
    AnimationCurve curve;
    void Describe(Fields& f);
  };
  struct Event {
    float time = 0;
    std::string function;
    MethodArg arg;
    void Describe(Fields& f);
  };

  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  Wrap wrapMode = Wrap::Default;
  RootTrack root;
  std::vector<BoneTrack> bones;
  Vec3Track hips;
  std::vector<ParameterCurve> curves;
  std::vector<PropertyCurve> properties;
  std::vector<Event> events;

  void Describe(Fields& f);

  bool hasRootMotion() const { return !root.empty(); }
  bool hasPose() const { return !bones.empty() || !hips.empty(); }

  // The clip's own time for an unbounded one: wrapped into [0, length] when it loops, else
  // clamped. `loop` is the clip's flag unless the player overrides it (a looping state).
  float LocalTime(float t, bool looping) const;
  float LocalTime(float t) const { return LocalTime(t, loop); }

  // The pose at local time t.
  Pose SamplePose(float t, bool mirror) const;

  // Root position and yaw at local time t.
  glm::vec3 RootPosition(float t) const;
  float RootYaw(float t) const;

  // The root's motion from time t0 to t1 (unbounded times; a looping clip carries on cycle after
  // cycle, a clip that does not loop stops at its ends), as a displacement in the root's frame at
  // t0 and a yaw change. Playing backwards (t1 < t0) gives the motion backwards.
  void RootDelta(float t0, float t1, bool mirror, bool looping, glm::vec3& deltaPosition, float& deltaYaw) const;

  // The events passed going from t0 to t1 (unbounded times, as above), in the order they are
  // passed: those in (t0, t1], or [t0, t1] when `includeStart` (the first step of a play).
  void EventsBetween(float t0, float t1, bool includeStart, bool looping, std::vector<const Event*>& out) const;
};

// A file of clips: {"clips": [{...}, {...}]}.
struct ClipLibrary {
  std::vector<AnimationClip> clips;
  void Describe(Fields& f) { f("clips", clips); }
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::AnimationClip::Wrap, {0, "Default"}, {1, "Once"}, {2, "Loop"}, {3, "PingPong"},
                  {4, "ClampForever"});
