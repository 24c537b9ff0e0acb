// An animation graph (assets/animation/NAME.graph.json): the parameters, layers and states an
// Animator plays, and the clips they use. Graphs are read once and shared by every animator that
// names them.
//
//   {"clips": ["character"],                 // clip libraries (assets/animation/NAME.clips.json)
//                                            // and/or clip objects written inline
//    "parameters": [{"name": "Forward", "type": "float", "default": 0},
//                   {"name": "Mirror", "type": "bool"}, {"name": "Hit", "type": "trigger"}],
//    "layers": [{"name": "Base Layer", "weight": 1, "ikPass": true, "defaultState": "Grounded",
//                "mask": ["Spine", "Chest", ...],           // bones an upper layer poses
//                "states": [
//                  {"name": "Grounded", "motion": {"blend2d": ["Turn", "Forward"], "children": [
//                       {"motion": "Idle", "position": [0, 0]}, {"motion": "Run", "position": [0, 1]}]}},
//                  {"name": "Air.Jump", "motion": "Jump", "speed": 1, "mirrorParameter": "Mirror",
//                   "speedParameter": "Animation Multiplier", "loop": false, "tag": "Air",
//                   "transitions": [{"to": "Air.Falling", "exitTime": 0.95, "duration": 0.2}]},
//                  {"name": "Climb.Ladder", "motion": {"blend1d": "Forward", "children": [
//                       {"motion": "Ladder Down", "threshold": -1}, {"motion": "Ladder Up", "threshold": 1}]}}],
//                "anyState": [{"to": "Hurt", "duration": 0.1,
//                              "conditions": [{"parameter": "Hit", "mode": "if"}]}]}]}
//
// State names are full paths ("Air.Jump", "Climb Up.Brace Climb Up"); the part after the last dot
// is the short name. A motion is a clip name, a 1D blend over one parameter (children at
// thresholds, linear between neighbours) or a 2D blend over two (children at positions,
// gradient-band weights), and children may be blends themselves. A state without a motion plays
// nothing. Condition modes: if, ifNot (bools and triggers), greater, less (numbers), equals,
// notEqual (ints). A transition needs an exit time or a condition.
//
// Every error is one GraphError naming the file and the field.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/HumanBone.h"

namespace engine {

struct GraphError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AnimatorGraph {
 public:
  enum class ParameterType { Float, Int, Bool, Trigger };
  struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;  // ints and bools as numbers
  };

  struct Motion {
    enum class Kind { None, Clip, Blend1D, Blend2D };
    Kind kind = Kind::None;
    const AnimationClip* clip = nullptr;
    int parameterX = -1, parameterY = -1;
    std::vector<Motion> children;
    std::vector<glm::vec2> positions;  // thresholds in x for 1D blends

    // The children's weights for these parameter values (summing to 1).
    void ChildWeights(const std::vector<float>& parameters, std::vector<float>& weights) const;
    // Length in seconds at these parameter values: the weighted length of the children.
    float Length(const std::vector<float>& parameters) const;
    // The loop flag of the first clip found.
    bool Loops() const;
  };

  struct Condition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = -1;
    Mode mode = Mode::If;
    float threshold = 0;
  };
  struct Transition {
    int to = -1;
    float duration = 0.1f;  // seconds
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source
    float offset = 0;       // normalised start time of the destination
    std::vector<Condition> conditions;
  };

  struct State {
    std::string path, name, tag;
    int pathHash = 0, fullPathHash = 0, shortNameHash = 0, tagHash = 0;
    Motion motion;
    float speed = 1;
    int speedParameter = -1;
    bool loop = false;
    bool mirror = false;
    int mirrorParameter = -1;
    std::vector<Transition> transitions;
  };

  struct Layer {
    std::string name;
    float defaultWeight = 0;
    bool ikPass = false;
    BoneMask mask = kAllBones;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<Transition> anyState;
  };

  std::string file;
  std::vector<Parameter> parameters;
  std::vector<Layer> layers;

  // assets/animation/NAME.graph.json, read once; throws GraphError.
  static std::shared_ptr<const AnimatorGraph> Load(const std::string& name);
  static std::shared_ptr<const AnimatorGraph> Parse(const std::string& text, const std::string& fileName);
  // assets/animation/NAME.clips.json, read once; throws GraphError.
  static std::shared_ptr<const ClipLibrary> LoadClips(const std::string& name);
  static void ClearCache();

  int FindParameter(const std::string& name) const;
  // A state of the layer by full path, or by "Layer Name.full path"; -1 if none.
  int FindState(int layer, const std::string& name) const;
  const AnimationClip* FindClip(const std::string& name) const;
  const std::vector<const AnimationClip*>& clips() const { return clips_; }

 private:
  std::vector<std::shared_ptr<const ClipLibrary>> libraries_;
  std::vector<const AnimationClip*> clips_;
};

// The hash the animator uses for names (32-bit FNV-1a), as AnimatorStateInfo compares them.
int AnimatorHash(const std::string& text);

}  // namespace engine
