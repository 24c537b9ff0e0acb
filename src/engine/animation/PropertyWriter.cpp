/*
 * Turns sampled curve values into writes on transforms and components. Bind resolves a curve once
 * to an index into targets_. Each frame then needs Begin to zero the sums, Accumulate for each
 * sample and Apply to divide each sum by its weight and write the result. Component fields go both
 * ways through Describe, with a JSON object in between.
 */
#include "engine/animation/PropertyWriter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Colour letters share the numbers of the axes, so "color.a" means element 3. An empty or unknown
// element gives -1.
int AxisOf(const std::string& s) {
  if (s == "x" || s == "r") return 0;
  if (s == "y" || s == "g") return 1;
  if (s == "z" || s == "b") return 2;
  if (s == "w" || s == "a") return 3;
  return -1;
}

json ReadFields(Component& c) {
  json j = json::object();
  Fields w = Fields::Writer(&j, {});
  c.Describe(w);
  return j;
}

}  // namespace

bool PropertyWriter::Resolve(const AnimationClip::PropertyCurve& curve, Target& t, std::string& error) {
  Transform* tr = &root_->transform();
  if (!curve.path.empty()) {
    tr = tr->Find(curve.path);
    if (!tr) {
      error = "no child \"" + curve.path + "\"";
      return false;
    }
  }
  t.transform = tr;
  std::string prop = curve.property, base = prop, element;
  // Splits at the last dot: "color.a" becomes "color" and "a". Without a dot, base stays the whole
  // name and element is empty.
  if (size_t dot = prop.rfind('.'); dot != std::string::npos) {
    base = prop.substr(0, dot);
    element = prop.substr(dot + 1);
  }
  if (curve.component.empty()) {
    if (prop == "active") {
      t.kind = Kind::Active;
      return true;
    }
    // Transforms have three axes, so "w" and "a" (3) are refused here although a vector field may
    // use them.
    int axis = AxisOf(element);
    if (axis < 0 || axis > 2) {
      error = "expected localPosition, localEulerAngles or localScale with .x, .y or .z, or active";
      return false;
    }
    t.axis = axis;
    if (base == "localPosition")
      t.kind = Kind::Position;
    else if (base == "localEulerAngles" || base == "localRotation")
      t.kind = Kind::Euler;
    else if (base == "localScale")
      t.kind = Kind::Scale;
    else {
      error = "no transform property \"" + base + "\"";
      return false;
    }
    // Filled for position and scale targets too, because Apply takes the starting angles from
    // whichever target of the transform comes first.
    t.restEuler = tr->localEulerAngles();
    return true;
  }
  Component* comp = nullptr;
  for (auto& c : tr->object().components())
    if (c->TypeName() == curve.component && !c->destroyed()) {
      comp = c.get();
      break;
    }
  if (!comp) {
    error = "no " + curve.component + " on \"" + tr->object().name() + "\"";
    return false;
  }
  json j = ReadFields(*comp);
  std::string field = prop;
  int index = -1;
  // A field with the exact full name wins; only without one is the part after the dot read as an
  // element of a vector field.
  if (!j.contains(prop) && j.contains(base) && AxisOf(element) >= 0) {
    field = base;
    index = AxisOf(element);
  }
  if (!j.contains(field)) {
    error = curve.component + " has no field \"" + prop + "\"";
    return false;
  }
  const json& v = j[field];
  bool ok = index < 0 ? v.is_number() : v.is_array() && index < static_cast<int>(v.size()) && v[index].is_number();
  if (!ok) {
    error = curve.component + "." + prop + " is not a number";
    return false;
  }
  t.kind = Kind::Field;
  t.component = comp;
  t.field = field;
  t.axis = index;
  return true;
}

