#include "support/RewindAnywhere.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"
#include "game/character/ThirdPersonSystem.h"
#include "game/events/Globals.h"
#include "game/flow/GameController.h"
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
#include "support/LevelWorld.h"

namespace testing_support {

namespace {

constexpr double kFrame = 1.0 / 60.0;
// A rewind must reach back this much less than the history holds (frames).
constexpr int kHistoryMargin = 6;

using Snapshot = std::vector<Reading>;  // sorted by key

const Reading* Find(const Snapshot& s, const std::string& key) {
  auto it = std::lower_bound(s.begin(), s.end(), key, [](const Reading& r, const std::string& k) { return r.key < k; });
  return it != s.end() && it->key == key ? &*it : nullptr;
}

std::string Describe(const Reading* r) {
  if (!r) return "absent";
  std::ostringstream o;
  o << "state " << r->state << " at (" << r->position.x << ", " << r->position.y << ", " << r->position.z << ")";
  return o.str();
}

// ---- the script ----

bool IsRewind(const engine::InputAction& a) {
  using K = engine::InputAction::Kind;
  return ((a.kind == K::KeyDown || a.kind == K::KeyUp) && a.name == "T") ||
         ((a.kind == K::Press || a.kind == K::Release) && a.name == "TimeRewind");
}

struct Script {
  struct Due {
    int64_t frame;
    engine::InputAction action;
  };
  std::vector<Due> input;                         // everything but the rewind button
  std::vector<std::pair<int64_t, bool>> rewinds;  // frame, pressed (else released)

  static Script Load(const std::string& file) {
    Script s;
    const engine::InputScript script = engine::InputScript::Load(
        std::string(RETRO_SOURCE_ASSETS) + "/../tests/scenarios/" + file, engine::Input::map());
    int64_t last = 0;
    for (const engine::InputAction& a : script.actions()) {
      // As the script player has it: a frame never before the one listed ahead of it.
      last = std::max(last, a.atTime ? engine::InputScriptPlayer::FrameAt(a.time, kFrame) : a.frame);
      if (IsRewind(a))
        s.rewinds.push_back(
            {last, a.kind == engine::InputAction::Kind::KeyDown || a.kind == engine::InputAction::Kind::Press});
      else
        s.input.push_back({last, a});
    }
    return s;
  }
};

// What the script holds down as a frame starts: axes, buttons and keys.
struct Held {
  std::map<std::string, float> axes;
  std::set<std::string> buttons, keys;

  void Take(const engine::InputAction& a) {
    using K = engine::InputAction::Kind;
    switch (a.kind) {
      case K::Axis: axes[a.name] = a.value; break;
      case K::Press: buttons.insert(a.name); break;
      case K::Release: buttons.erase(a.name); break;
      case K::KeyDown: keys.insert(a.name); break;
      case K::KeyUp: keys.erase(a.name); break;
      default: break;  // pointers and taps are moments, not held
    }
  }
  static Held At(const Script& s, int64_t frame) {
    Held h;
    for (const Script::Due& d : s.input)
      if (d.frame <= frame) h.Take(d.action);
    return h;
  }
};

// ---- one play of the scene ----

class Play {
 public:
  Play(const RewindAnywhereCase& c, const Script& script) : case_(c), script_(script) {
    world_.frameDt = kFrame;
    if (c.prepare) c.prepare();
    world_.Load(c.scene, c.skipOverview);
    controller_ = world_.scene().FindObjectOfType<TimeRewindController>();
    game_ = world_.scene().FindObjectOfType<GameController>();
    if (controller_)
      controller()->SetRewindInputSource([this] { return TimeRewindController::RewindInput{press_, release_}; });
  }

  engine::Scene& scene() { return world_.scene(); }
  // Null once the level has gone (cleared, left for the next scene).
  TimeRewindController* controller() const { return controller_.get(); }
  int frames() const { return static_cast<int>(fixedTimes_.size()); }

