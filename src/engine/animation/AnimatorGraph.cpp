/*
 * Turns the JSON text of an animation graph into a shared, read-only AnimatorGraph and evaluates
 * the blends inside it. Load looks in a mutex-guarded cache and on a miss hands the file's text to
 * Parse, which runs a GraphReader over clips, parameters and layers in that order, because layers
 * refer to the other two by name. Those names become clip pointers and indices, so playback needs
 * no lookups for them. Reading stops at the first error with an exception, and no partly read
 * graph is returned or cached.
 */
#include "engine/animation/AnimatorGraph.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Math.h"

namespace engine {

using json = nlohmann::json;

// Bytes are read as unsigned char so that values above 127 mix in as 128 to 255 instead of being
// sign-extended. The unsigned product wraps by definition, and after the cast to int a hash can be
// negative.
int AnimatorHash(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ---- motions ----

void AnimatorGraph::Motion::ChildWeights(const std::vector<float>& params, std::vector<float>& w) const {
  // params must be indexed like the graph's parameters, and positions must run parallel to
  // children. The vector is resized and zeroed first, so a reused one carries nothing over; with
  // no children it comes back empty.
  size_t n = children.size();
  w.assign(n, 0.0f);
  if (n == 0) return;
  if (n == 1) {
    w[0] = 1;
    return;
  }
  if (kind == Kind::Blend1D) {
    // An axis without a parameter (index -1) reads as 0.
    float x = parameterX >= 0 ? params[parameterX] : 0.0f;
    // Beyond either end the outermost child takes all the weight, so nothing is extrapolated. This
    // relies on ascending thresholds, which GraphReader::Motion enforces.
    if (x <= positions.front().x) {
      w.front() = 1;
      return;
    }
    if (x >= positions.back().x) {
      w.back() = 1;
      return;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      float a = positions[i].x, b = positions[i + 1].x;
      if (x >= a && x <= b) {
        // With thresholds -1 and 1 and x = 0.5, t is 1.5 / 2 = 0.75, so the children weigh 0.25
        // and 0.75 and the rest stay at zero.
        float t = b > a ? (x - a) / (b - a) : 0.0f;
        w[i] = 1 - t;
        w[i + 1] = t;
        return;
      }
    }
    return;
  }
  // Gradient band interpolation: each child's weight falls off across the band toward each other
  // child, so a point on a child gets exactly that child, and between two children it is linear.
  glm::vec2 p(parameterX >= 0 ? params[parameterX] : 0.0f, parameterY >= 0 ? params[parameterY] : 0.0f);
  float total = 0;
  for (size_t i = 0; i < n; ++i) {
    float h = 1.0f;
    for (size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      glm::vec2 d = positions[j] - positions[i];
      float len2 = glm::dot(d, d);
      // Two children at one point have no band between them, and dividing by their zero distance
      // must be avoided.
      if (len2 <= 0) continue;
      // The dot product over len2 is how far p lies along the way from child i to child j: 0 at i,
      // 1 at j. The smallest result over the other children wins, so the closest competing band
      // limits the weight.
      h = std::min(h, 1.0f - glm::dot(p - positions[i], d) / len2);
    }
    w[i] = std::max(h, 0.0f);
    total += w[i];
  }
  // Raw weights can add up to more than 1. Children at (0,0), (1,0) and (0,1) with p at (0.5,0.5)
  // each get 0.5, a total of 1.5, and the division makes each one third.
  if (total > 1e-6f) {
    for (float& x : w) x /= total;
    return;
  }
  // With a total too small to divide by, the nearest child gets everything; on a tie the lower
  // index stays, since the comparison is strict.
  size_t best = 0;
  for (size_t i = 1; i < n; ++i)
    if (glm::length(positions[i] - p) < glm::length(positions[best] - p)) best = i;
  w.assign(n, 0.0f);
  w[best] = 1;
}

// Blends recurse through their children, so nested blends are measured at the same parameter
// values. The result is never zero or negative for a blend: a sum of 1e-6 or less becomes 1
// second.
float AnimatorGraph::Motion::Length(const std::vector<float>& params) const {
  switch (kind) {
    case Kind::None: return 1.0f;
    case Kind::Clip: return clip->length;
    default: break;
  }
  std::vector<float> w;
  ChildWeights(params, w);
  float len = 0;
  // A child without a motion is skipped rather than counted at the 1 second it would report for
  // itself. At weights 0.5 and 0.5, an empty child and a 2 second clip give 1 second.
  for (size_t i = 0; i < children.size(); ++i)
    if (w[i] > 0 && children[i].kind != Kind::None) len += w[i] * children[i].Length(params);
  return len > 1e-6f ? len : 1.0f;
}

// Only the first child that has a motion is asked, and its answer stands for the whole blend. A
// blend whose children are all empty does not loop.
bool AnimatorGraph::Motion::Loops() const {
  if (kind == Kind::Clip) return clip->loop;
  for (const Motion& c : children)
    if (c.kind != Kind::None) return c.Loops();
  return false;
}

// ---- reading ----

namespace {

// Reads one JSON document into the graph it is given by reference, which must outlive the reader.
// Clips and Parameters have to run before Layers, because motions search clips_ and both motions
// and transitions look up g_.parameters. The path strings passed along serve only error messages,
// such as layers[0].states[2].motion.
class GraphReader {
 public:
  GraphReader(AnimatorGraph& g, std::string file) : g_(g), file_(std::move(file)) {}

  // Marked noreturn because callers rely on it: code after a failed check uses the value as valid,
  // and Clip has no return after its call.
  [[noreturn]] void Fail(const std::string& path, const std::string& message) const {
    throw GraphError(file_ + ": " + (path.empty() ? "" : path + ": ") + message);
  }

  // Unknown keys are errors, so a misspelt optional field is reported instead of silently falling
  // back to its default.
  void Keys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const {
    if (!j.is_object()) Fail(path, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok |= it.key() == a;
      if (!ok) Fail(Join(path, it.key()), "unknown field");
    }
  }
  static std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
  }
  static std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

  // The default covers only an absent key. A key that is present with another type, null included,
  // fails even when the field is optional; Number and Bool follow the same rule.
  std::string String(const json& j, const char* key, const std::string& path, bool required,
                     const std::string& otherwise = "") const {
    auto it = j.find(key);
    if (it == j.end()) {
      if (required) Fail(Join(path, key), "missing");
      return otherwise;
    }
    if (!it->is_string()) Fail(Join(path, key), "expected a string");
    return it->get<std::string>();
  }
  float Number(const json& j, const char* key, const std::string& path, float otherwise) const {
    auto it = j.find(key);
    if (it == j.end()) return otherwise;
    if (!it->is_number()) Fail(Join(path, key), "expected a number");
    float v = 0;
    if (!JsonFile::FiniteFloat(*it, &v)) Fail(Join(path, key), "expected a finite number");
    return v;
  }
  bool Bool(const json& j, const char* key, const std::string& path, bool otherwise) const {
    auto it = j.find(key);
    if (it == j.end()) return otherwise;
    if (!it->is_boolean()) Fail(Join(path, key), "expected true or false");
    return it->get<bool>();
  }

  // Field errors from the clip's own Describe are rethrown as GraphError with the clip's path in
  // front, so callers have one exception type to handle. The clip is appended only after it has
  // been read completely and has a name.
  void ReadClip(const json& j, const std::string& path, ClipLibrary& into) const {
    AnimationClip clip;
    try {
      Fields f = Fields::Reader(&j, {});
      clip.Describe(f);
      f.FinishObject();
    } catch (const FieldError& e) {
      Fail(path + (e.field.empty() ? "" : "." + e.field), e.what());
    }
    if (clip.name.empty()) Fail(path + ".name", "a clip needs a name");
    into.clips.push_back(std::move(clip));
  }

  void Clips(const json& root) {
    auto it = root.find("clips");
    if (it == root.end()) return;
    // A single value is accepted in place of a list and wrapped into one, so the loop handles both
    // forms; its error path is then plain "clips" without an index.
    json list = it->is_array() ? *it : json::array({*it});
    auto inlineClips = std::make_shared<ClipLibrary>();
    for (size_t i = 0; i < list.size(); ++i) {
      std::string path = it->is_array() ? Index("clips", i) : "clips";
      const json& e = list[i];
      if (e.is_string()) {
        try {
          // The library's own error already names its file; catching it here adds which entry of
          // this graph asked for it.
          libraries_.push_back(AnimatorGraph::LoadClips(e.get<std::string>()));
        } catch (const GraphError& err) {
          Fail(path, err.what());
        }
      } else if (e.is_object()) {
        ReadClip(e, path, *inlineClips);
      } else {
        Fail(path, "expected the name of a clip library or a clip");
      }
    }
    if (!inlineClips->clips.empty()) libraries_.push_back(inlineClips);
    // Pointers are collected only now that the inline library is complete, since a further
    // push_back could reallocate its clips and leave them dangling. Names must be unique across
    // all libraries together, so listing a non-empty library twice fails too.
    std::set<std::string> names;
    for (auto& lib : libraries_)
      for (const AnimationClip& c : lib->clips) {
        if (!names.insert(c.name).second) Fail("clips", "two clips are named \"" + c.name + "\"");
        clips_.push_back(&c);
      }
  }

  // The position in g_.parameters is the index that motions, conditions and states store, so the
  // order must not change after this.
  void Parameters(const json& root) {
    auto it = root.find("parameters");
    if (it == root.end()) return;
    if (!it->is_array()) Fail("parameters", "expected a list");
    for (size_t i = 0; i < it->size(); ++i) {
      std::string path = Index("parameters", i);
      const json& p = (*it)[i];
      Keys(p, path, {"name", "type", "default"});
      AnimatorGraph::Parameter par;
      par.name = String(p, "name", path, true);
      std::string type = String(p, "type", path, false, "float");
      if (type == "float")
        par.type = AnimatorGraph::ParameterType::Float;
      else if (type == "int")
        par.type = AnimatorGraph::ParameterType::Int;
      else if (type == "bool")
        par.type = AnimatorGraph::ParameterType::Bool;
      else if (type == "trigger")
        par.type = AnimatorGraph::ParameterType::Trigger;
      else
        Fail(path + ".type", "expected float, int, bool or trigger");
      if (auto d = p.find("default"); d != p.end()) {
        if (d->is_boolean())
          par.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
        else if (!d->is_number())
          Fail(path + ".default", "expected a number or true/false");
        else if (!JsonFile::FiniteFloat(*d, &par.defaultValue))
          Fail(path + ".default", "expected a finite number");
        // Int defaults are rounded to a whole number, halves away from zero: 2.5 becomes 3 and
        // -2.5 becomes -3.
        if (par.type == AnimatorGraph::ParameterType::Int) par.defaultValue = std::round(par.defaultValue);
      }
      if (g_.FindParameter(par.name) >= 0) Fail(path + ".name", "two parameters are named \"" + par.name + "\"");
      g_.parameters.push_back(par);
    }
  }

  // Resolves a name to its index in g_.parameters. With numeric set, bools and triggers are
  // refused, as blend axes and speed multipliers need a number.
  int Parameter(const std::string& name, const std::string& path, bool numeric) const {
    int p = g_.FindParameter(name);
    if (p < 0) Fail(path, "no parameter named \"" + name + "\"");
    auto t = g_.parameters[p].type;
    if (numeric && t != AnimatorGraph::ParameterType::Float && t != AnimatorGraph::ParameterType::Int)
      Fail(path, "\"" + name + "\" is not a float or int parameter");
    return p;
  }

  const AnimationClip* Clip(const std::string& name, const std::string& path) const {
    for (const AnimationClip* c : clips_)
      if (c->name == name) return c;
    Fail(path, "no clip named \"" + name + "\"");
  }

  // Calls itself for each child, so blends nest to any depth. A JSON null gives a motion of kind
  // None, which is how a state or child says it plays nothing.
  AnimatorGraph::Motion Motion(const json& j, const std::string& path) const {
    using M = AnimatorGraph::Motion;
    M m;
    if (j.is_null()) return m;
    if (j.is_string()) {
      m.kind = M::Kind::Clip;
      m.clip = Clip(j.get<std::string>(), path);
      return m;
    }
    Keys(j, path, {"blend1d", "blend2d", "children"});
    bool is1 = j.contains("blend1d"), is2 = j.contains("blend2d");
    // Equal flags mean that both blend keys are present or neither is, and exactly one must be.
    if (is1 == is2) Fail(path, "expected a clip name, or a blend with blend1d or blend2d");
    if (is1) {
      m.kind = M::Kind::Blend1D;
      const json& p = j["blend1d"];
      if (!p.is_string()) Fail(path + ".blend1d", "expected a parameter name");
      m.parameterX = Parameter(p.get<std::string>(), path + ".blend1d", true);
    } else {
      m.kind = M::Kind::Blend2D;
      const json& p = j["blend2d"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
        Fail(path + ".blend2d", "expected two parameter names");
      m.parameterX = Parameter(p[0].get<std::string>(), path + ".blend2d", true);
      m.parameterY = Parameter(p[1].get<std::string>(), path + ".blend2d", true);
    }
    auto ch = j.find("children");
    if (ch == j.end() || !ch->is_array() || ch->empty()) Fail(path + ".children", "a blend needs a list of children");
    for (size_t i = 0; i < ch->size(); ++i) {
      std::string cp = Index(path + ".children", i);
      const json& c = (*ch)[i];
      Keys(c, cp, {"motion", "threshold", "position"});
      // A child that plays nothing must say so with an explicit null. The check also has to come
      // before c["motion"], as operator[] on a const json must not be given a missing key.
      if (!c.contains("motion")) Fail(cp + ".motion", "missing");
      m.children.push_back(Motion(c["motion"], cp + ".motion"));
      glm::vec2 pos(0.0f);
      if (m.kind == M::Kind::Blend1D) {
        if (!c.contains("threshold")) Fail(cp + ".threshold", "missing");
        pos.x = Number(c, "threshold", cp, 0);
        // Strictly increasing thresholds are what lets ChildWeights take the first and last as the
        // range and divide by the gap between neighbours.
        if (i > 0 && pos.x <= m.positions.back().x) Fail(cp + ".threshold", "thresholds must increase");
      } else {
        auto pj = c.find("position");
        if (pj == c.end() || !pj->is_array() || pj->size() != 2 || !(*pj)[0].is_number() || !(*pj)[1].is_number())
          Fail(cp + ".position", "expected [x, y]");
        if (!JsonFile::FiniteFloat((*pj)[0], &pos.x) || !JsonFile::FiniteFloat((*pj)[1], &pos.y))
          Fail(cp + ".position", "expected finite numbers");
        for (const glm::vec2& q : m.positions)
          if (q == pos) Fail(cp + ".position", "two children at one position");
      }
      m.positions.push_back(pos);
    }
    return m;
  }

  // The layer must already hold all its states, because each target is matched against them by
  // full path and stored as an index. A short name is not enough: "Falling" does not find
  // "Air.Falling".
  std::vector<AnimatorGraph::Transition> Transitions(const json& j, const std::string& path,
                                                     const AnimatorGraph::Layer& layer) const {
    std::vector<AnimatorGraph::Transition> out;
    if (!j.is_array()) Fail(path, "expected a list");
    for (size_t i = 0; i < j.size(); ++i) {
      std::string tp = Index(path, i);
      const json& t = j[i];
      Keys(t, tp, {"to", "duration", "exitTime", "offset", "conditions"});
      AnimatorGraph::Transition tr;
      std::string to = String(t, "to", tp, true);
      for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].path == to) tr.to = static_cast<int>(s);
      if (tr.to < 0) Fail(tp + ".to", "no state \"" + to + "\" in layer \"" + layer.name + "\"");
      tr.duration = Number(t, "duration", tp, 0.1f);
      if (tr.duration < 0) Fail(tp + ".duration", "must not be negative");
      // Presence is kept apart from the value, since exitTime is 1.0 both when written that way
      // and when left out.
      tr.hasExitTime = t.contains("exitTime");
      tr.exitTime = Number(t, "exitTime", tp, 1.0f);
      tr.offset = Number(t, "offset", tp, 0.0f);
      if (auto cs = t.find("conditions"); cs != t.end()) {
        if (!cs->is_array()) Fail(tp + ".conditions", "expected a list");
        for (size_t k = 0; k < cs->size(); ++k) {
          std::string cp = Index(tp + ".conditions", k);
          const json& c = (*cs)[k];
          Keys(c, cp, {"parameter", "mode", "threshold"});
          AnimatorGraph::Condition cond;
          cond.parameter = Parameter(String(c, "parameter", cp, true), cp + ".parameter", false);
          auto type = g_.parameters[cond.parameter].type;
          bool flag = type == AnimatorGraph::ParameterType::Bool || type == AnimatorGraph::ParameterType::Trigger;
          // The default mode follows the parameter's type: "if" for bools and triggers, "greater"
          // for floats and ints.
          std::string mode = String(c, "mode", cp, false, flag ? "if" : "greater");
          using Mode = AnimatorGraph::Condition::Mode;
          if (mode == "if")
            cond.mode = Mode::If;
          else if (mode == "ifNot")
            cond.mode = Mode::IfNot;
          else if (mode == "greater")
            cond.mode = Mode::Greater;
          else if (mode == "less")
            cond.mode = Mode::Less;
          else if (mode == "equals")
            cond.mode = Mode::Equals;
          else if (mode == "notEqual")
            cond.mode = Mode::NotEqual;
          else
            Fail(cp + ".mode", "expected if, ifNot, greater, less, equals or notEqual");
          bool flagMode = cond.mode == Mode::If || cond.mode == Mode::IfNot;
          // Flag modes go with flag parameters and comparisons with numbers; a mismatch in either
          // direction is refused, such as "if" on a float or "less" on a bool.
          if (flagMode != flag) Fail(cp + ".mode", "\"" + mode + "\" does not suit the parameter's type");
          if ((cond.mode == Mode::Equals || cond.mode == Mode::NotEqual) && type != AnimatorGraph::ParameterType::Int)
            Fail(cp + ".mode", "equals and notEqual compare int parameters");
          cond.threshold = Number(c, "threshold", cp, 0);
          tr.conditions.push_back(cond);
        }
      }
      if (!tr.hasExitTime && tr.conditions.empty()) Fail(tp, "a transition needs an exit time or a condition");
      out.push_back(std::move(tr));
    }
    return out;
  }

  // Builds each layer in a local object and adds it to the graph only when it is fully checked.
  // Within a layer, states come first, then transitions, then the default state, as the later
  // steps search the state list.
  void Layers(const json& root) {
    auto it = root.find("layers");
    if (it == root.end() || !it->is_array() || it->empty()) Fail("layers", "a graph needs a list of layers");
    for (size_t li = 0; li < it->size(); ++li) {
      std::string lp = Index("layers", li);
      const json& lj = (*it)[li];
      Keys(lj, lp, {"name", "weight", "ikPass", "mask", "defaultState", "states", "anyState"});
      AnimatorGraph::Layer layer;
      layer.name = String(lj, "name", lp, true);
      // With no weight given, the first layer is fully on and the layers above it start at 0.
      // Written weights are clamped to 0 to 1.
      layer.defaultWeight = math::Clamp01(Number(lj, "weight", lp, li == 0 ? 1.0f : 0.0f));
      layer.ikPass = Bool(lj, "ikPass", lp, false);
      if (auto m = lj.find("mask"); m != lj.end()) {
        if (!m->is_array()) Fail(lp + ".mask", "expected a list of bone names");
        // A layer without a mask keeps all bones, whereas an empty list leaves none. Each bone
        // sets the bit of its index, so indices 0 and 3 give 1 | 8 = 9, and repeating a bone
        // changes nothing.
        layer.mask = 0;
        for (size_t k = 0; k < m->size(); ++k) {
          int b = (*m)[k].is_string() ? HumanBoneIndex((*m)[k].get<std::string>()) : -1;
          if (b < 0) Fail(Index(lp + ".mask", k), "expected a bone name");
          layer.mask |= 1u << b;
        }
      }
      auto st = lj.find("states");
      if (st == lj.end() || !st->is_array() || st->empty()) Fail(lp + ".states", "a layer needs a list of states");
      // Names first, so transitions may point forward.
      for (size_t si = 0; si < st->size(); ++si) {
        std::string sp = Index(lp + ".states", si);
        const json& sj = (*st)[si];
        Keys(sj, sp,
             {"name", "motion", "tag", "speed", "speedParameter", "loop", "mirror", "mirrorParameter", "transitions"});
        AnimatorGraph::State s;
        s.path = String(sj, "name", sp, true);
        if (s.path.empty()) Fail(sp + ".name", "a state needs a name");
        for (const auto& o : layer.states)
          if (o.path == s.path) Fail(sp + ".name", "two states are named \"" + s.path + "\"");
        // "Air.Jump" gets the short name "Jump"; a path without a dot is its own short name. Paths
        // are unique within a layer, but short names and their hashes may repeat.
        size_t dot = s.path.rfind('.');
        s.name = dot == std::string::npos ? s.path : s.path.substr(dot + 1);
        s.tag = String(sj, "tag", sp, false);
        s.pathHash = AnimatorHash(s.path);
        s.fullPathHash = AnimatorHash(layer.name + "." + s.path);
        s.shortNameHash = AnimatorHash(s.name);
        s.tagHash = AnimatorHash(s.tag);
        s.motion = Motion(sj.contains("motion") ? sj["motion"] : json(), sp + ".motion");
        s.speed = Number(sj, "speed", sp, 1.0f);
        if (sj.contains("speedParameter"))
          s.speedParameter = Parameter(String(sj, "speedParameter", sp, true), sp + ".speedParameter", true);
        // The motion has to be read before this, as its clips supply the default loop flag when
        // the state does not set one.
        s.loop = Bool(sj, "loop", sp, s.motion.Loops());
        s.mirror = Bool(sj, "mirror", sp, false);
        if (sj.contains("mirrorParameter")) {
          s.mirrorParameter = Parameter(String(sj, "mirrorParameter", sp, true), sp + ".mirrorParameter", false);
          if (g_.parameters[s.mirrorParameter].type != AnimatorGraph::ParameterType::Bool)
            Fail(sp + ".mirrorParameter", "the mirror switch must be a bool parameter");
        }
        layer.states.push_back(std::move(s));
      }
      // Entry si of the JSON list matches layer.states[si], because the first pass either added a
      // state for each entry or threw.
      for (size_t si = 0; si < st->size(); ++si) {
        const json& sj = (*st)[si];
        if (sj.contains("transitions"))
          layer.states[si].transitions =
              Transitions(sj["transitions"], Index(lp + ".states", si) + ".transitions", layer);
      }
      if (lj.contains("anyState")) layer.anyState = Transitions(lj["anyState"], lp + ".anyState", layer);
      // Without a defaultState the first state in the list is used, which exists because an empty
      // list was refused above.
      std::string def = String(lj, "defaultState", lp, false, layer.states.front().path);
      layer.defaultState = -1;
      for (size_t s = 0; s < layer.states.size(); ++s)
        if (layer.states[s].path == def) layer.defaultState = static_cast<int>(s);
      if (layer.defaultState < 0) Fail(lp + ".defaultState", "no state \"" + def + "\"");
      for (const auto& o : g_.layers)
        if (o.name == layer.name) Fail(lp + ".name", "two layers are named \"" + layer.name + "\"");
      g_.layers.push_back(std::move(layer));
    }
  }

  // clips_ points into the libraries held by libraries_, so the two must be handed on together.
  // Both are public so that Parse can move them into the graph.
  std::vector<std::shared_ptr<const ClipLibrary>> libraries_;
  std::vector<const AnimationClip*> clips_;

 private:
  AnimatorGraph& g_;
  std::string file_;
};

// Guards both maps below. It is not recursive, so it must not be held while calling Load,
// LoadClips or Parse.
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const AnimatorGraph>> g_graphs;
std::map<std::string, std::shared_ptr<const ClipLibrary>> g_libraries;

// Converts a parse failure into a GraphError with the file name, using the detail text if there is
// one, otherwise the message with its line number when that is not zero.
json ParseJson(const std::string& text, const std::string& fileName) {
  json j;
  JsonFile::Failure f;
  if (!JsonFile::Parse(text, j, &f)) {
    if (!f.detail.empty()) throw GraphError(fileName + ": not valid JSON (" + f.detail + ")");
    throw GraphError(fileName + ": " + (f.line ? "line " + std::to_string(f.line) + ": " : "") + f.what);
  }
  return j;
}

}  // namespace

