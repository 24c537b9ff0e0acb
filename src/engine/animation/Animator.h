// The animator: plays an animation graph (AnimatorGraph) on its object. Per update it advances
// the state of every layer, cross-fades in fixed time, writes curve parameters, calls animation
// events, turns the clips' root motion into deltaPosition / deltaRotation, poses the humanoid
// bones found under the object by name (HumanBone.h), and runs the IK pass.
//
// One update, in order:
//   1. graph transitions whose conditions hold start (triggers they use are consumed);
//   2. states advance by dt x animator speed x state speed x speed parameter, over the state's
//      length (a blend's length is the weighted length of its children, which stay in step);
//   3. curve parameters ("LeftFoot") and property curves are written, weighted by state weight;
//   4. events passed in this step are called on the components of this object (for states
//      whose weight is above 1 %; in a blend, the events of its heaviest child);
//   5. root motion of the base layer: with a RootMotionHandler on the object, OnAnimatorMove
//      on its enabled components; else, with applyRootMotion, the animator moves the object
//      (the transform, or the velocity of a dynamic rigid body, keeping its fall under gravity);
//   6. the pose: the base layer, then each higher layer over its bone mask by its weight;
//   7. IK: goals reset to the animated hands and feet, OnAnimatorIK(layer) for every layer with
//      an IK pass, then the look-at turn, the hips offset and two-bone IK toward weighted goals.
//
// The update runs in the scene's animation system: in the physics step (after every
// OnPhysicsStep, before the simulation) with updateMode AnimatePhysics, else in the frame after
// the timed sequences (Normal: scaled time; UnscaledTime: unscaled). A disabled animator holds
// its pose and state. The base layer always counts fully; its stored weight is only reported.
//
// In AnimatePhysics mode the figure is drawn between the poses of the last two steps, as an
// interpolated rigid body is drawn between its last two physics poses: each frame the bones take
// the pose between them at the frame's time (the hips between where they were in the world, so
// the figure goes with the body as an interpolated body is drawn, a step behind, however it
// moved), and the last step's pose is put back before the next step, so what game code
// reads in a step is the pose of the step. Frames and steps that do not line up then move the
// figure smoothly instead of in jerks. A figure never turns faster than a body can: when its
// object is turned about the vertical by more than 600 degrees a second in one go (game code
// facing it somewhere at once), the figure keeps facing where it did and comes round within a
// third of a second or so.
//
// In scene files: {"type": "Animator", "graph": "character", "applyRootMotion": true,
//                  "updateMode": "AnimatePhysics", "speed": 1}
#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimatorGraph.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/AvatarIKGoal.h"
#include "engine/animation/HumanBone.h"
#include "engine/core/Component.h"

