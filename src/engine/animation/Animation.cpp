/*
 * Keeps one play state per clip, moves the playing ones through time, writes their curve values to
 * the object and calls the events they pass. Describe reads the clips and builds the states;
 * OnEnable joins the scene's AnimationSystem, whose calls to Advance drive the rest. Within
 * Advance the times move first, then Sample writes the values, then finished clips stop, and the
 * events are called last. The states point into clips and libraryClips_, so they must be rebuilt
 * whenever either changes.
 */
#include "engine/animation/Animation.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorGraph.h"
#include "engine/animation/PropertyWriter.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Animation);

using Wrap = AnimationClip::Wrap;

Animation::Animation() = default;
Animation::~Animation() = default;

void Animation::Describe(Fields& f) {
  std::string libraryBefore = library;
  f("clip", clip);
  f("clips", clips);
  f("library", library);
  f("playAutomatically", playAutomatically);
  f("wrapMode", wrapMode);
  f("speed", speed);
  f("animatePhysics", animatePhysics);
  f("unscaledTime", unscaledTime);
  if (f.reading()) {
    for (size_t i = 0; i < clips.size(); ++i)
      f.Require(!clips[i].name.empty(), "clips", "clip " + std::to_string(i) + " needs a name");
    // The library is loaded again when its name changed, or when an earlier attempt left nothing,
    // so a failed load is retried at the next read.
    if (library != libraryBefore || (!library.empty() && !libraryClips_)) {
      libraryClips_.reset();
      if (!library.empty()) {
        try {
          libraryClips_ = AnimatorGraph::LoadClips(library);
        } catch (const GraphError& e) {
          f.Require(false, "library", e.what());
        }
      }
    }
    // Comes after both clip sources are settled, since reading may have moved the clips the old
    // states point to.
    BuildStates();
    bool found = clip.empty();
    for (const State& s : states_) found |= s.name == clip;
    f.Require(found, "clip", "no clip named \"" + clip + "\"");
  }
  f.Method("Play", [this](const MethodArg& a) { a.String().empty() ? Play() : Play(a.String()); });
  f.Method("Stop", [this](const MethodArg& a) { a.String().empty() ? Stop() : Stop(a.String()); });
}

// Speed and wrap mode carry over to the new state of the same name, but time and playing do not,
// so a rebuild stops playback. Inline clips are added before library clips, and GetState returns
// the first match, so an inline clip hides a library clip of the same name.
void Animation::BuildStates() {
  std::vector<State> old = std::move(states_);
  states_.clear();
  auto add = [&](const AnimationClip& c) {
    State s;
    s.clip = &c;
    s.name = c.name;
    for (const State& o : old)
      if (o.name == c.name) s.speed = o.speed, s.wrapMode = o.wrapMode;
    states_.push_back(s);
  };
  for (const AnimationClip& c : clips) add(c);
  if (libraryClips_)
    for (const AnimationClip& c : libraryClips_->clips) add(c);
  // Sample handed the writer references to the old clips, so what it holds is dropped with them.
  if (writer_) writer_->Clear();
}

void Animation::OnCreate() {
  // Covers clips that were filled in without Describe reading them.
  if (states_.empty() && (!clips.empty() || libraryClips_)) BuildStates();
}

void Animation::OnEnable() {
  scene().System<AnimationSystem>().Add(*this);
  registered_ = true;
  // OnDisable leaves the states alone, so a clip that was playing then carries on here instead of
  // being restarted.
  if (playAutomatically && !clip.empty() && !isPlaying()) Play();
}

void Animation::OnDisable() {
  if (registered_) scene().System<AnimationSystem>().Remove(*this);
  registered_ = false;
}