  // One frame played as the first run played frame `m` of the script (its input, its rewinds).
  Snapshot Step(int64_t m, bool read = true) {
    for (; next_ < script_.input.size() && script_.input[next_].frame <= m; ++next_) {
      held_.Take(script_.input[next_].action);
      world_.input->Apply(script_.input[next_].action);
    }
    bool press = false, release = false;
    for (const auto& [frame, pressed] : script_.rewinds)
      if (frame == m) (pressed ? press : release) = true;
    return Frame(press, release, read);
  }
  // One frame without the script: holding the rewind, or pressing or letting go of it.
  Snapshot Frame(bool press, bool release, bool read = true) {
    press_ = press;
    release_ = release;
    // A level allows a few rewinds; here every press counts.
    if (press) Globals::gRewindUsage = 0;
    world_.Step();
    press_ = release_ = false;
    fixedTimes_.push_back(engine::Time::fixedTime());
    const TimeRewindController* c = controller();
    if (c && !c->mIsRewinding() && !c->timeline().empty() &&
        (samples_.empty() || samples_.back().first != c->timeline().newestTime()))
      samples_.push_back({c->timeline().newestTime(), frames() - 1});
    return read ? Read() : Snapshot{};
  }
  // Sets the input to what the script holds as frame `m` starts, and plays on from there.
  void ResumeScriptAt(int64_t m) {
    const Held target = Held::At(script_, m);
    for (const auto& [axis, value] : target.axes)
      if (!held_.axes.count(axis) || held_.axes[axis] != value) world_.input->SetAxis(axis, value);
    for (const auto& [axis, value] : held_.axes)
      if (!target.axes.count(axis) && value != 0.0f) world_.input->SetAxis(axis, 0.0f);
    for (const std::string& b : held_.buttons)
      if (!target.buttons.count(b)) world_.input->Release(b);
    for (const std::string& b : target.buttons)
      if (!held_.buttons.count(b)) world_.input->Press(b);
    for (const std::string& k : held_.keys)
      if (!target.keys.count(k)) world_.input->KeyUp(k);
    for (const std::string& k : target.keys)
      if (!held_.keys.count(k)) world_.input->KeyDown(k);
    held_ = target;
    next_ = 0;
    while (next_ < script_.input.size() && script_.input[next_].frame <= m) ++next_;
  }
  // The frame of this play that took the sample stamped `t` (a rewind ends on a sample), or the
  // last frame whose physics clock had not passed it.
  int FrameOfSample(double t) const {
    for (auto it = samples_.rbegin(); it != samples_.rend(); ++it)
      if (it->first == t) return it->second;
    auto it = std::upper_bound(fixedTimes_.begin(), fixedTimes_.end(), t);
    return it == fixedTimes_.begin() ? 0 : static_cast<int>(it - fixedTimes_.begin()) - 1;
  }
  bool Rewindable() const {
    const TimeRewindController* c = controller();
    const GameController* game = game_.get();
    return c && c->m_Enabled && !c->mIsRewinding() && game && game->m_CurrentGameState == EGameState::RUNNING;
  }

 private:
  Snapshot Read() {
    Snapshot s;
    for (const Probe& p : case_.probes) p.read(world_.scene(), s);
    std::sort(s.begin(), s.end(), [](const Reading& a, const Reading& b) { return a.key < b.key; });
    return s;
  }

  const RewindAnywhereCase& case_;
  const Script& script_;
  LevelWorld world_;
  engine::Ref<TimeRewindController> controller_;
  engine::Ref<GameController> game_;
  bool press_ = false, release_ = false;
  size_t next_ = 0;  // the script's next input action
  Held held_;
  std::vector<double> fixedTimes_;               // per frame played, the physics clock at its end
  std::vector<std::pair<double, int>> samples_;  // the rewind's samples: stamp, frame that took it
};

// ---- the first run ----

struct FirstRun {
  std::vector<Snapshot> frames;
  std::vector<char> rewindable;  // a rewind could start after this frame
  std::vector<int> historyFrom;  // the frame the history reaches back to (the script's last release)