// Does not store the graph in the cache, but libraries named in the text go through LoadClips and
// are cached there.
std::shared_ptr<const AnimatorGraph> AnimatorGraph::Parse(const std::string& text, const std::string& fileName) {
  json root = ParseJson(text, fileName);
  auto g = std::make_shared<AnimatorGraph>();
  g->file = fileName;
  GraphReader r(*g, fileName);
  r.Keys(root, "", {"comment", "clips", "parameters", "layers"});
  r.Clips(root);
  r.Parameters(root);
  r.Layers(root);
  // Moving the vector moves shared pointers, not the libraries themselves, so the clip pointers
  // already stored in motions stay valid for as long as the graph lives.
  g->libraries_ = std::move(r.libraries_);
  g->clips_ = std::move(r.clips_);
  return g;
}

std::shared_ptr<const AnimatorGraph> AnimatorGraph::Load(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (auto it = g_graphs.find(name); it != g_graphs.end()) return it->second;
  }
  if (!Assets::IsPlainName(name))
    throw GraphError("animation graph \"" + name +
                     "\": a graph is named by its file name in animation/, without folders");
  std::string rel = "animation/" + name + ".graph.json";
  auto text = Assets::ReadText(Assets::Path(rel));
  if (!text) throw GraphError(rel + ": no such animation graph");
  // The lock is released by now because Parse may call LoadClips, which takes the same mutex and
  // would deadlock. Two threads can therefore parse one name at the same time; the later store
  // replaces the cached graph, and each caller keeps the one it read. A failed parse stores
  // nothing, so the next call tries again.
  auto g = Parse(*text, rel);
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_graphs[name] = g;
  return g;
}

