/*
 * Plays an animation graph on an object: parameters choose transitions, transitions start fades,
 * and the clips in play drive bones, parameters, properties, events and root motion. Each layer
 * holds a list of entries, one per playing state, with time counted in cycles of the state. Update
 * advances them, flattens their blend trees into weighted leaves, and feeds those same leaves to
 * each later stage, so the order of its stages matters. In physics mode the finished pose is also
 * captured per step, PoseForFrame draws between the last two captures, and RestoreStepPose undoes
 * that before the next step.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/LimbIK.h"
#include "engine/animation/Pose.h"
#include "engine/animation/PropertyWriter.h"
#include "engine/animation/RootMotionHandler.h"
#include "engine/animation/StatePose.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Animator);

using PType = AnimatorGraph::ParameterType;

// One clip playing this update, with its times and its share of its layer.
struct Animator::Leaf {
  const AnimationClip* clip;
  int layer;
  // Seconds on the clip, made from the entry's cycle count: a looping clip of 2 s whose entry goes
  // from 1.25 to 1.5 cycles gets 2.5 and 3.
  float t0, t1;      // clip times (unbounded when looping)
  float weight;      // within the layer
  float poseWeight;  // the same with the fade eased in and out, for the pose alone
  // A fresh leaf is in its first update, so events at its exact start time count too. The events
  // flag is off for clips that are not the heaviest of their blend.
  bool loop, mirror, fresh, events;
};

namespace {
// Below this a state's weight counts as nothing for its events.
constexpr float kEventWeight = 0.01f;
// The limit includes the state being faded to, so at most seven outgoing entries are kept beside
// it.
constexpr size_t kMaxFadingEntries = 8;
}  // namespace

Animator::Animator() { restRotation_.fill(math::kIdentity); }
Animator::~Animator() = default;

void Animator::Describe(Fields& f) {
  std::string before = graphName_;
  f("graph", graphName_);
  f("applyRootMotion", applyRootMotion);
  f("updateMode", updateMode);
  f("speed", speed);
  f.Require(std::isfinite(speed), "speed", "expected a finite number");
  // Loading a graph resets parameters and layers, so reading other fields again must not do it. It
  // happens when the name changed, or when a name is set but no graph is there yet.
  if (f.reading() && (graphName_ != before || (!graph_ && !graphName_.empty()))) {
    if (graphName_.empty()) {
      SetGraph(nullptr);
    } else {
      try {
        SetGraph(AnimatorGraph::Load(graphName_));
      } catch (const GraphError& e) {
        // A graph that cannot be loaded is reported as an error of this field, so the message
        // points at the place in the data that named it.
        f.Require(false, "graph", e.what());
      }
    }
  }
  f.Method("Play", [this](const MethodArg& a) { Play(a.String()); });
  f.Method("SetTrigger", [this](const MethodArg& a) { SetTrigger(a.String()); });
  f.Method("ResetTrigger", [this](const MethodArg& a) { ResetTrigger(a.String()); });
}

void Animator::OnCreate() { Rebind(); }

void Animator::OnEnable() {
  // Wherever the object was turned meanwhile, the figure turned with it.
  rootSeen_ = false;
  turnLeft_ = turnRate_ = 0;
  scene().System<AnimationSystem>().Add(*this);
  registered_ = true;
}

void Animator::OnDisable() {
  // The bones may still hold a pose blended for drawing. Putting the step's pose back leaves the
  // figure in a pose that an update really produced.
  RestoreStepPose();
  if (registered_) scene().System<AnimationSystem>().Remove(*this);
  registered_ = false;
}

void Animator::LoadGraph(const std::string& name) {
  // Load comes first because it can throw. A failed load then leaves the old graph and its name in
  // place.
  SetGraph(AnimatorGraph::Load(name));
  graphName_ = name;
}

void Animator::SetGraph(std::shared_ptr<const AnimatorGraph> graph) {
  // The name is cleared with a null graph but otherwise left to the caller, which is why LoadGraph
  // sets it afterwards.
  graph_ = std::move(graph);
  if (!graph_) graphName_.clear();
  Reset();
}

void Animator::Reset() {
  // These lists are indexed by the graph's parameters and layers, so none of them may outlive a
  // change of graph. Clearing the warnings lets the new graph report its own problems.
  params_.clear();
  damping_.clear();
  layers_.clear();
  warned_.clear();
  clips_.clear();
  clipLayers_.clear();
  if (properties_) properties_->Clear();
  if (!graph_) return;
  for (const auto& p : graph_->parameters) params_.push_back(p.defaultValue);
  damping_.assign(params_.size(), 0.0f);
  for (const auto& l : graph_->layers) {
    LayerRun run;
    run.weight = l.defaultWeight;
    // Each layer begins with one entry at full weight on its default state. Later code indexes the
    // entries without a check, so a layer must never be left without one.
    run.entries.push_back(Entry{l.defaultState, 0, 0, true, 1});
    layers_.push_back(std::move(run));
  }
}

void Animator::Rebind() {
  // The local rotations found below become the rest pose that clip rotations are applied to, so a
  // pose blended for drawing must be taken off first. Called in the middle of an animation, this
  // makes the pose of that moment the new rest pose.
  RestoreStepPose();
  stepPose_.valid = previousStepPose_.valid = false;
  bonesBound_ = false;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    Transform* t = transform().Find(HumanBoneName(static_cast<HumanBone>(i)));
    bones_[i] = t;
    restRotation_[i] = t ? t->localRotation() : math::kIdentity;
    if (t) bonesBound_ = true;
  }
  if (Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].get()) restHips_ = hips->localPosition();
}

Transform* Animator::GetBoneTransform(HumanBone bone) const { return bones_[static_cast<int>(bone)].get(); }

// ---- parameters ----

int Animator::Parameter(const std::string& name, PType type, const char* what) const {
  if (!graph_) return -1;
  int p = graph_->FindParameter(name);
  // A trigger is accepted where a bool is asked for, so SetBool and GetBool work on triggers.
  // SetTrigger on a plain bool is refused.
  bool typeOk = p >= 0 && (graph_->parameters[p].type == type ||
                           (type == PType::Bool && graph_->parameters[p].type == PType::Trigger));
  if (typeOk) return p;
  // Lookups like this may happen on each step, so a name is reported once and then stays silent
  // until Reset.
  if (warned_.insert(name).second) {
    std::string where = "animator on \"" + object().name() + "\" (" + graph_->file + ")";
    if (p < 0)
      Log::Warning(where + ": no parameter \"" + name + "\"");
    else
      Log::Warning(where + ": parameter \"" + name + "\" is not a " + what);
  }
  return -1;
}

void Animator::SetFloat(const std::string& name, float value) {
  int p = Parameter(name, PType::Float, "float");
  if (p < 0) return;
  params_[p] = value;
  // Dropping the stored rate makes a later damped call start from rest instead of carrying on with
  // the speed of an earlier approach.
  damping_[p] = 0;
}

void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  int p = Parameter(name, PType::Float, "float");
  if (p < 0) return;
  if (dampTime <= 0) {
    params_[p] = value;
    damping_[p] = 0;
    return;
  }
  // The rate in damping_ is carried from call to call, so the value glides to its target only if
  // this is called again on each step with that step's time.
  params_[p] = math::SmoothDamp(params_[p], value, damping_[p], dampTime, deltaTime);
}

float Animator::GetFloat(const std::string& name) const {
  int p = Parameter(name, PType::Float, "float");
  return p < 0 ? 0.0f : params_[p];
}

float Animator::GetFloatRate(const std::string& name) const {
  int p = Parameter(name, PType::Float, "float");
  return p < 0 ? 0.0f : damping_[p];
}

// Together with GetFloat and GetFloatRate this saves and restores a damped approach halfway. With
// the value alone, the next damped call would start again from a standstill.
void Animator::SetFloatAndRate(const std::string& name, float value, float rate) {
  int p = Parameter(name, PType::Float, "float");
  if (p < 0) return;
  params_[p] = value;
  damping_[p] = rate;
}

void Animator::SetBool(const std::string& name, bool value) {
  int p = Parameter(name, PType::Bool, "bool");
  if (p >= 0) params_[p] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(const std::string& name) const {
  int p = Parameter(name, PType::Bool, "bool");
  return p >= 0 && params_[p] != 0;
}

void Animator::SetInteger(const std::string& name, int value) {
  int p = Parameter(name, PType::Int, "int");
  // Parameters share one float array whatever their type. Whole numbers are exact in it up to
  // 16777216.
  if (p >= 0) params_[p] = static_cast<float>(value);
}

int Animator::GetInteger(const std::string& name) const {
  int p = Parameter(name, PType::Int, "int");
  return p < 0 ? 0 : static_cast<int>(std::lround(params_[p]));
}

void Animator::SetTrigger(const std::string& name) {
  int p = Parameter(name, PType::Trigger, "trigger");
  // The trigger stays set until a graph transition that has it as a condition fires, or until
  // ResetTrigger. One set while its layer is still fading therefore waits for the fade to end.
  if (p >= 0) params_[p] = 1;
}

void Animator::ResetTrigger(const std::string& name) {
  int p = Parameter(name, PType::Trigger, "trigger");
  if (p >= 0) params_[p] = 0;
}

bool Animator::HasParameter(const std::string& name) const { return graph_ && graph_->FindParameter(name) >= 0; }

// ---- layers ----

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::GetLayerName(int layer) const {
  return layer >= 0 && layer < layerCount() ? graph_->layers[layer].name : std::string();
}

int Animator::GetLayerIndex(const std::string& name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (graph_->layers[i].name == name) return i;
  return -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // The weight of layer 0 is stored and reported, but the blending treats the base layer as 1.
  if (layer >= 0 && layer < layerCount()) layers_[layer].weight = math::Clamp01(weight);
}

float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

// ---- playing ----

int Animator::ResolveLayer(const std::string& state, int layer, int& stateIndex) const {
  stateIndex = -1;
  if (!graph_) return -1;
  // A negative layer searches the layers in order and takes the first that has the state. On
  // failure both the result and stateIndex are negative, and callers test the result before using
  // the index.
  if (layer >= 0) {
    if (layer >= layerCount()) return -1;
    stateIndex = graph_->FindState(layer, state);
    return stateIndex >= 0 ? layer : -1;
  }
  for (int l = 0; l < layerCount(); ++l) {
    stateIndex = graph_->FindState(l, state);
    if (stateIndex >= 0) return l;
  }
  return -1;
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  int s;
  int l = ResolveLayer(state, layer, s);
  if (l < 0) {
    Log::Warning("animator on \"" + object().name() + "\": no state \"" + state + "\"" +
                 (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
    return;
  }
  LayerRun& run = layers_[l];
  // The single entry replaces whatever was fading. It is marked fresh, so the next update also
  // fires events lying exactly at the start time.
  run.entries.assign(1, Entry{s, normalizedTime, normalizedTime, true, 1});
  run.current = 0;
  run.next = -1;
}

void Animator::CrossFadeInFixedTime(const std::string& state, float duration, int layer, float fixedTimeOffset) {
  int s;
  int l = ResolveLayer(state, layer, s);
  if (l < 0) {
    Log::Warning("animator on \"" + object().name() + "\": no state \"" + state + "\"" +
                 (layer >= 0 ? " in layer " + std::to_string(layer) : ""));
    return;
  }
  float len = graph_->layers[l].states[s].motion.Length(params_);
  // The offset arrives in seconds and becomes a share of the target state: 0.5 s into a state of 2
  // s is 0.25.
  StartFade(l, s, duration, fixedTimeOffset / len);
}

void Animator::CrossFade(const std::string& state, float normalizedDuration, int layer, float normalizedOffset) {
  int s;
  int l = ResolveLayer(state, layer, s);
  if (l < 0) {
    Log::Warning("animator on \"" + object().name() + "\": no state \"" + state + "\"");
    return;
  }
  AnimatorStateInfo cur = GetCurrentAnimatorStateInfo(l);
  // The duration is a share of the current state's length, which Info has already divided by the
  // state's speed. For a clip of 2 s at speed 2, a duration of 0.25 gives a fade of 0.25 s.
  StartFade(l, s, normalizedDuration * cur.length, normalizedOffset);
}

void Animator::Resume(int layer, const std::string& from, float fromTime, const std::string& to, float toTime,
                      float elapsed, float duration) {
  int t;
  int l = ResolveLayer(to, layer, t);
  if (l < 0) {
    Log::Warning("animator on \"" + object().name() + "\": no state \"" + to + "\" to resume");
    return;
  }
  LayerRun& run = layers_[l];
  const int f = from.empty() ? -1 : graph_->FindState(l, from);
  // The comparisons are written as negations so that a NaN also ends up here. With no usable
  // source state, or a fade already over, the target simply plays alone.
  if (f < 0 || !(duration > 0) || !(elapsed < duration)) {
    run.entries.assign(1, Entry{t, toTime, toTime, false, 1});
    run.current = 0;
    run.next = -1;
    return;
  }
  // Neither entry is fresh, so events at the restored times do not fire a second time.
  run.entries = {Entry{f, fromTime, fromTime, false, 1}, Entry{t, toTime, toTime, false, 0}};
  run.current = 0;
  run.next = 1;
  run.duration = duration;
  run.elapsed = std::max(0.0f, elapsed);
}

float Animator::EntryWeight(const LayerRun& l, size_t i, bool eased) const {
  if (l.next < 0) return static_cast<int>(i) == l.current ? 1.0f : 0.0f;
  float s = l.duration > 0 ? math::Clamp01(l.elapsed / l.duration) : 1.0f;
  if (eased) s = StatePose::FadeWeight(s);
  // The outgoing shares in weight0 add up to 1, so the weights together stay at 1 throughout. With
  // shares 0.75 and 0.25 and a fade at 0.4, the weights are 0.45, 0.15 and 0.4.
  return static_cast<int>(i) == l.next ? s : l.entries[i].weight0 * (1 - s);
}

void Animator::StartFade(int layer, int state, float duration, float normalizedOffset) {
  LayerRun& run = layers_[layer];
  Entry fresh{state, normalizedOffset, normalizedOffset, true, 0};
  if (duration <= 0) {
    run.entries.assign(1, fresh);
    run.current = 0;
    run.next = -1;
    return;
  }
  // What plays now keeps playing, fading out from the weight it has; the heaviest of it is the
  // layer's current state until the fade ends.
  std::vector<Entry> kept;
  int heaviest = -1;
  float best = -1;
  for (size_t i = 0; i < run.entries.size(); ++i) {
    // Weights are read before the run is changed, since they depend on the fade being interrupted.
    // Breaking off a fade from A to B at 0.4 keeps A with 0.6 and B with 0.4, and A is reported as
    // current during the new fade.
    float w = EntryWeight(run, i);
    if (w < 1e-3f) continue;
    Entry e = run.entries[i];
    e.weight0 = w;
    if (w > best) best = w, heaviest = static_cast<int>(kept.size());
    kept.push_back(e);
  }
  while (kept.size() >= kMaxFadingEntries) {
    auto lightest = std::min_element(kept.begin(), kept.end(),
                                     [](const Entry& a, const Entry& b) { return a.weight0 < b.weight0; });
    int idx = static_cast<int>(lightest - kept.begin());
    kept.erase(lightest);
    // Erasing an earlier element shifts the later ones down, so the remembered index has to
    // follow.
    if (idx < heaviest) --heaviest;
  }
  float total = 0;
  for (const Entry& e : kept) total += e.weight0;
  // Dropped entries leave the rest adding up to less than 1. Scaling them back prevents a dip in
  // total weight at the start of the fade.
  for (Entry& e : kept) e.weight0 = total > 0 ? e.weight0 / total : 0;
  kept.push_back(fresh);
  run.entries = std::move(kept);
  run.next = static_cast<int>(run.entries.size()) - 1;
  run.current = heaviest >= 0 ? heaviest : run.next;
  run.duration = duration;
  run.elapsed = 0;
}

// ---- state info ----

float Animator::StateSpeed(int layer, const Entry& e) const {
  const auto& s = graph_->layers[layer].states[e.state];
  float mult = s.speedParameter >= 0 ? params_[s.speedParameter] : 1.0f;
  // A negative product plays the state backwards, so its time falls below the previous one, and
  // the clip methods handle that order.
  return s.speed * mult;
}

bool Animator::Mirrored(const AnimatorGraph::State& s) const { return StatePose::Mirrored(s, params_); }

AnimatorStateInfo Animator::Info(int layer, const Entry& e) const {
  const auto& L = graph_->layers[layer];
  const auto& s = L.states[e.state];
  AnimatorStateInfo i;
  i.valid = true;
  i.layerName = L.name;
  i.fullPath = s.path;
  i.name = s.name;
  i.tag = s.tag;
  i.pathHash = s.pathHash;
  i.fullPathHash = s.fullPathHash;
  i.shortNameHash = s.shortNameHash;
  i.tagHash = s.tagHash;
  i.normalizedTime = e.time;
  float len = s.motion.Length(params_);
  // The length counts the state's fixed speed but not the multiplier, which is reported
  // separately. A clip of 2 s at speed -2 reports 1 s, and a speed near zero leaves the length
  // undivided.
  i.length = std::fabs(s.speed) > 1e-6f ? len / std::fabs(s.speed) : len;
  i.speed = s.speed;
  i.speedMultiplier = s.speedParameter >= 0 ? params_[s.speedParameter] : 1.0f;
  i.loop = s.loop;
  return i;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& run = layers_[layer];
  // During a fade this is the heaviest of the outgoing states, not the one being faded to.
  return Info(layer, run.entries[run.current]);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || layers_[layer].next < 0) return {};
  const LayerRun& run = layers_[layer];
  return Info(layer, run.entries[run.next]);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].next >= 0;
}

float Animator::GetTransitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0.0f;
  const LayerRun& run = layers_[layer];
  return run.duration > 0 ? math::Clamp01(run.elapsed / run.duration) : 1.0f;
}

float Animator::GetTransitionDuration(int layer) const {
  return IsInTransition(layer) ? layers_[layer].duration : 0.0f;
}

void Animator::GetCurrentClips(int layer, std::vector<ClipInfo>& out) const {
  out.clear();
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clipLayers_[i] == layer) out.push_back(clips_[i]);
}

// ---- root motion ----

glm::vec3 Animator::velocity() const { return lastDt_ > 0 ? deltaPosition_ / lastDt_ : glm::vec3(0.0f); }

bool Animator::hasRootMotionHandler() const {
  for (auto& c : object().components())
    if (!c->destroyed() && dynamic_cast<RootMotionHandler*>(c.get())) return true;
  return false;
}

void Animator::DeliverRootMotion(float dt) {
  // With a handler on the object, the motion is only offered through the hook and nothing is moved
  // here, whatever applyRootMotion says.
  if (hasRootMotionHandler()) {
    // Only the components that take the hook; the list is kept between steps (a hook may destroy
    // components, so they are held as references).
    std::vector<Ref<Component>> targets = std::move(hookTargets_);
    // The member list has been moved into a local one while hooks run, so a hook that leads back
    // here cannot change the list being walked. Moving it back afterwards saves an allocation on
    // the next step.
    targets.clear();
    for (auto& c : object().components())
      if (c->Takes(kHookAnimatorMove) && c.get() != this) targets.emplace_back(c.get());
    for (auto& r : targets)
      if (Component* c = r.get(); c && c->isActiveAndEnabled())
        Scene::CallHook(*c, &Component::OnAnimatorMove, "OnAnimatorMove");
    targets.clear();
    hookTargets_ = std::move(targets);
    return;
  }
  if (!applyRootMotion || dt <= 0) return;
  Transform& t = transform();
  auto* body = GetComponent<Rigidbody>();
  if (body && !body->isKinematic()) {
    // A dynamic body gets a velocity, so that the simulation carries it and can stop it at
    // obstacles: 0.03 m in a step of 0.02 s becomes 1.5 m/s. With gravity on, its vertical speed
    // is kept, or each step would cancel the fall.
    glm::vec3 v = deltaPosition_ / dt;
    if (body->useGravity()) v.y = body->velocity().y;
    body->SetVelocity(v);
  } else {
    t.SetPosition(t.position() + deltaPosition_);
  }
  // Multiplying from the left turns about the world's up axis, and normalizing keeps rounding
  // errors from building up over many steps.
  t.SetRotation(glm::normalize(deltaRotation_ * t.rotation()));
}

// ---- IK ----

void Animator::SetIKPosition(AvatarIKGoal g, const glm::vec3& p) { goals_[static_cast<int>(g)].position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, const glm::quat& q) { goals_[static_cast<int>(g)].rotation = q; }
// When the graph has an IK pass, RunIK clears goal weights before calling the hooks. A weight
// therefore has to be set again in OnAnimatorIK on each update to have an effect.
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) {
  goals_[static_cast<int>(g)].positionWeight = math::Clamp01(w);
}
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) {
  goals_[static_cast<int>(g)].rotationWeight = math::Clamp01(w);
}
glm::vec3 Animator::GetIKPosition(AvatarIKGoal g) const { return goals_[static_cast<int>(g)].position; }
glm::quat Animator::GetIKRotation(AvatarIKGoal g) const { return goals_[static_cast<int>(g)].rotation; }
float Animator::GetIKPositionWeight(AvatarIKGoal g) const { return goals_[static_cast<int>(g)].positionWeight; }
float Animator::GetIKRotationWeight(AvatarIKGoal g) const { return goals_[static_cast<int>(g)].rotationWeight; }

void Animator::SetLookAtPosition(const glm::vec3& p) { lookAt_ = p; }

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
  lookWeight_ = math::Clamp01(weight);
  lookBody_ = math::Clamp01(body);
  lookHead_ = math::Clamp01(head);
  lookEyes_ = math::Clamp01(eyes);
  lookClamp_ = math::Clamp01(clamp);
}

namespace {
struct Chain {
  AvatarIKGoal goal;
  HumanBone upper, lower, end;
};
constexpr Chain kChains[] = {
    {AvatarIKGoal::LeftFoot, HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
    {AvatarIKGoal::RightFoot, HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
    {AvatarIKGoal::LeftHand, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
    {AvatarIKGoal::RightHand, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand},
};
}  // namespace

void Animator::RunIK() {
  bool anyPass = false;
  for (const auto& l : graph_->layers) anyPass |= l.ikPass;
  if (!anyPass) return;
  for (const Chain& c : kChains) {
    Goal& g = goals_[static_cast<int>(c.goal)];
    Transform* end = GetBoneTransform(c.end);
    // Goals start at the place the animation has just put the limb, so a hook can read that
    // position, adjust it and hand it back. A missing bone falls back to the object itself.
    g.position = end ? end->position() : transform().position();
    g.rotation = end ? end->rotation() : transform().rotation();
    g.positionWeight = g.rotationWeight = 0;
  }
  lookWeight_ = 0;
  hipsOffset_ = glm::vec3(0.0f);
  std::vector<Ref<Component>> targets = std::move(hookTargets_);
  targets.clear();
  for (auto& c : object().components())
    if (c->Takes(kHookAnimatorIK) && c.get() != this) targets.emplace_back(c.get());
  for (int layer = 0; layer < layerCount(); ++layer) {
    if (!graph_->layers[layer].ikPass) continue;
    for (auto& r : targets)
      if (Component* c = r.get(); c && c->isActiveAndEnabled())
        Scene::Guard(*c, "OnAnimatorIK", [&] { c->OnAnimatorIK(layer); });
  }
  targets.clear();
  hookTargets_ = std::move(targets);
  // The hooks above run even for an object without bones; only the solving below needs them.
  if (!bonesBound_) return;

  // The look-at first: turning the spine carries the arms, which the hand goals then correct.
  Transform* head = GetBoneTransform(HumanBone::Head);
  if (lookWeight_ > 0 && head) {
    // A clamp of 0 allows 180 degrees, 0.5 allows 90 and 1 allows no turn. Spine and chest each
    // take half of the body's weight.
    float maxDeg = 180.0f * (1.0f - lookClamp_);
    if (Transform* b = GetBoneTransform(HumanBone::Spine))
      LimbIK::TurnToward(*b, *head, lookAt_, lookWeight_ * lookBody_ * 0.5f, maxDeg);
    if (Transform* b = GetBoneTransform(HumanBone::Chest))
      LimbIK::TurnToward(*b, *head, lookAt_, lookWeight_ * lookBody_ * 0.5f, maxDeg);
    LimbIK::TurnToward(*head, *head, lookAt_, lookWeight_ * lookHead_, maxDeg);
  }
  // The hips move before the limbs are solved, so the legs can still reach their goals from the
  // new hip position.
  if (glm::dot(hipsOffset_, hipsOffset_) > 0)
    if (Transform* hips = GetBoneTransform(HumanBone::Hips)) hips->SetPosition(hips->position() + hipsOffset_);
  glm::vec3 fwd = transform().forward();
  for (const Chain& c : kChains) {
    const Goal& g = goals_[static_cast<int>(c.goal)];
    Transform *u = GetBoneTransform(c.upper), *m = GetBoneTransform(c.lower), *e = GetBoneTransform(c.end);
    if (!u || !m || !e) continue;
    bool leg = c.goal == AvatarIKGoal::LeftFoot || c.goal == AvatarIKGoal::RightFoot;
    // Knees bend forward, elbows back.
    if (g.positionWeight > 0) LimbIK::SolveTwoBone(*u, *m, *e, g.position, leg ? fwd : -fwd, g.positionWeight);
    // The end bone is turned last, because solving the limb turns its parents and would carry it
    // away from the wanted rotation.
    if (g.rotationWeight > 0) e->SetRotation(math::Slerp(e->rotation(), g.rotation, g.rotationWeight));
  }
}

// ---- the update ----

bool Animator::ConditionsHold(const AnimatorGraph::Transition& t) const {
  using Mode = AnimatorGraph::Condition::Mode;
  // The conditions must hold together, and an empty list holds by itself, which leaves a
  // transition to its exit time alone.
  for (const auto& c : t.conditions) {
    float v = params_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case Mode::If: ok = v != 0; break;
      case Mode::IfNot: ok = v == 0; break;
      case Mode::Greater: ok = v > c.threshold; break;
      case Mode::Less: ok = v < c.threshold; break;
      // Rounding both sides makes the comparison one of whole numbers: 2.4 equals 2, while 2.6
      // does not.
      case Mode::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
      case Mode::NotEqual: ok = std::lround(v) != std::lround(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::RunGraphTransitions() {
  for (int l = 0; l < layerCount(); ++l) {
    LayerRun& run = layers_[l];
    // A layer in the middle of a fade starts no graph transition. Calls to Play or the CrossFade
    // methods can still interrupt it.
    if (run.next >= 0) continue;
    const auto& layer = graph_->layers[l];
    const Entry& cur = run.entries[run.current];
    auto fire = [&](const AnimatorGraph::Transition& t) {
      // Only the triggers of the transition taken are used up. This happens at once, so a later
      // layer waiting for the same trigger no longer sees it in this update.
      for (const auto& c : t.conditions)
        if (graph_->parameters[c.parameter].type == PType::Trigger) params_[c.parameter] = 0;
      // StartFade replaces the run's entries, which leaves cur dangling. That is why the loops
      // stop straight after firing and the outer loop moves on without touching cur again.
      StartFade(l, t.to, t.duration, t.offset);
    };
    bool fired = false;
    for (const auto& t : layer.anyState) {
      if (t.to == cur.state) continue;
      if (ConditionsHold(t) && (!t.hasExitTime || cur.time >= t.exitTime)) {
        fire(t);
        fired = true;
        break;
      }
    }
    if (fired) continue;
    for (const auto& t : layer.states[cur.state].transitions) {
      // Transitions are tried in list order and the first that fits wins. The time is not wrapped,
      // so a looping state at 3.2 cycles has long passed an exit time of 0.9.
      if (ConditionsHold(t) && (!t.hasExitTime || cur.time >= t.exitTime)) {
        fire(t);
        break;
      }
    }
  }
}

void Animator::CollectLeaves(const AnimatorGraph::Motion& m, const AnimatorGraph::State& s, const Entry& e,
                             float weight, float poseWeight, bool mirror, bool events, int layer,
                             std::vector<Leaf>& out) const {
  using K = AnimatorGraph::Motion::Kind;
  if ((weight <= 0 && poseWeight <= 0) || m.kind == K::None) return;
  if (m.kind == K::Clip) {
    float t0 = e.prevTime, t1 = e.time;
    // A state that does not loop stops at its ends, though the entry's own time runs on. Once past
    // the end both times are equal, so the clip yields no more root motion or events.
    if (!s.loop) {
      t0 = math::Clamp01(t0);
      t1 = math::Clamp01(t1);
    }
    // The clips of a blend share one cycle position, each scaled by its own length. At 0.5 a walk
    // of 1 s is at 0.5 s and a run of 0.6 s at 0.3 s, which keeps their phases together.
    out.push_back(Leaf{m.clip, layer, t0 * m.clip->length, t1 * m.clip->length, weight, poseWeight, s.loop, mirror,
                       e.fresh, events});
    return;
  }
  std::vector<float> w;
  m.ChildWeights(params_, w);
  // Only the heaviest child passes the events flag down, so a blend of walk and run gives one set
  // of footsteps instead of two. On a tie the first child wins.
  size_t heaviest = std::max_element(w.begin(), w.end()) - w.begin();
  for (size_t i = 0; i < m.children.size(); ++i)
    CollectLeaves(m.children[i], s, e, weight * w[i], poseWeight * w[i], mirror, events && i == heaviest, layer, out);
}

void Animator::FireEvents(const std::vector<Leaf>& leaves) {
  // The events of the update are gathered before any is called. A called method may change layers
  // or the graph, and the leaves' layer indices would then no longer fit layers_.
  std::vector<const AnimationClip::Event*> due;
  for (const Leaf& leaf : leaves) {
    float w = leaf.weight * (leaf.layer == 0 ? 1.0f : layers_[leaf.layer].weight);
    if (!leaf.events || w <= kEventWeight) continue;
    leaf.clip->EventsBetween(leaf.t0, leaf.t1, leaf.fresh, leaf.loop, due);
  }
  if (due.empty()) return;
  // Called methods may destroy components, so the targets are held as references and checked again
  // before each call.
  std::vector<Ref<Component>> targets;
  for (auto& c : object().components()) targets.emplace_back(c.get());
  for (const AnimationClip::Event* ev : due) {
    bool received = false;
    for (auto& r : targets) {
      Component* c = r.get();
      if (!c || c->destroyed() || !c->created()) continue;
      Scene::Guard(*c, "animation event", [&] { received |= c->InvokeMethod(ev->function, ev->arg); });
    }
    if (!received && warned_.insert("event:" + ev->function).second)
      Log::Warning("animation event \"" + ev->function + "\" on \"" + object().name() + "\" has no receiver");
  }
}

void Animator::WritePose(const std::vector<Leaf>& leaves) {
  if (!bonesBound_) return;
  Pose pose;
  bool any = false;
  for (int l = 0; l < layerCount(); ++l) {
    Pose sum = Pose::Zero();
    float total = 0;
    for (const Leaf& leaf : leaves) {
      if (leaf.layer != l || !leaf.clip->hasPose()) continue;
      sum.AddWeighted(leaf.clip->SamplePose(leaf.clip->LocalTime(leaf.t1, leaf.loop), leaf.mirror), leaf.poseWeight);
      total += leaf.poseWeight;
    }
    if (total <= 0) continue;
    any = true;
    sum.Normalize(total);
    float layerWeight = l == 0 ? 1.0f : layers_[l].weight;
    // Clips without a pose add nothing to total, so it can be below 1. In a fade halfway from an
    // empty state to a posed one, the layer applies half its pose over what lies below instead of
    // jumping to all of it.
    pose.BlendToward(sum, layerWeight * std::min(total, 1.0f), graph_->layers[l].mask);
  }
  if (!any) return;
  // Clip rotations are relative to the rest pose and so are applied on top of it. The result
  // replaces the bone's rotation outright, so nothing builds up from step to step.
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (Transform* t = bones_[i].get()) t->SetLocalRotation(restRotation_[i] * pose.rotation[i]);
  Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].get();
  if (!hips) return;
  hips->SetLocalPosition(restHips_ + pose.hipsOffset);
  if (std::fabs(turnLeft_) > 1e-3f) {
    const Transform& root = transform();
    const glm::quat turn = math::AngleAxis(turnLeft_, math::kUp);
    // The hips are swung around the object's up axis by the turn still to be eased out. Position
    // and rotation move together, so the whole figure lags as one piece instead of spinning about
    // its hips.
    hips->SetPositionAndRotation(root.position() + turn * (hips->position() - root.position()),
                                 turn * hips->rotation());
  }
}

void Animator::Update(float dt) {
  if (!graph_) return;
  // Graph transitions, hooks and IK should meet the last step's bones, not a blend made for
  // drawing.
  RestoreStepPose();
  // Events may swap the graph; the clips of this update stay alive until it is over.
  std::shared_ptr<const AnimatorGraph> playing = graph_;
  lastDt_ = dt;
  float step = dt * speed;
  RunGraphTransitions();

  // Advance every playing state, and the fades.
  for (int l = 0; l < layerCount(); ++l) {
    LayerRun& run = layers_[l];
    for (Entry& e : run.entries) {
      const auto& s = graph_->layers[l].states[e.state];
      float len = s.motion.Length(params_);
      e.prevTime = e.time;
      // Seconds become cycles by dividing by the current length: a step of 0.03 s at speed 1 in a
      // state of 1.2 s adds 0.025. A blend's length follows its parameters, so it is asked for on
      // each update.
      e.time += step * StateSpeed(l, e) / len;
    }
    // Fades move forward even when the animator's speed is negative. At speed 0 they stand still
    // with the clips.
    if (run.next >= 0) run.elapsed += std::fabs(step);
  }

  std::vector<Leaf> leaves;
  for (int l = 0; l < layerCount(); ++l) {
    const LayerRun& run = layers_[l];
    for (size_t i = 0; i < run.entries.size(); ++i) {
      const Entry& e = run.entries[i];
      const auto& s = graph_->layers[l].states[e.state];
      CollectLeaves(s.motion, s, e, EntryWeight(run, i), EntryWeight(run, i, true), Mirrored(s), true, l, leaves);
    }
  }

  clips_.clear();
  clipLayers_.clear();
  for (const Leaf& leaf : leaves) {
    clips_.push_back(ClipInfo{leaf.clip, leaf.weight, leaf.clip->LocalTime(leaf.t1, leaf.loop), leaf.mirror});
    clipLayers_.push_back(leaf.layer);
  }

  // Fades that are over leave only their target.
  for (LayerRun& run : layers_) {
    // The leaves already hold copies of the flag and of the weights. Clearing the flag and closing
    // fades here affects the next update and not the stages below.
    for (Entry& e : run.entries) e.fresh = false;
    // A fade of d seconds is over after d seconds of steps, however their sum rounds.
    if (run.next >= 0 && run.elapsed >= run.duration - 1e-5f) {
      // The copy is needed because assign would otherwise read from the very vector it is
      // overwriting.
      Entry target = run.entries[run.next];
      run.entries.assign(1, target);
      run.current = 0;
      run.next = -1;
    }
  }

  // Curve parameters: each layer's value, weighted among its clips that have the curve, laid
  // over the layers below by the layer's weight.
  for (int l = 0; l < layerCount(); ++l) {
    // For each parameter this holds the weighted sum and the weight behind it. Clips at 0.75 with
    // value 1 and at 0.25 with value 0 give 0.75, while a clip without the curve is left out and
    // does not pull the value toward zero.
    std::vector<std::pair<double, double>> acc(params_.size(), {0.0, 0.0});
    for (const Leaf& leaf : leaves) {
      if (leaf.layer != l) continue;
      float t = leaf.clip->LocalTime(leaf.t1, leaf.loop);
      for (const auto& c : leaf.clip->curves) {
        int p = graph_->FindParameter(c.parameter);
        if (p < 0 || graph_->parameters[p].type != PType::Float) {
          if (warned_.insert("curve:" + c.parameter).second)
            Log::Warning("clip \"" + leaf.clip->name + "\" writes \"" + c.parameter +
                         "\", which is not a float parameter of " + graph_->file);
          continue;
        }
        acc[p].first += c.curve.Evaluate(t) * leaf.weight;
        acc[p].second += leaf.weight;
      }
    }
    // Transitions and blend weights were worked out above, so a value written by a curve steers
    // them from the next update on.
    float lw = l == 0 ? 1.0f : layers_[l].weight;
    for (size_t p = 0; p < acc.size(); ++p)
      if (acc[p].second > 0) params_[p] = math::Lerp(params_[p], static_cast<float>(acc[p].first / acc[p].second), lw);
  }

  // Property curves.
  bool anyProperties = false;
  for (const Leaf& leaf : leaves) anyProperties |= !leaf.clip->properties.empty();
  if (anyProperties) {
    if (!properties_) properties_ = std::make_unique<PropertyWriter>(object());
    properties_->Begin();
    for (const Leaf& leaf : leaves) {
      float w = leaf.weight * (leaf.layer == 0 ? 1.0f : layers_[leaf.layer].weight);
      float t = leaf.clip->LocalTime(leaf.t1, leaf.loop);
      for (const auto& pc : leaf.clip->properties)
        properties_->Accumulate(properties_->Bind(*leaf.clip, pc), pc.curve.Evaluate(t), w);
    }
    properties_->Apply();
  }

  FireEvents(leaves);
  // If an event swapped the graph, Reset has rebuilt the layers and the leaves no longer match
  // them. The rest of the update is dropped.
  if (graph_ != playing) return;

  // Root motion of the base layer, in the frame the object has now.
  glm::vec3 local(0.0f);
  float yaw = 0;
  for (const Leaf& leaf : leaves) {
    if (leaf.layer != 0 || !leaf.clip->hasRootMotion()) continue;
    glm::vec3 dp;
    float dy;
    leaf.clip->RootDelta(leaf.t0, leaf.t1, leaf.mirror, leaf.loop, dp, dy);
    // Root motion is averaged by clip weight, so a fade from walking to standing slows the object
    // gradually.
    local += dp * leaf.weight;
    yaw += dy * leaf.weight;
  }
  deltaPosition_ = transform().rotation() * local;
  deltaRotation_ = math::AngleAxis(yaw, math::kUp);
  // This must come before delivery. The rotation remembered below is taken after it, so the
  // difference seen here is a turn made by other code, and the clip's own yaw is never mistaken
  // for a snap.
  if (updateMode == UpdateMode::AnimatePhysics && bonesBound_) EaseTurns(dt);
  DeliverRootMotion(dt);
  lastRootRotation_ = transform().rotation();
  rootSeen_ = true;

  // The pose comes after the object has moved, because the eased hips are placed around its new
  // position. IK follows since it corrects the animated bones, and the capture comes last to
  // include both.
  WritePose(leaves);
  RunIK();
  if (updateMode == UpdateMode::AnimatePhysics) CaptureStepPose();
}

// ---- the drawn pose ----

namespace {
// Faster than this (degrees a second) an object's turn is a snap that its figure eases out.
constexpr float kSnapTurnRate = 600.0f;
constexpr float kTurnEaseTime = 0.1f;  // seconds, as SmoothDamp takes them
// Farther than this between two steps (metres) the figure was put somewhere else.
constexpr float kMaxDrawnGlide = 1.0f;
}  // namespace

void Animator::EaseTurns(float dt) {
  if (rootSeen_ && dt > 0) {
    glm::vec3 before = lastRootRotation_ * math::kForward, after = transform().rotation() * math::kForward;
    // Only the heading matters, so the directions are flattened. One that points almost straight
    // up or down has no usable heading and is skipped.
    before.y = after.y = 0;
    if (glm::length(before) > 1e-3f && glm::length(after) > 1e-3f) {
      const float turned = math::SignedAngle(before, after, math::kUp);
      // In a step of 0.02 s the limit is 12 degrees. An object turned by 90 at once sets turnLeft_
      // to -90, so the figure still shows its old heading and then catches up. DeltaAngle keeps
      // repeated snaps from winding up more than half a turn.
      if (std::fabs(turned) > kSnapTurnRate * dt) turnLeft_ = math::DeltaAngle(0.0f, turnLeft_ - turned);
    }
  }
  turnLeft_ = math::SmoothDamp(turnLeft_, 0.0f, turnRate_, kTurnEaseTime, dt);
  // The damping only creeps toward zero, so a tiny rest is cut off and WritePose can stop
  // correcting the hips.
  if (std::fabs(turnLeft_) < 1e-3f && std::fabs(turnRate_) < 1e-3f) turnLeft_ = turnRate_ = 0;
}

void Animator::CaptureStepPose() {
  if (!bonesBound_) return;
  StepPose now;
  for (int i = 0; i < kHumanBoneCount; ++i) {
    const Transform* t = bones_[i].get();
    now.rotation[i] = t ? t->localRotation() : math::kIdentity;
  }
  if (const Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].get()) {
    // The local position is for putting the step's pose back, the world values are for drawing
    // between two steps.
    now.hips = hips->localPosition();
    now.hipsWorld = hips->position();
    now.hipsWorldRotation = hips->rotation();
  }
  now.valid = true;
  // The first capture serves as its own predecessor, so the first frames show it unblended instead
  // of mixing in an unset pose.
  previousStepPose_ = stepPose_.valid ? stepPose_ : now;
  stepPose_ = now;
}

void Animator::RestoreStepPose() {
  // Without a drawn pose on the bones there is nothing to undo, and changes other code made to
  // them since the step are left alone.
  if (!framePosed_) return;
  framePosed_ = false;
  if (!stepPose_.valid) return;
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (Transform* t = bones_[i].get()) t->SetLocalRotation(stepPose_.rotation[i]);
  if (Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].get()) hips->SetLocalPosition(stepPose_.hips);
}

void Animator::PoseForFrame() {
  if (!bonesBound_ || !stepPose_.valid || !previousStepPose_.valid) return;
  const Time::State& time = Time::state();
  // The share of the next step that has already gone by: with a step of 0.02, a fixed time of 1.00
  // and a time of 1.005 it is 0.25. The figure is drawn a quarter of the way from the previous
  // step's pose to the latest, so it trails the simulation by up to one step.
  const float alpha = time.fixedDeltaTime > 0
                          ? math::Clamp01(static_cast<float>((time.time - time.fixedTime) / time.fixedDeltaTime))
                          : 1.0f;
  framePosed_ = true;
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (Transform* t = bones_[i].get())
      t->SetLocalRotation(math::Slerp(previousStepPose_.rotation[i], stepPose_.rotation[i], alpha));
  Transform* hips = bones_[static_cast<int>(HumanBone::Hips)].get();
  if (!hips) return;
  // Put somewhere else between the steps (a restart, a revive): drawn there at once.
  if (glm::length(stepPose_.hipsWorld - previousStepPose_.hipsWorld) > kMaxDrawnGlide) {
    hips->SetPositionAndRotation(stepPose_.hipsWorld, stepPose_.hipsWorldRotation);
    return;
  }
  // The hips are blended in world space, so the figure glides between the two places it really
  // had, wherever the object's own transform stands in this frame.
  hips->SetPositionAndRotation(glm::mix(previousStepPose_.hipsWorld, stepPose_.hipsWorld, alpha),
                               math::Slerp(previousStepPose_.hipsWorldRotation, stepPose_.hipsWorldRotation, alpha));
}

}  // namespace engine