  // Whether `got` is what this run read at frame `m`, give or take `slack` frames; else why not.
  bool Matches(const Snapshot& got, int m, int slack, std::string* why, float reachScale = 1.0f) const {
    const int lo = std::max(0, m - slack), hi = std::min(static_cast<int>(frames.size()) - 1, m + slack);
    std::set<std::string> keys;
    for (const Reading& r : got) keys.insert(r.key);
    if (m >= 0 && m < static_cast<int>(frames.size()))
      for (const Reading& r : frames[m]) keys.insert(r.key);
    for (const std::string& key : keys) {
      const Reading* g = Find(got, key);
      bool ok = false;
      for (int f = lo; f <= hi && !ok; ++f) {
        const Reading* o = Find(frames[f], key);
        ok = (!g && !o) ||
             (g && o && g->state == o->state && glm::length(g->position - o->position) <= g->reach * reachScale);
        // A frame or two late in going (a shot that hits the character a frame later) it is
        // still on its way: on from where it last was, as it was moving.
        const Reading* before = f > 0 ? Find(frames[f - 1], key) : nullptr;
        const Reading* after = f + 1 < static_cast<int>(frames.size()) ? Find(frames[f + 1], key) : nullptr;
        if (!ok && g && o && before && g->state == o->state && (!after || after->state != o->state))
          for (int j = 1; j <= slack && !ok; ++j)
            ok = glm::length(g->position - (o->position + (o->position - before->position) * static_cast<float>(j))) <=
                 g->reach * reachScale;
      }
      if (!ok) {
        *why = key + ": " + Describe(g) + "; the first run then";
        for (int f = lo; f <= hi; ++f)
          *why += (f == m ? " [" : " ") + Describe(Find(frames[f], key)) + (f == m ? "]" : "");
        return false;
      }
    }
    return true;
  }
};

struct Moment {
  int start;  // the first run's frame after which the rewind is pressed
  float length;
};

}  // namespace

// ---- probes ----

Probe CharacterProbe(float reach) {
  return {"character", [reach](engine::Scene& scene, std::vector<Reading>& out) {
            engine::SceneObject* player = scene.FindWithTag("Player");
            if (!player) return;
            Reading r{"character", 0, player->transform().position(), reach};
            if (auto* system = player->GetComponent<Varnhal::ThirdPersonSystem::ThirdPersonSystem>())
              r.state = static_cast<int>(system->m_CurrentRewindState);
            out.push_back(r);
          }};
}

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

// ---- the run ----

std::string RewindAnywhereResult::Report() const {
  std::ostringstream o;
  o << scene << ": " << matched << " of " << tried << " moments matched ("
    << static_cast<int>(std::lround(100.0 * share())) << " %), " << restarts << " restarts";
  for (const std::string& m : misses) o << "\n  " << m;
  return o.str();
}

RewindAnywhereResult RunRewindAnywhere(const RewindAnywhereCase& c) {
  RewindAnywhereResult result;
  result.scene = c.scene;
  const Script script = Script::Load(c.script);
  const int total = static_cast<int>(std::ceil(c.seconds / kFrame));
  const int follow = static_cast<int>(std::lround(c.follow / kFrame));

  FirstRun first;
  {
    Play play(c, script);
    int historyFrom = 0;
    for (int m = 0; m < total; ++m) {
      first.frames.push_back(play.Step(m));
      for (const auto& [frame, pressed] : script.rewinds)
        if (frame == m && !pressed) historyFrom = m;
      first.rewindable.push_back(play.Rewindable());
      first.historyFrom.push_back(historyFrom);
    }
  }
  // A rewind pressed after frame `start` and reaching back `back` frames, followed to its end.
  auto fits = [&](int start, int back) {
    const int from = start - back - c.slackFrames - kHistoryMargin, to = start - back + follow + c.slackFrames;
    if (from < 0 || to >= total || first.historyFrom[start] > from) return false;
    for (int f = from; f <= std::max(to, start); ++f)
      if (!first.rewindable[f] || first.historyFrom[f] != first.historyFrom[start]) return false;
    return true;
  };

  std::mt19937 rng(c.seed);
  std::uniform_int_distribution<int> gap(0, 90), phase(0, 180);
  std::uniform_int_distribution<size_t> pick(0, c.lengths.size() - 1);
  // A play that has drifted from the first run by more than half of what a moment may (rewinds
  // put steps and shots a frame or two off, and that adds up) starts again before its next moment,
  // so that every moment starts from about where the first run stood.
  constexpr float kDrift = 0.5f;
  for (int pass = 0; pass < 12 && result.tried < c.moments; ++pass) {
    auto play = std::make_unique<Play>(c, script);
    if (!play->controller()) break;
    int offset = 0;  // this play's frame + offset = the first run's frame it stands at
    bool drifted = false;
    int earliest = phase(rng);
    auto at = [&] { return play->frames() + offset; };
    auto track = [&](const Snapshot& got) {
      std::string ignored;
      if (!drifted && !first.Matches(got, at() - 1, c.slackFrames, &ignored, kDrift)) drifted = true;
    };
    while (result.tried < c.moments) {
      // The next moment: a length, and a start a while after the last one was followed.
      const float length = c.lengths[pick(rng)];
      const int back = static_cast<int>(std::ceil(length / kFrame));
      int start = earliest + back + kHistoryMargin + c.slackFrames + gap(rng);
      while (start < total && !fits(start, back)) ++start;
      if (start >= total) break;

      // Play on to it, from the first frame again if the play has drifted.
      while (!drifted && at() <= start) track(play->Step(at()));
      if (drifted) {
        ++result.restarts;
        play.reset();
        play = std::make_unique<Play>(c, script);
        offset = 0;
        drifted = false;
        while (at() < start) play->Step(at(), false);
        play->Step(at());
      }

      // Rewind by `length` of the timeline and let go.
      TimeRewindController& controller = *play->controller();
      const double target = controller.timeline().newestTime() - length;
      play->Frame(true, false, false);
      const int pressedAt = play->frames() - 1;
      for (int guard = 0; controller.mIsRewinding() && controller.GetCurrentTime() > target && guard < 100 * back;
           ++guard)
        play->Frame(false, false, false);
      const bool held = controller.mIsRewinding();
      Snapshot last = play->Frame(false, true);
      // The frame of this play that took the sample the world went back to, and so of the first run.
      const int m0 = std::min(play->FrameOfSample(controller.GetCurrentTime()), pressedAt) + offset;
      offset = m0 - (play->frames() - 1);
      play->ResumeScriptAt(m0 + 1);

      std::ostringstream what;
      what << "rewind after " << start * kFrame << " s by " << length << " s (to " << m0 * kFrame << " s): ";
      std::string why = "the rewind ended by itself";
      bool matched = held && first.Matches(last, m0, c.slackFrames, &why);
      track(last);
      for (int n = 1; matched && n <= follow; ++n) {
        last = play->Step(at());
        track(last);
        if (!first.Matches(last, at() - 1, c.slackFrames, &why)) {
          matched = false;
          what << n * kFrame << " s after the release, ";
        }
      }
      ++result.tried;
      if (matched)
        ++result.matched;
      else
        result.misses.push_back(what.str() + why);
      drifted = drifted || !matched;
      earliest = m0 + follow;
    }
  }
  return result;
}

}  // namespace testing_support