std::shared_ptr<const ClipLibrary> AnimatorGraph::LoadClips(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (auto it = g_libraries.find(name); it != g_libraries.end()) return it->second;
  }
  if (!Assets::IsPlainName(name))
    throw GraphError("clip library \"" + name +
                     "\": a library is named by its file name in animation/, without folders");
  std::string rel = "animation/" + name + ".clips.json";
  auto text = Assets::ReadText(Assets::Path(rel));
  if (!text) throw GraphError(rel + ": no such clip library");
  json root = ParseJson(*text, rel);
  // The reader needs a graph to refer to, but only its key checks, clip reading and error reports
  // are used here, so this one stays empty and is dropped.
  AnimatorGraph scratch;
  GraphReader r(scratch, rel);
  r.Keys(root, "", {"comment", "clips"});
  auto lib = std::make_shared<ClipLibrary>();
  auto it = root.find("clips");
  if (it == root.end() || !it->is_array()) r.Fail("clips", "expected a list of clips");
  std::set<std::string> names;
  for (size_t i = 0; i < it->size(); ++i) {
    std::string path = "clips[" + std::to_string(i) + "]";
    // Adds the clip's name to the path when it can be read, giving clips[3] ("Jump"), which is
    // easier to find in a long list than the index alone.
    if ((*it)[i].is_object() && (*it)[i].contains("name") && (*it)[i]["name"].is_string())
      path += " (\"" + (*it)[i]["name"].get<std::string>() + "\")";
    r.ReadClip((*it)[i], path, *lib);
    // ReadClip appends on success, so back() is the clip just read.
    if (!names.insert(lib->clips.back().name).second)
      r.Fail(path + ".name", "two clips are named \"" + lib->clips.back().name + "\"");
  }
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_libraries[name] = lib;
  return lib;
}

