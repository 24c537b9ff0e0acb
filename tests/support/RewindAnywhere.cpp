#include "support/RewindAnywhere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/FreeLookCamera.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Preferences.h"
#include "game/character/ThirdPersonAbility.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/character/climbing/ClimbingAbility.h"
#include "game/character/climbing/DropToClimbAbility.h"
#include "game/character/climbing/LadderAbility.h"
#include "game/character/climbing/LowerClimbAbility.h"
#include "game/character/climbing/StepUpAbility.h"
#include "game/character/climbing/VaultAbility.h"
#include "game/character/climbing/WallClimb.h"
#include "game/character/input/InputManager.h"
#include "game/events/Globals.h"
#include "game/flow/EGameState.h"
#include "game/gameplay/hazards/BiDirMovement.h"
#include "game/gameplay/hazards/Breakable.h"
#include "game/gameplay/hazards/BrokeLedge.h"
#include "game/gameplay/hazards/Crusher.h"
#include "game/gameplay/hazards/IntervaleBasedShooting.h"
#include "game/gameplay/hazards/Projectile.h"
#include "game/gameplay/hazards/Spikes.h"
#include "game/gameplay/hazards/ThraserMovement.h"
#include "game/gameplay/hazards/Tornado.h"
#include "game/gameplay/hazards/laser.h"
#include "game/gameplay/hazards/lasershooter.h"
#include "game/timecontrol/CountdownTimer.h"
#include "game/timecontrol/ExtraTimePickup.h"
#include "game/timecontrol/TimeRewindController.h"
#include "game/timecontrol/TimeSlowController.h"
#include "game/timecontrol/TimeRewindable.h"
#include "support/LevelRuns.h"