namespace engine {

class PropertyWriter;
class Transform;

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, AnimatePhysics, UnscaledTime };

  Animator();
  ~Animator() override;

  // Tuned fields.
  bool applyRootMotion = false;
  UpdateMode updateMode = UpdateMode::Normal;
  float speed = 1.0f;

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  // The graph: by name (assets/animation/NAME.graph.json; throws GraphError) or directly.
  void LoadGraph(const std::string& name);
  void SetGraph(std::shared_ptr<const AnimatorGraph> graph);
  const AnimatorGraph* graph() const { return graph_.get(); }
  const std::string& graphName() const { return graphName_; }

  // Playing states; layer -1 is the first layer that has the state. An unknown state is a
  // warning and changes nothing.
  void Play(const std::string& state, int layer = -1, float normalizedTime = 0);
  void CrossFadeInFixedTime(const std::string& state, float duration, int layer = -1, float fixedTimeOffset = 0);
  // The same with the duration a fraction of the current state's length.
  void CrossFade(const std::string& state, float normalizedDuration, int layer = -1, float normalizedOffset = 0);
  // Puts `layer` back into a moment it played (a rewind does): `from` at `fromTime` fading out
  // into `to` at `toTime`, `elapsed` seconds into a fade of `duration` seconds. Nothing plays
  // anew: the events at those times have been called. An unknown `from` (or no fade) leaves `to`
  // playing alone; an unknown `to` is a warning and changes nothing.
  void Resume(int layer, const std::string& from, float fromTime, const std::string& to, float toTime, float elapsed,
              float duration);

  // Parameters. A missing name or a wrong type is a warning (once per name) and reads as 0.
  void SetFloat(const std::string& name, float value);
  // Critically damped: moves part of the way toward `value`, as if followed for dampTime seconds.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name) const;
  // The rate a damped float is moving at (per second), as the damped SetFloat keeps it; and a float
  // set back to a value and rate it had.
  float GetFloatRate(const std::string& name) const;
  void SetFloatAndRate(const std::string& name, float value, float rate);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool HasParameter(const std::string& name) const;

  // States.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  float GetTransitionProgress(int layer) const;  // 0 to 1, 0 when not in transition
  float GetTransitionDuration(int layer) const;  // seconds, 0 when not in transition

  // Layers.
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(const std::string& name) const;
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;

  // Root motion of the last update, in world space.
  const glm::vec3& deltaPosition() const { return deltaPosition_; }
  const glm::quat& deltaRotation() const { return deltaRotation_; }
  glm::vec3 velocity() const;
  bool hasRootMotionHandler() const;

  // The clips the last update played on `layer`: each with its share of the layer (states still
  // fading out included), its own time in seconds and whether it played mirrored.
  struct ClipInfo {
    const AnimationClip* clip = nullptr;
    float weight = 0;
    float time = 0;
    bool mirror = false;
  };
  void GetCurrentClips(int layer, std::vector<ClipInfo>& out) const;

  // IK, set during OnAnimatorIK. Goals start each pass at the animated hand and foot with
  // weight 0; the look-at weight starts at 0, the hips offset at none.
  void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
  void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  glm::vec3 GetIKPosition(AvatarIKGoal goal) const;
  glm::quat GetIKRotation(AvatarIKGoal goal) const;
  float GetIKPositionWeight(AvatarIKGoal goal) const;
  float GetIKRotationWeight(AvatarIKGoal goal) const;
  // Moves the hips, and the whole body with them, by `offset` (world space) before the limbs reach
  // for their goals: lowered with the feet held where they were, the legs bend.
  void SetIKHipsOffset(const glm::vec3& offset) { hipsOffset_ = offset; }
  const glm::vec3& GetIKHipsOffset() const { return hipsOffset_; }
  void SetLookAtPosition(const glm::vec3& position);
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);

  // The bone objects found under this object (null when a bone is missing).
  Transform* GetBoneTransform(HumanBone bone) const;
  // Finds the bones again and takes their current local pose as rest.
  void Rebind();

  // Runs dt seconds of animation now. The animation system calls this; tests may.
  void Update(float dt);
  // The drawn pose of a physics-mode animator (above): PoseForFrame before the frame is drawn,
  // RestoreStepPose before the next step. The animation system calls them.
  void PoseForFrame();
  void RestoreStepPose();

  static int StringToHash(const std::string& name) { return AnimatorHash(name); }

 private:
  struct Entry {
    int state = 0;
    float time = 0;  // normalised, unbounded
    float prevTime = 0;
    bool fresh = true;  // not evaluated yet: events at its start time are still due
    float weight0 = 1;  // weight when the running fade began
  };
  struct LayerRun {
    std::vector<Entry> entries;
    int current = 0;
    int next = -1;  // the entry faded in, -1 when not in transition
    float duration = 0, elapsed = 0;
    float weight = 0;
  };
  struct Leaf;
  struct Goal {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    float positionWeight = 0, rotationWeight = 0;
  };

  void Reset();
  int ResolveLayer(const std::string& state, int layer, int& stateIndex) const;
  void StartFade(int layer, int state, float duration, float normalizedOffset);
  // An entry's share of its layer; eased, as the pose takes it.
  float EntryWeight(const LayerRun& l, size_t i, bool eased = false) const;
  float StateSpeed(int layer, const Entry& e) const;
  AnimatorStateInfo Info(int layer, const Entry& e) const;
  bool Mirrored(const AnimatorGraph::State& s) const;
  void RunGraphTransitions();
  bool ConditionsHold(const AnimatorGraph::Transition& t) const;
  void CollectLeaves(const AnimatorGraph::Motion& m, const AnimatorGraph::State& s, const Entry& e, float weight,
                     float poseWeight, bool mirror, bool events, int layer, std::vector<Leaf>& out) const;
  void FireEvents(const std::vector<Leaf>& leaves);
  void DeliverRootMotion(float dt);
  void WritePose(const std::vector<Leaf>& leaves);
  void RunIK();
  int Parameter(const std::string& name, AnimatorGraph::ParameterType type, const char* what) const;

  std::string graphName_;
  std::shared_ptr<const AnimatorGraph> graph_;
  std::vector<float> params_;
  std::vector<float> damping_;
  std::vector<LayerRun> layers_;
  glm::vec3 deltaPosition_{0.0f};
  glm::quat deltaRotation_{1, 0, 0, 0};
  float lastDt_ = 0;
  bool registered_ = false;

  std::array<Ref<Transform>, kHumanBoneCount> bones_;
  std::array<glm::quat, kHumanBoneCount> restRotation_;
  glm::vec3 restHips_{0.0f};
  bool bonesBound_ = false;

  struct StepPose {
    std::array<glm::quat, kHumanBoneCount> rotation;  // local
    glm::vec3 hips{0.0f};                             // local
    glm::vec3 hipsWorld{0.0f};
    glm::quat hipsWorldRotation{1, 0, 0, 0};
    bool valid = false;
  };
  void CaptureStepPose();
  StepPose stepPose_, previousStepPose_;
  bool framePosed_ = false;  // the bones hold a frame's drawn pose, not the step's
  // The figure's turn left to come round (degrees about the vertical) and its rate.
  void EaseTurns(float dt);
  float turnLeft_ = 0, turnRate_ = 0;
  glm::quat lastRootRotation_{1, 0, 0, 0};
  bool rootSeen_ = false;

  std::array<Goal, kAvatarIKGoalCount> goals_;
  glm::vec3 hipsOffset_{0.0f};
  std::vector<ClipInfo> clips_;  // of the last update, every layer's in layer order
  std::vector<int> clipLayers_;
  glm::vec3 lookAt_{0.0f};
  float lookWeight_ = 0, lookBody_ = 0, lookHead_ = 1, lookEyes_ = 0, lookClamp_ = 0.5f;

  std::unique_ptr<PropertyWriter> properties_;
  mutable std::set<std::string> warned_;
  std::vector<Ref<Component>> hookTargets_;  // kept between steps for root motion and IK delivery
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::Animator::UpdateMode, {0, "Normal"}, {1, "AnimatePhysics"}, {2, "UnscaledTime"});