// Drops only the cache's own references. Graphs and libraries still held elsewhere live on
// unchanged, and the next Load or LoadClips of a name reads its file again.
void AnimatorGraph::ClearCache() {
  std::lock_guard<std::mutex> lock(g_cacheMutex);
  g_graphs.clear();
  g_libraries.clear();
}

int AnimatorGraph::FindParameter(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// Short names do not match; an index outside the layer list gives -1 as well.
int AnimatorGraph::FindState(int layer, const std::string& name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const Layer& l = layers[layer];
  for (size_t i = 0; i < l.states.size(); ++i) {
    const State& s = l.states[i];
    if (s.path == name) return static_cast<int>(i);
    // Compares the "Layer Name.full path" form piece by piece without building a string. "Base
    // Layer.Air.Jump" must have 10 + 1 + 8 = 19 characters; checking the length first keeps the
    // later index and compare in range.
    if (name.size() == l.name.size() + 1 + s.path.size() && name.compare(0, l.name.size(), l.name) == 0 &&
        name[l.name.size()] == '.' && name.compare(l.name.size() + 1, std::string::npos, s.path) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// The returned clip belongs to one of the graph's libraries, so it must not be used after the last
// reference to them is gone.
const AnimationClip* AnimatorGraph::FindClip(const std::string& name) const {
  for (const AnimationClip* c : clips_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace engine