int PropertyWriter::Bind(const AnimationClip& clip, const AnimationClip::PropertyCurve& curve) {
  // Keyed by the curve's address, so a clip's curves must stay where they are while bound. A
  // failure is stored as -1, which is why its error is logged only once.
  if (auto it = bound_.find(&curve); it != bound_.end()) return it->second;
  Target t;
  std::string error;
  int index = -1;
  if (Resolve(curve, t, error)) {
    index = static_cast<int>(targets_.size());
    targets_.push_back(std::move(t));
  } else {
    Log::Error("animation clip \"" + clip.name + "\" on \"" + root_->name() + "\": property \"" +
               (curve.path.empty() ? "" : curve.path + "/") + (curve.component.empty() ? "" : curve.component + ".") +
               curve.property + "\": " + error);
  }
  bound_[&curve] = index;
  return index;
}

void PropertyWriter::Begin() {
  for (Target& t : targets_) t.sum = t.weight = 0;
}

// Takes the -1 of a failed Bind and ignores it, so callers need no check. Samples of 2 at weight
// 0.25 and 6 at 0.75 on one target sum to 5 over a weight of 1.
void PropertyWriter::Accumulate(int target, float value, float weight) {
  if (target < 0 || target >= static_cast<int>(targets_.size()) || weight <= 0) return;
  targets_[target].sum += static_cast<double>(value) * weight;
  targets_[target].weight += weight;
}

void PropertyWriter::Apply() {
  // Transform axes of one transform are written together, so a rotation set axis by axis stays
  // the rotation the curves describe.
  for (size_t i = 0; i < targets_.size(); ++i) {
    Target& t = targets_[i];
    // Nothing was sampled for this target since Begin, or an earlier pass of this loop already
    // wrote it with its transform.
    if (t.weight <= 0) continue;
    float value = static_cast<float>(t.sum / t.weight);
    Transform* tr = t.transform.get();
    if (t.kind == Kind::Field) {
      Component* c = t.component.get();
      if (!c) continue;
      json patch = json::object();
      if (t.axis < 0) {
        patch[t.field] = value;
      } else {
        // One element cannot be patched alone: the whole current vector is read and written back
        // with that element replaced, so the others keep their values.
        json cur = ReadFields(*c);
        patch[t.field] = cur[t.field];
        patch[t.field][t.axis] = value;
      }
      Fields r = Fields::Reader(&patch, {});
      try {
        c->Describe(r);
      } catch (const std::exception& e) {
        Log::Error("animating " + c->TypeName() + "." + t.field + ": " + e.what());
      }
      continue;
    }
    if (!tr) continue;
    if (t.kind == Kind::Active) {
      // An average of on and off curves needs more than half to switch on: 1 at weight 0.6 against
      // 0 at 0.4 gives 0.6, active; an even split is inactive.
      tr->object().SetActive(value > 0.5f);
      continue;
    }
    // Axes without a curve keep their current position and scale, but their angles come from the
    // time of binding, not from the present rotation.
    glm::vec3 pos = tr->localPosition(), scale = tr->localScale(), euler = t.restEuler;
    bool setPos = false, setRot = false, setScale = false;
    for (size_t j = i; j < targets_.size(); ++j) {
      Target& u = targets_[j];
      if (u.weight <= 0 || u.kind == Kind::Field || u.kind == Kind::Active || u.transform.get() != tr) continue;
      float v = static_cast<float>(u.sum / u.weight);
      if (u.kind == Kind::Position) pos[u.axis] = v, setPos = true;
      if (u.kind == Kind::Euler) euler[u.axis] = v, setRot = true;
      if (u.kind == Kind::Scale) scale[u.axis] = v, setScale = true;
      if (j != i) u.weight = 0;  // done with it this frame
    }
    if (setPos) tr->SetLocalPosition(pos);
    if (setRot) tr->SetLocalEulerAngles(euler);
    if (setScale) tr->SetLocalScale(scale);
  }
}

// Indexes handed out by Bind point into targets_, so after this each curve must be bound again.
void PropertyWriter::Clear() {
  targets_.clear();
  bound_.clear();
}

}  // namespace engine