Animation::State* Animation::GetState(const std::string& name) {
  for (State& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animation::Play() { return Play(clip); }

// An unknown name returns false and leaves the other clips playing.
bool Animation::Play(const std::string& name) {
  State* target = GetState(name);
  if (!target) {
    Log::Warning("Animation on \"" + object().name() + "\": no clip \"" + name + "\"");
    return false;
  }
  for (State& s : states_)
    if (&s != target) s.playing = false;
  if (!target->playing) {
    target->playing = true;
    target->fresh = true;
    // Playing backwards starts from the end: at speed -1 a 2 second clip begins at 2. The fresh
    // flag lets the first Advance include events at exactly this starting time.
    target->time = target->speed * speed < 0 ? target->length() : 0.0f;
  }
  return true;
}

// Writes nothing to the object, which keeps the values last applied.
void Animation::Stop() {
  for (State& s : states_) s.playing = false, s.time = 0;
}

void Animation::Stop(const std::string& name) {
  if (State* s = GetState(name)) s->playing = false, s->time = 0;
}

bool Animation::IsPlaying(const std::string& name) const {
  for (const State& s : states_)
    if (s.name == name) return s.playing;
  return false;
}

bool Animation::isPlaying() const {
  for (const State& s : states_)
    if (s.playing) return true;
  return false;
}

// The state's own setting comes first, then the clip's, then the player's, then the clip's loop
// flag. The result is never Default, so callers need not handle it.
Wrap Animation::WrapOf(const State& s) const {
  Wrap w = s.wrapMode != Wrap::Default ? s.wrapMode : s.clip->wrapMode;
  if (w == Wrap::Default) w = wrapMode;
  if (w == Wrap::Default) w = s.clip->loop ? Wrap::Loop : Wrap::Once;
  return w;
}

namespace {

// Folds an unbounded time into 0 to len and back. With len 2, time 3 gives 4 - 3 = 1, and time -1
// becomes 3 and so also gives 1. len must be above 0.
float PingPong(float t, float len) {
  float cycle = std::fmod(t, 2 * len);
  if (cycle < 0) cycle += 2 * len;
  return cycle <= len ? cycle : 2 * len - cycle;
}

}  // namespace

void Animation::Sample() {
  if (!writer_) writer_ = std::make_unique<PropertyWriter>(object());
  writer_->Begin();
  for (const State& s : states_) {
    if (!s.playing) continue;
    Wrap w = WrapOf(s);
    float t = w == Wrap::PingPong ? PingPong(s.time, s.length()) : s.clip->LocalTime(s.time, w == Wrap::Loop);
    for (const auto& pc : s.clip->properties) writer_->Accumulate(writer_->Bind(*s.clip, pc), pc.curve.Evaluate(t));
  }
  writer_->Apply();
}

// Events are gathered here and called at the very end, so that a handler sees this step's values
// and may call Play or Stop without the clean-up of finished clips undoing it.
void Animation::Advance(float dt) {
  std::vector<std::pair<const AnimationClip*, std::vector<const AnimationClip::Event*>>> due;
  std::vector<State*> finished;
  for (State& s : states_) {
    if (!s.playing) continue;
    Wrap w = WrapOf(s);
    float len = s.length();
    float t0 = s.time;
    float t1 = t0 + dt * s.speed * speed;
    std::vector<const AnimationClip::Event*> events;
    if (w == Wrap::Loop) {
      s.clip->EventsBetween(t0, t1, s.fresh, true, events);
    } else if (w == Wrap::PingPong) {
      // Split the step where it turns round.
      double k0 = std::floor(t0 / len), k1 = std::floor(t1 / len);
      if (k0 == k1) {
        s.clip->EventsBetween(PingPong(t0, len), PingPong(t1, len), s.fresh, false, events);
      } else {
        // The turn is the cycle boundary between the two times, whichever way time runs. With len
        // 2, a step from 1.5 to 2.5 turns at 2 and becomes 1.5 to 2, then 2 to 1.5. The second
        // part leaves out its start, or an event at the turn would be called twice.
        double turn = t1 > t0 ? k1 * len : k0 * len;
        s.clip->EventsBetween(PingPong(t0, len), PingPong(static_cast<float>(turn), len), s.fresh, false, events);
        s.clip->EventsBetween(PingPong(static_cast<float>(turn), len), PingPong(t1, len), false, false, events);
      }
    } else {
      // The clamped time is stored, so a clip held at its end has no further range to pass and
      // repeats no events.
      t1 = math::Clamp(t1, 0.0f, len);
      s.clip->EventsBetween(t0, t1, s.fresh, false, events);
      // Without the last test, a clip still at time 0 would count as finished on a step of zero
      // length.
      if (w == Wrap::Once && (t1 >= len || t1 <= 0) && t1 != t0) finished.push_back(&s);
    }
    s.time = t1;
    s.fresh = false;
    if (!events.empty()) due.push_back({s.clip, std::move(events)});
  }
  // Must run before the finished clips are stopped: Sample skips stopped clips, and the last frame
  // would not be written.
  Sample();
  for (State* s : finished) {
    s->playing = false;
    s->time = 0;
  }
  // A handler may add or destroy components, so the list is copied first and each entry is checked
  // again just before its call.
  std::vector<Ref<Component>> targets;
  for (auto& c : object().components()) targets.emplace_back(c.get());
  for (auto& [c, events] : due)
    for (const AnimationClip::Event* ev : events) {
      bool received = false;
      for (auto& r : targets) {
        Component* comp = r.get();
        if (!comp || comp->destroyed() || !comp->created()) continue;
        Scene::Guard(*comp, "animation event", [&] { received |= comp->InvokeMethod(ev->function, ev->arg); });
      }
      if (!received)
        Log::Warning("animation event \"" + ev->function + "\" of clip \"" + c->name + "\" on \"" + object().name() +
                     "\" has no receiver");
    }
}

}  // namespace engine