namespace testing_support {

using engine::InputAction;
using Varnhal::ThirdPersonSystem::ThirdPersonAbility;
using Varnhal::ThirdPersonSystem::ThirdPersonSystem;
namespace climbing = Varnhal::ThirdPersonSystem::ClimbingSystem;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// How many frames either way a reading of the world may match the original's.
constexpr int kWorldSlack = 2;
// Times of play closer than this are one (the clocks sum steps in floats and doubles).
constexpr double kTick = 1e-4;
// A replay from the first frame follows the original exactly; a chain of replays that has
// drifted this far from it is played afresh.
constexpr float kInSync = 0.03f;
// How much thinner than the character's capsule the test for being inside something is: resting
// on the floor or against a wall the capsule touches it, and a landing or a grab presses it a few
// centimetres in before the contact pushes it out (metres).
constexpr float kSolidSkin = 0.06f;
// The rewind button as the player presses it.
const std::string kRewindButton = "TimeRewind";
const std::string kRewindKey = "T";

std::string Fixed(double v, int decimals = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string Where(const glm::vec3& p) { return "(" + Fixed(p.x) + ", " + Fixed(p.y) + ", " + Fixed(p.z) + ")"; }

using Snapshot = std::vector<Reading>;  // sorted by key

const Reading* Find(const Snapshot& s, const std::string& key) {
  auto it = std::lower_bound(s.begin(), s.end(), key, [](const Reading& r, const std::string& k) { return r.key < k; });
  return it != s.end() && it->key == key ? &*it : nullptr;
}

Snapshot Read(engine::Scene& scene, const std::vector<Probe>& probes) {
  Snapshot s;
  for (const Probe& p : probes) p.read(scene, s);
  std::sort(s.begin(), s.end(), [](const Reading& a, const Reading& b) { return a.key < b.key; });
  return s;
}

std::string Describe(const Reading* r) {
  return r ? "state " + std::to_string(r->state) + " at " + Where(r->position) : "absent";
}

// What the player holds at a moment: buttons, keys and axes as the script's actions left them.
struct Held {
  std::set<std::string> buttons, keys;
  std::map<std::string, float> axes;

  void Take(const InputAction& a) {
    switch (a.kind) {
      case InputAction::Kind::Press: buttons.insert(a.name); break;
      case InputAction::Kind::Release: buttons.erase(a.name); break;
      case InputAction::Kind::KeyDown: keys.insert(a.name); break;
      case InputAction::Kind::KeyUp: keys.erase(a.name); break;
      case InputAction::Kind::Axis: axes[a.name] = a.value; break;
      default: break;
    }
  }
  // The actions that turn `from` into this.
  std::vector<InputAction> From(const Held& from) const {
    std::vector<InputAction> out;
    auto make = [&](InputAction::Kind kind, const std::string& name, float value = 0.0f) {
      InputAction a;
      a.kind = kind;
      a.name = name;
      a.value = value;
      out.push_back(a);
    };
    for (const std::string& b : from.buttons)
      if (!buttons.count(b) && b != kRewindButton) make(InputAction::Kind::Release, b);
    for (const std::string& b : buttons)
      if (!from.buttons.count(b) && b != kRewindButton) make(InputAction::Kind::Press, b);
    for (const std::string& k : from.keys)
      if (!keys.count(k) && k != kRewindKey) make(InputAction::Kind::KeyUp, k);
    for (const std::string& k : keys)
      if (!from.keys.count(k) && k != kRewindKey) make(InputAction::Kind::KeyDown, k);
    for (const auto& [axis, value] : from.axes)
      if (!axes.count(axis)) make(InputAction::Kind::Axis, axis, 0.0f);
    for (const auto& [axis, value] : axes) {
      auto it = from.axes.find(axis);
      if (it == from.axes.end() || it->second != value) make(InputAction::Kind::Axis, axis, value);
    }
    return out;
  }
};

// The original run, frame by frame.
struct Original {
  struct Frame {
    double fixed = 0;  // the physics clock after the frame
    glm::vec3 position{0.0f};
    std::string ability;
    std::string move;  // for the trace (RETRO_REWIND_TRACE)
    // Running, alive, rewinding possible but not going on, nothing broken, and the camera not
    // blending between views: the stick moves the character relative to the camera, and a
    // blend's progress is the camera's own, which a rewind does not take back.
    bool playable = false;
    bool rewinding = false;
    Snapshot world;                 // what the probes read
    std::vector<glm::vec2> orbits;  // each free-look camera's heading and pitch
    bool slow = false;              // slow motion on
  };
  double startFixed = 0;
  std::vector<Frame> frames;
  // Each script action's frame, and the moment of play from which it acts: an axis is read by
  // every physics step, so from the start of its frame's steps; a button is read once a frame,
  // after the frame's steps, so from their end.
  std::vector<int64_t> actionFrame;
  std::vector<double> actionTime;

  // The frame after which the physics clock first reached t (the last frame for later times).
  size_t FrameAt(double t) const {
    auto it =
        std::lower_bound(frames.begin(), frames.end(), t - kTick, [](const Frame& f, double v) { return f.fixed < v; });
    return it == frames.end() ? frames.size() - 1 : static_cast<size_t>(it - frames.begin());
  }
  // The character where it was at physics time t, between the frames around it.
  glm::vec3 PositionAt(double t) const {
    size_t b = FrameAt(t);
    if (b == 0 || frames[b].fixed <= t) return frames[b].position;
    size_t a = b - 1;
    while (a > 0 && frames[a].fixed == frames[b].fixed) --a;
    const double span = frames[b].fixed - frames[a].fixed;
    const float k = span > 0 ? static_cast<float>((t - frames[a].fixed) / span) : 1.0f;
    return engine::math::Lerp(frames[a].position, frames[b].position, std::clamp(k, 0.0f, 1.0f));
  }
};

std::string ActiveName(ThirdPersonSystem* s) {
  ThirdPersonAbility* a = s ? s->ActiveAbility() : nullptr;
  return a ? a->TypeName() : "none";
}

bool SlowMotion(engine::Scene& scene) {
  const TimeSlowController* slow = scene.FindObjectOfType<TimeSlowController>();
  return slow && slow->m_Active;
}

// The orbiting cameras, in the scene's order.
std::vector<engine::FreeLookCamera*> FreeLooks(engine::Scene& scene) {
  return scene.FindObjectsOfType<engine::FreeLookCamera>(true);
}

// The character's move as the trace shows it: facing, velocity, ground, gravity, capsule and the
// animation's state (and the one it fades to).
std::string MoveOf(ThirdPersonSystem* s) {
  if (!s || !s->m_Animator || !s->m_Rigidbody || !s->m_Capsule) return "";
  const glm::vec3 f = s->transform().forward();
  const engine::AnimatorStateInfo c = s->m_Animator->GetCurrentAnimatorStateInfo(0);
  std::string out =
      "yaw " + Fixed(std::atan2(f.x, f.z) * engine::math::kRad2Deg, 1) + " v " + Where(s->m_Rigidbody->velocity()) +
      (s->IsGrounded ? " grounded" : " airborne") + (s->m_Rigidbody->useGravity() ? "" : " weightless") +
      (s->m_Capsule->enabled() ? "" : " no capsule") + " " + c.fullPath + "@" + Fixed(c.normalizedTime, 3);
  if (s->m_Animator->IsInTransition(0)) {
    const engine::AnimatorStateInfo n = s->m_Animator->GetNextAnimatorStateInfo(0);
    out += " > " + n.fullPath + "@" + Fixed(n.normalizedTime, 3);
  }
  // The view the stick steers by.
  if (const Varnhal::ThirdPersonSystem::InputManager* input = s->GetInputManager()) {
    if (const engine::Transform* camera = input->m_Camera.get()) {
      const glm::vec3 view = camera->forward();
      out += " view " + Fixed(std::atan2(view.x, view.z) * engine::math::kRad2Deg, 1);
    }
    out += " stick (" + Fixed(input->m_Move.x) + ", " + Fixed(input->m_Move.y) + ")";
    for (const engine::FreeLookCamera* c : FreeLooks(s->object().scene()))
      out += " orbit " + Fixed(c->m_XAxis.Value, 1) + "/" + Fixed(c->m_YAxis.Value, 1);
  }
  return out;
}

// One world playing the run: from its first frame with the script's frames, and after a rewind
// with the original's moments of play.
class Replay {
 public:
  Replay(const RewindRun& run, const engine::InputScript& script, const Original* original)
      : script_(script), original_(original) {
    world_ = std::make_unique<LevelWorld>();
    engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
    // The camera stays where it is turned, as in the recorded runs: its own recentring is not
    // something a rewind takes back.
    engine::Preferences::SetInt("CAMERA_RECENTER", 0);
    if (run.level > 0) {
      PrepareForLevel(run.level);
      engine::Preferences::SetInt(Globals::TIME_REWIND_ENABLED, 1);
      world_->Load(run.scene, false);
    } else {
      world_->Load(run.scene, true);
    }
    if (engine::SceneObject* player = world_->scene().FindWithTag("Player"))
      system_ = player->GetComponent<ThirdPersonSystem>();
    controller_ = world_->scene().FindObjectOfType<TimeRewindController>();
    brain_ = world_->scene().FindObjectOfType<engine::CameraBrain>();
    game_ = world_->scene().FindObjectOfType<GameController>();
    if (run.setUp) run.setUp(*world_);
    Globals::gRewindUsage = 0;
  }

  LevelWorld& world() { return *world_; }
  ThirdPersonSystem* system() const { return system_; }
  TimeRewindController* controller() const { return controller_; }
  const engine::CameraBrain* brain() const { return brain_.get(); }
  const GameController* game() const { return game_.get(); }
  int64_t frame() const { return frame_; }
  double Fixed() const { return engine::Time::state().fixedTime; }
  // The moment of the original run this world is at.
  double Moment() const { return Fixed() + offset_; }
  bool Rewound() const { return rewound_; }

  // One frame of the run: the script's actions that are due, then the frame.
  void Frame() {
    const auto& actions = script_.actions();
    if (!rewound_) {
      // From the first frame, by the script's own frames.
      while (next_ < actions.size() && original_->actionFrame[next_] <= frame_) Give(actions[next_++]);
    } else {
      if (catchUp_) {
        // Whatever the player held at the moment the rewind reached is held again.
        Held then;
        for (size_t i = 0; i < actions.size(); ++i)
          if (given_[i]) then.Take(actions[i]);
        for (const InputAction& a : then.From(held_)) Give(a);
        catchUp_ = false;
      }
      // After a rewind the frames fall otherwise among the physics steps than they did: each
      // action goes in the frame that has it act from the same step as it did then (an axis and a
      // button of one frame may go in two).
      const double start = Moment(), end = FixedAfterNextFrame() + offset_;
      for (size_t i = next_; i < actions.size() && original_->actionTime[i] <= end + 1.0; ++i) {
        if (given_[i] || original_->actionTime[i] > (actions[i].kind == InputAction::Kind::Axis ? start : end) + kTick)
          continue;
        given_[i] = 1;
        if (actions[i].name != kRewindButton && actions[i].name != kRewindKey) Give(actions[i]);
      }
      while (next_ < actions.size() && given_[next_]) ++next_;
    }
    world_->Step();
    ++frame_;
  }

  // A frame without the script, for the rewind button's own frames.
  void StepAlone() {
    world_->Step();
    ++frame_;
  }
  void Press() { world_->input->Press(kRewindButton); }
  // A button pressed and let go outside the script.
  void PressAside(const std::string& button) { world_->input->Press(button); }
  void ReleaseAside(const std::string& button) { world_->input->Release(button); }
  void Release() { world_->input->Release(kRewindButton); }
  // Holds what the player held at `moment` of the original run (the physics clock of this world
  // plus the offset so far): the frame the rewind ends in already plays with it.
  void HoldAsAt(double moment, bool withPresses) {
    const auto& actions = script_.actions();
    Held then;
    for (size_t i = 0; i < actions.size(); ++i)
      if (InEffect(i, moment, withPresses)) then.Take(actions[i]);
    for (const InputAction& a : then.From(held_)) Give(a);
  }
  double Offset() const { return offset_; }

  // The rewind has ended in this frame at `cursor` (the physics clock of the moment it shows):
  // from now on the world is at that moment of the original run.
  void Rewound(double cursor, bool pressesGiven) {
    const double moment = cursor + offset_;
    offset_ = moment - Fixed();
    rewound_ = true;
    catchUp_ = true;
    given_.assign(script_.actions().size(), 0);
    for (size_t i = 0; i < given_.size(); ++i) given_[i] = InEffect(i, moment, pressesGiven) ? 1 : 0;
    next_ = 0;
    while (next_ < given_.size() && given_[next_]) ++next_;
  }

 private:
  // Whether the script's action `i` acts by `moment`. A button pressed in the frame that ends at
  // `moment` is read after it, by the steps to come: it counts only `withPresses`.
  bool InEffect(size_t i, double moment, bool withPresses) const {
    const double t = original_->actionTime[i];
    const bool axis = script_.actions()[i].kind == InputAction::Kind::Axis;
    return axis || withPresses ? t <= moment + kTick : t < moment - kTick;
  }
  // The physics clock after the next frame, stepped as the frame loop steps it.
  static double FixedAfterNextFrame() {
    const engine::Time::State& t = engine::Time::state();
    const float delta = static_cast<float>(std::min<double>(kFrame, t.maximumDeltaTime) * t.timeScale);
    const double time = t.time + delta;
    double fixed = t.fixedTime;
    while (time - fixed >= t.fixedDeltaTime - 1e-7) fixed += t.fixedDeltaTime;
    return fixed;
  }

  void Give(const InputAction& a) {
    held_.Take(a);
    world_->input->Apply(a);
  }

  const engine::InputScript& script_;
  const Original* original_;
  std::unique_ptr<LevelWorld> world_;
  ThirdPersonSystem* system_ = nullptr;
  TimeRewindController* controller_ = nullptr;
  engine::Ref<engine::CameraBrain> brain_;
  engine::Ref<GameController> game_;
  int64_t frame_ = 0;
  size_t next_ = 0;          // the first action not yet given
  std::vector<char> given_;  // after a rewind: the actions given since the moment it reached
  Held held_;
  double offset_ = 0;
  bool rewound_ = false;
  bool catchUp_ = false;
};

bool Playable(Replay& r, const RewindRun& run) {
  ThirdPersonSystem* s = r.system();
  if (!s || !s->enabled() || s->m_CurrentRewindState != Varnhal::ThirdPersonSystem::ERewindState::ALIVE) return false;
  if (Globals::s_Rewinding) return false;
  if (const TimeRewindController* c = r.controller(); !c || !c->m_Enabled) return false;
  if (const engine::CameraBrain* brain = r.brain(); brain && brain->IsBlending()) return false;
  const GameController* game = r.game();
  return run.level == 0 || (game && game->m_CurrentGameState == EGameState::RUNNING);
}

// Whether the probes read, after this frame, what they read of the original within kWorldSlack
// frames of `frame`: "" if so, else the first reading that did not.
std::string WorldMiss(engine::Scene& scene, const std::vector<Probe>& probes, const Original& original, size_t frame) {
  const Snapshot got = Read(scene, probes);
  const int m = static_cast<int>(frame), last = static_cast<int>(original.frames.size()) - 1;
  const int lo = std::max(0, m - kWorldSlack), hi = std::min(last, m + kWorldSlack);
  auto then = [&](int f) -> const Snapshot& { return original.frames[f].world; };
  std::set<std::string> keys;
  for (const Reading& r : got) keys.insert(r.key);
  for (const Reading& r : then(m)) keys.insert(r.key);
  for (const std::string& key : keys) {
    const Reading* g = Find(got, key);
    bool ok = false;
    for (int f = lo; f <= hi && !ok; ++f) {
      const Reading* o = Find(then(f), key);
      ok = (!g && !o) || (g && o && g->state == o->state && glm::length(g->position - o->position) <= g->reach);
      // A frame or two late in going (a shot that hits the character a frame later) it is still on
      // its way: on from where it last was, as it was moving.
      const Reading* before = f > 0 ? Find(then(f - 1), key) : nullptr;
      const Reading* after = f < last ? Find(then(f + 1), key) : nullptr;
      if (!ok && g && o && before && g->state == o->state && (!after || after->state != o->state))
        for (int j = 1; j <= kWorldSlack && !ok; ++j)
          ok = glm::length(g->position - (o->position + (o->position - before->position) * static_cast<float>(j))) <=
               g->reach;
    }
    if (!ok) return key + ": " + Describe(g) + " where it was " + Describe(Find(then(m), key));
  }
  return "";
}

struct Moment {
  double press = 0;   // the original run's physics clock
  double length = 0;  // seconds of play to rewind
};

uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

Probe HazardProbe(float reach) {
  return {"hazards", [reach](engine::Scene& scene, std::vector<Reading>& out) {
            std::map<std::string, int> seen;
            for (TimeRewindable* r : scene.FindObjectsOfType<TimeRewindable>(true)) {
              // What is out of play (a collected pickup, a broken ledge, a shot back in the pool) is
              // not seen: when it goes for good does not matter.
              engine::SceneObject& o = r->object();
              if (o.destroyed() || !o.activeInHierarchy()) continue;
              const glm::vec3 at = r->transform().position();
              std::string kind;
              Reading reading{"", 0, at, reach};
              if (auto* h = dynamic_cast<Spikes*>(r)) {
                kind = "Spikes", reading.state = static_cast<int>(h->m_CurrentState);
              } else if (auto* h = dynamic_cast<Crusher*>(r)) {
                kind = "Crusher", reading.state = static_cast<int>(h->m_CurrentState);
              } else if (auto* h = dynamic_cast<ThraserMovement*>(r)) {
                kind = "Thrasher", reading.state = static_cast<int>(h->currentState);
              } else if (auto* h = dynamic_cast<BiDirMovement*>(r)) {
                kind = "Mover", reading.state = h->GetState();
              } else if (auto* h = dynamic_cast<BrokeLedge*>(r)) {
                kind = "BreakingLedge", reading.state = h->GetState();
              } else if (dynamic_cast<Breakable*>(r)) {
                kind = "BrokenCopy";
              } else if (auto* h = dynamic_cast<IntervaleBasedShooting*>(r)) {
                kind = "Shooter", reading.state = h->m_Enabled;
              } else if (auto* h = dynamic_cast<lasershooter*>(r)) {
                kind = "LaserShooter", reading.state = h->m_Enabled;
              } else if (dynamic_cast<Projectile*>(r) || dynamic_cast<laser*>(r)) {
                kind = dynamic_cast<laser*>(r) ? "Bolt" : "Shot";
              } else if (dynamic_cast<ExtraTimePickup*>(r)) {
                kind = "Pickup";
              } else if (auto* h = dynamic_cast<CountdownTimer*>(r)) {
                // Seconds, compared as a position is: within a tenth of a second.
                kind = "Clock", reading.position = glm::vec3(h->m_RemainingTime, 0.0f, 0.0f);
              } else if (dynamic_cast<Tornado*>(r)) {
                kind = "Tornado";
              } else {
                continue;  // the character, the cameras, free bodies and pieces: not hazards
              }
              std::string base = kind + "/" + o.name();
              // Broken copies of one template come and go in any order: each is known by where its
              // ledge was.
              if (kind == "BrokenCopy")
                base += "@" + std::to_string(std::lround(at.x * 10)) + "," + std::to_string(std::lround(at.z * 10));
              reading.key = base + "#" + std::to_string(seen[base]++);
              out.push_back(reading);
            }
          }};
}

void RewindAnywhereFigures::Add(const RewindAnywhereFigures& o) {
  tried += o.tried;
  matched += o.matched;
  pathHeld += o.pathHeld;
  worldFirst += o.worldFirst;
  worldMissed += o.worldMissed;
  broken.insert(broken.end(), o.broken.begin(), o.broken.end());
  offPath.insert(offPath.end(), o.offPath.begin(), o.offPath.end());
  unfair.insert(unfair.end(), o.unfair.begin(), o.unfair.end());
}

std::string RewindAnywhereFigures::Figure(const std::string& name) const {
  std::string out = name + ": " + std::to_string(tried) + " moments tried, " + std::to_string(matched) +
                    " as they were (" + Fixed(100.0 * MatchedShare(), 1) + " %)";
  if (worldMissed > 0)
    out += "; the world went elsewhere in " + std::to_string(worldMissed) + ", taking the path with it in " +
           std::to_string(worldFirst) + "; the path as it was in " + std::to_string(pathHeld) + " of the other " +
           std::to_string(tried - worldFirst) + " (" + Fixed(100.0 * CharacterShare(), 1) + " %)";
  return out;
}

std::string ImpossibleCharacterState(ThirdPersonSystem& s) {
  using engine::Physics;
  using engine::QueryTriggers;
  if (!s.enabled() || s.m_CurrentRewindState != Varnhal::ThirdPersonSystem::ERewindState::ALIVE) return "";
  const glm::vec3 root = s.transform().position();
  const float standing = s.CapsuleOriginalHeight() > 0 ? s.CapsuleOriginalHeight() : 1.8f;
  // The character's own colliders, shots flying through it and loose bodies (falling pieces) are
  // no geometry to be inside.
  auto ignored = [&](const engine::Collider* c) {
    if (c->object().CompareTag("Player") || c->object().GetComponentInParent<ThirdPersonSystem>() == &s) return true;
    if (c->object().GetComponentInParent<Projectile>() || c->object().GetComponentInParent<laser>()) return true;
    const engine::Rigidbody* body = c->object().GetComponentInParent<engine::Rigidbody>();
    return body && !body->isKinematic();
  };
  if (engine::CapsuleCollider* capsule = s.m_Capsule; capsule && capsule->enabled()) {
    glm::vec3 bottom, top;
    capsule->WorldEndPoints(bottom, top);
    const float r = capsule->radius() - kSolidSkin;
    if (r > 0.01f)
      for (engine::Collider* c : Physics::OverlapCapsule(bottom, top, r, Physics::kAllLayers, QueryTriggers::Ignore))
        if (!ignored(c)) {
          // How deep: the thinnest capsule that still overlaps it.
          float depth = kSolidSkin;
          while (depth + 0.01f < capsule->radius() &&
                 Physics::CheckCapsule(bottom, top, capsule->radius() - depth - 0.01f, 1 << c->object().layer(),
                                       QueryTriggers::Ignore))
            depth += 0.01f;
          return "inside \"" + c->object().name() + "\" by " + Fixed(depth) + " m at " + Where(root);
        }
  }
  // Whether `hold` is within `reach` of the body.
  auto inReach = [&](const engine::Collider* hold, float reach) {
    if (!hold || hold->destroyed() || !hold->enabled() || !hold->object().activeInHierarchy()) return false;
    const auto near = Physics::OverlapCapsule(root + engine::math::kUp * 0.1f, root + engine::math::kUp * standing,
                                              reach, Physics::kAllLayers, QueryTriggers::Collide);
    return std::find(near.begin(), near.end(), hold) != near.end();
  };
  // How far the body is from it, for the message.
  auto name = [&](const engine::Collider* c) {
    if (!c) return std::string("nothing");
    float d = 1e9f;
    for (int i = 0; i <= 8; ++i) {
      const glm::vec3 p = root + engine::math::kUp * (standing * static_cast<float>(i) / 8.0f);
      d = std::min(d, glm::distance(p, c->ClosestPoint(p)));
    }
    return "\"" + c->object().name() + "\" (" + Fixed(d) + " m away)";
  };
  ThirdPersonAbility* active = s.ActiveAbility();
  if (auto* ledge = dynamic_cast<climbing::ClimbingAbility*>(active)) {
    engine::Transform* held = ledge->CurrentLedgeTransform();
    const engine::Collider* c = held ? held->object().GetComponent<engine::Collider>() : nullptr;
    // Still gliding onto the hold from where it caught it, the body may be a little further off.
    const float reach = ledge->m_IsPositionating || ledge->m_UpdatePosition ? 1.2f : 0.7f;
    if (!inReach(c, reach)) return "hanging from " + name(c) + " out of reach at " + Where(root);
    const bool climbingUp = ledge->CurrentStatePlaying() == ledge->m_BraceClimbUpState ||
                            ledge->CurrentStatePlaying() == ledge->m_HangClimbUpState;
    glm::vec3 lo, hi;
    c->GetBounds(lo, hi);
    if (climbingUp && !(hi.y > root.y - 0.5f && hi.y < root.y + standing + 0.5f))
      return "climbing up onto " + name(c) + " whose top is out of reach at " + Where(root);
  } else if (auto* ladder = dynamic_cast<climbing::LadderAbility*>(active)) {
    if (!inReach(ladder->m_CurrentLadderCollider.get(), 0.8f))
      return "on the ladder " + name(ladder->m_CurrentLadderCollider.get()) + " out of reach at " + Where(root);
  } else if (auto* wall = dynamic_cast<climbing::WallClimb*>(active)) {
    const engine::Collider* c = wall->CurrentCollider.get();
    if (c && !inReach(c, 0.8f)) return "climbing the wall " + name(c) + " out of reach at " + Where(root);
    // Before it first holds the wall it glides onto it from as far as it looks for one.
    if (!c && Physics::OverlapCapsule(root, root + engine::math::kUp * standing, wall->m_MaxDistanceToFindWall + 0.1f,
                                      wall->m_ClimbableMask, QueryTriggers::Collide)
                  .empty())
      return "climbing a wall with none in reach at " + Where(root);
  } else if (auto* over = dynamic_cast<climbing::ThirdPersonAbstractClimbing*>(active)) {
    // Vault, step up, lower climb: over or onto the obstacle they found as far ahead as they look.
    const engine::Collider* c = over->frontHit.collider.get();
    const float reach = over->m_MaxDistanceToFindLedge + 2.0f * over->m_CastCapsuleRadius + 0.3f;
    if (!inReach(c, reach)) return active->TypeName() + " over " + name(c) + " out of reach at " + Where(root);
  } else if (auto* drop = dynamic_cast<climbing::DropToClimbAbility*>(active)) {
    if (Physics::OverlapCapsule(root, root + engine::math::kUp * standing, 1.2f, drop->m_DroppableLayer,
                                QueryTriggers::Collide)
            .empty())
      return "dropping over an edge with none in reach at " + Where(root);
  }
  return "";
}

RewindAnywhereFigures RewindAnywhere(const RewindRun& run, const RewindAnywhereSettings& settings,
                                     const std::vector<Probe>& sceneProbes) {
  RewindAnywhereFigures out;
  std::vector<Probe> probes{HazardProbe()};
  probes.insert(probes.end(), sceneProbes.begin(), sceneProbes.end());
  const engine::InputScript script = engine::InputScript::Load(
      std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + run.script, engine::Input::map());
  Original original;
  int64_t last = 0;
  for (const InputAction& a : script.actions()) {
    // An action never goes before those listed ahead of it.
    last = std::max(last, a.atTime ? engine::InputScriptPlayer::FrameAt(a.time, kFrame) : a.frame);
    original.actionFrame.push_back(last);
  }
  auto note = [](std::vector<std::string>& list, const std::string& what) {
    if (list.size() < 40) list.push_back(what);
  };

  // The original run.
  {
    Replay r(run, script, &original);
    original.startFixed = r.Fixed();
    const double seconds = run.seconds > 0 ? run.seconds : std::min(180.0, (last + 1) * kFrame + 3.0);
    const int64_t frames = std::llround(seconds / kFrame);
    while (r.frame() < frames) {
      r.Frame();
      Original::Frame f;
      f.fixed = r.Fixed();
      ThirdPersonSystem* s = r.system();
      if (s) f.position = s->transform().position();
      f.ability = ActiveName(s);
      if (std::getenv("RETRO_REWIND_TRACE")) f.move = MoveOf(s);
      f.rewinding = Globals::s_Rewinding;
      for (const engine::FreeLookCamera* c : FreeLooks(r.world().scene()))
        f.orbits.emplace_back(c->m_XAxis.Value, c->m_YAxis.Value);
      f.slow = SlowMotion(r.world().scene());
      const std::string impossible = s ? ImpossibleCharacterState(*s) : "";
      if (!impossible.empty())
        note(out.unfair, run.name + ": the original run at " + Fixed(f.fixed) + " s: " + impossible);
      f.playable = Playable(r, run) && impossible.empty();
      f.world = Read(r.world().scene(), probes);
      original.frames.push_back(std::move(f));
      if (run.level > 0 && r.game() && r.game()->m_CurrentGameState == EGameState::LEVEL_CLEARED) break;
    }
  }
  for (size_t i = 0; i < original.actionFrame.size(); ++i) {
    const int64_t frame = original.actionFrame[i];
    const bool axis = script.actions()[i].kind == InputAction::Kind::Axis;
    const int64_t after = axis ? frame - 1 : frame;  // the frame whose steps' end it acts from
    const double t = after < 0 || original.frames.empty()
                         ? original.startFixed
                         : original.frames[std::min(static_cast<size_t>(after), original.frames.size() - 1)].fixed;
    original.actionTime.push_back(t);
  }
  if (original.frames.size() < 10) return out;

  // The moments: wherever the rewind, the release and the replay after it fall in plain play.
  auto eligible = [&](const Moment& m) {
    const size_t from = original.FrameAt(m.press - m.length - 0.3);
    const size_t to = original.FrameAt(m.press + settings.follow + 0.3);
    if (m.press - m.length - 0.3 < original.startFixed || to + 1 >= original.frames.size()) return false;
    for (size_t f = from; f <= to; ++f)
      if (!original.frames[f].playable || original.frames[f].rewinding) return false;
    return true;
  };
  // Picked along the run, each a random while after the replay of the one before has ended, so
  // that one replay goes on from moment to moment; each pass goes along the run once.
  std::mt19937 rng(settings.seed ^ Hash(run.name));
  auto uniform = [&] { return static_cast<double>(rng()) / 4294967296.0; };
  const double end = original.frames.back().fixed - settings.follow - 0.5;
  std::vector<Moment> moments;
  for (int pass = 0; pass < settings.passes; ++pass) {
    double next = original.startFixed + 0.5;
    int taken = 0;
    while (next < end && (settings.moments <= 0 || taken < settings.moments)) {
      const double length = settings.lengths[rng() % settings.lengths.size()];
      const Moment m{next + length + settings.gap * uniform(), length};
      if (eligible(m)) {
        moments.push_back(m);
        ++taken;
        next = m.press - m.length + settings.follow + 0.05;
      } else {
        next += 0.2;
      }
    }
  }

  // The replays.
  std::unique_ptr<Replay> chain;
  // A replay that has gone on after a rewind follows the original within kInSync, or the moments
  // it is used for are unfair to the next rewind: `offStep` is the last moment it did not.
  double offStep = -1e9;
  auto inStep = [&](Replay& r) {
    ThirdPersonSystem* s = r.system();
    if (!s) return false;
    const size_t f = r.Rewound() ? original.FrameAt(r.Moment()) : static_cast<size_t>(r.frame() - 1);
    const glm::vec3 was = r.Rewound() ? original.PositionAt(r.Moment()) : original.frames[f].position;
    return glm::distance(s->transform().position(), was) <= kInSync &&
           WorldMiss(r.world().scene(), probes, original, f).empty();
  };
  auto frame = [&] {
    chain->Frame();
    if (chain->Rewound() && !inStep(*chain)) offStep = chain->Moment();
  };
  auto fresh = [&] {
    chain.reset();
    chain = std::make_unique<Replay>(run, script, &original);
    offStep = -1e9;
  };
  for (const Moment& m : moments) {
    // The history the rewind will play back must be the original's.
    const double history = m.press - m.length - 0.2;
    if (!chain || chain->Moment() > m.press + kTick || offStep > history) fresh();
    while (chain->Moment() < m.press - kTick) frame();
    if (offStep > history) {
      fresh();
      while (chain->Moment() < m.press - kTick) frame();
    }
    if (!inStep(*chain)) {
      note(out.unfair,
           run.name + ": a replay from the first frame is not the original run at " + Fixed(m.press) + " s");
      continue;
    }
    ThirdPersonSystem* s = chain->system();
    TimeRewindController* rewind = chain->controller();
    if (!s || !rewind) {
      note(out.unfair, run.name + ": no character or no rewind in the scene");
      return out;
    }
    const std::string pressedIn = ActiveName(s);
    const double pressed = chain->Moment();

    // Hold the rewind button for the length of play, then let go.
    Globals::gRewindUsage = 0;
    chain->Press();
    // The button's record may be read before the controller or after it within a frame.
    for (int i = 0; i < 3 && !rewind->mIsRewinding(); ++i) chain->StepAlone();
    if (!rewind->mIsRewinding()) {
      note(out.unfair, run.name + ": the rewind did not start at " + Fixed(pressed) + " s" +
                           (rewind->m_Enabled ? "" : " (rewinding is off)") + ", " +
                           std::to_string(rewind->timeline().size()) + " samples");
      chain->Release();
      chain.reset();
      continue;
    }
    double cursor = rewind->currentTime;
    const int hold = std::max(1, static_cast<int>(std::lround(m.length / (rewind->rewindSpeed * kFrame))));
    bool ended = false;
    for (int i = 1; i < hold; ++i) {
      chain->StepAlone();
      if (!rewind->mIsRewinding()) {
        ended = true;
        break;
      }
      cursor = rewind->currentTime;
    }
    // The button's record is read once a frame: where the controller comes before the character,
    // it sees the release a frame after it was made, and the frame it sees it in already reads
    // the buttons the player holds then, at the sample the cursor will settle on.
    // Slow motion is the player's switch, and no rewind turns it: the player puts it as it was at
    // the moment the rewind will reach while it still plays back (the hazards stand still then),
    // so that the first frame played on already runs as it did.
    const auto slowThen = [&](double settle) {
      return original.frames[original.FrameAt(settle + chain->Offset())].slow;
    };
    bool slowEarly = false;
    if (!ended) {
      const RewindTimeline& timeline = rewind->timeline();
      const size_t at = timeline.UpperBound(rewind->currentTime - rewind->rewindSpeed * kFrame);
      slowEarly = SlowMotion(chain->world().scene()) != slowThen(timeline.time(at > 0 ? at - 1 : 0));
      if (slowEarly) chain->PressAside("TimeSlow");
    }
    chain->Release();
    bool pressesGiven = false;
    if (!ended) {
      chain->StepAlone();
      if (slowEarly) chain->ReleaseAside("TimeSlow");
      ended = !rewind->mIsRewinding();
      if (!ended) {
        const RewindTimeline& timeline = rewind->timeline();
        const size_t at = timeline.UpperBound(rewind->currentTime);
        const double settle = timeline.time(at > 0 ? at - 1 : 0);
        chain->HoldAsAt(settle + chain->Offset(), true);
        pressesGiven = true;
        // Where the cursor settles otherwise than foreseen, the switch is put right in the frame the
        // rewind ends in.
        const bool switchSlow = SlowMotion(chain->world().scene()) != slowThen(settle);
        if (switchSlow) chain->PressAside("TimeSlow");
        for (int i = 0; i < 3 && !ended; ++i) {
          chain->StepAlone();
          ended = !rewind->mIsRewinding();
        }
        if (switchSlow) chain->ReleaseAside("TimeSlow");
      }
    }
    // Where it ended: the sample the cursor settled on.
    cursor = rewind->currentTime;
    chain->Rewound(cursor, pressesGiven);
    // The camera's orbit is the player's, and no rewind takes it back; but it moves by itself too
    // (it swings out from a wall the character holds), and the stick steers by it. To mean what
    // the original input meant, the player turns it back to where it was at that moment.
    {
      const std::vector<glm::vec2>& was = original.frames[original.FrameAt(chain->Moment())].orbits;
      const std::vector<engine::FreeLookCamera*> looks = FreeLooks(chain->world().scene());
      for (size_t i = 0; i < looks.size() && i < was.size(); ++i) {
        looks[i]->m_XAxis.Value = was[i].x;
        looks[i]->m_YAxis.Value = was[i].y;
      }
    }
    const double reached = chain->Moment();
    const std::string what = run.name + ": rewound at " + Fixed(pressed) + " s (" + pressedIn + ") to " +
                             Fixed(reached) + " s (" + original.frames[original.FrameAt(reached)].ability + "), " +
                             ActiveName(s) + " on release: ";

    std::string impossible = ImpossibleCharacterState(*s);
    // With RETRO_REWIND_TRACE set, a moment that goes wrong prints the replay beside the original,
    // frame by frame.
    const bool tracing = std::getenv("RETRO_REWIND_TRACE") != nullptr;
    std::string trace;
    const auto traceLine = [&](const std::string& when) {
      const Original::Frame& was = original.frames[original.FrameAt(chain->Moment())];
      trace += "    " + when + " " + Where(s->transform().position()) + " " + ActiveName(s) + " " + MoveOf(s) +
               "\n      was " + Where(original.PositionAt(chain->Moment())) + " " + was.ability + " " + was.move + "\n";
    };
    if (tracing) traceLine("release");
    float worst = 0;
    double worstAfter = 0, offAt = -1, worldAt = -1;
    std::string worldMiss;
    while (chain->Moment() < reached + settings.follow - kTick) {
      frame();
      if (impossible.empty()) impossible = ImpossibleCharacterState(*s);
      const float off = glm::distance(s->transform().position(), original.PositionAt(chain->Moment()));
      if (tracing) traceLine("+" + Fixed(chain->Moment() - reached) + (impossible.empty() ? "" : " !! " + impossible));
      if (off > worst) {
        worst = off;
        worstAfter = chain->Moment() - reached;
      }
      if (off > settings.pathTolerance && offAt < 0) offAt = chain->Moment() - reached;
      if (worldMiss.empty()) {
        worldMiss = WorldMiss(chain->world().scene(), probes, original, original.FrameAt(chain->Moment()));
        if (!worldMiss.empty()) {
          worldAt = chain->Moment() - reached;
          worldMiss += " " + Fixed(worldAt) + " s after the release";
        }
      }
    }
    ++out.tried;
    if (tracing && (!impossible.empty() || worst > settings.pathTolerance || !worldMiss.empty()))
      std::printf("%s%s\n%s", what.c_str(), impossible.c_str(), trace.c_str());
    if (!impossible.empty()) note(out.broken, what + impossible);
    const bool pathHeld = impossible.empty() && worst <= settings.pathTolerance;
    if (pathHeld) ++out.pathHeld;
    if (!worldMiss.empty()) ++out.worldMissed;
    if (pathHeld && worldMiss.empty()) {
      ++out.matched;
    } else if (impossible.empty()) {
      // A platform or a hazard that went elsewhere takes the path with it: that moment is the
      // world's to answer for, not the character's.
      const bool worldsFault = worldAt >= 0 && offAt >= 0 && worldAt <= offAt;
      if (worldsFault) ++out.worldFirst;
      const std::string offBy = worst > settings.pathTolerance ? "off the path by " + Fixed(worst) + " m " +
                                                                     Fixed(worstAfter) + " s after the release"
                                                               : "";
      note(out.offPath, what + (worldMiss.empty() ? offBy : worldMiss + (offBy.empty() ? "" : ", then " + offBy)));
    }
  }
  return out;
}

}  // namespace testing_support
