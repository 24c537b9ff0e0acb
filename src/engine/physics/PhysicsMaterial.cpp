/*
 * Keeps the named surface materials in one table shared by the whole program, reads material
 * fields of components, and works out the value two touching surfaces share. Find loads the table
 * on first use through LoadLibrary, which has ReadEntry check each entry. Describe, when reading,
 * starts from what Find returns and lays the values given beside the name over it. Combine uses
 * only its arguments, so it needs no library.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonFile.h"

ENGINE_ENUM_NAMES(engine::PhysicsCombine, {0, "Average"}, {1, "Minimum"}, {2, "Multiply"}, {3, "Maximum"});

namespace engine {
namespace {

// `loaded` tells an empty table from one not yet read: a missing file also sets it, so Find does
// not go back to the disk for each lookup.
struct Library {
  bool loaded = false;
  std::map<std::string, PhysicsMaterial> materials;
};

Library& Lib() {
  static Library lib;
  return lib;
}

const char* kLibraryFile = "physics_materials.json";

// Reads one material's values from its JSON object; a bad value refuses the file, naming it.
bool ReadEntry(const std::string& file, const std::string& name, const nlohmann::json& j, PhysicsMaterial& out) {
  // Always throws; the bool return type only lets callers write `return fail(...)`. An empty
  // `field` ends the path at the material's name, as in "materials.Ice" rather than
  // "materials.Ice.bounciness".
  auto fail = [&](const std::string& field, const std::string& why) -> bool {
    throw PhysicsMaterialError(file + ": field \"materials." + name + (field.empty() ? "" : "." + field) +
                               "\": " + why);
  };
  if (!j.is_object()) return fail("", "expected an object");
  // Start from the defaults, so keys left out keep friction 0.6 and bounciness 0. Unlike {} in a
  // component's field, an empty entry here is a real material, since `none` is cleared regardless.
  out = PhysicsMaterial{};
  out.name = name;
  out.none = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    if (k == "comment") continue;
    if (k == "dynamicFriction" || k == "staticFriction" || k == "bounciness") {
      if (!v.is_number()) return fail(k, "expected a number");
      float x = 0;
      // Friction has no upper limit: 1.5 passes as a friction but is refused as a bounciness.
      if (!JsonFile::FiniteFloat(v, &x) || x < 0 || (k == "bounciness" && x > 1))
        return fail(k, k == "bounciness" ? "must be 0 to 1" : "must not be negative");
      (k == "dynamicFriction" ? out.dynamicFriction : k == "staticFriction" ? out.staticFriction : out.bounciness) = x;
    } else if (k == "frictionCombine" || k == "bounceCombine") {
      // The index found here is cast to PhysicsCombine, so the order must follow the enum's
      // values. Anything but an exact match, or a value that is not a string, leaves -1 and is
      // refused.
      static const char* names[] = {"Average", "Minimum", "Multiply", "Maximum"};
      int mode = -1;
      for (int i = 0; i < 4; ++i)
        if (v.is_string() && v.get<std::string>() == names[i]) mode = i;
      if (mode < 0) return fail(k, "expected one of Average, Minimum, Multiply, Maximum");
      (k == "frictionCombine" ? out.frictionCombine : out.bounceCombine) = static_cast<PhysicsCombine>(mode);
    } else {
      return fail(k, "unknown field");
    }
  }
  return true;
}

// The enum's numbers double as the precedence, so renumbering it would change which mode wins a
// contact.
int Priority(PhysicsCombine m) { return static_cast<int>(m); }

}  // namespace

PhysicsMaterial::PhysicsMaterial(float dyn, float stat, float bounce, PhysicsCombine fc, PhysicsCombine bc)
    : dynamicFriction(dyn),
      staticFriction(stat),
      bounciness(bounce),
      frictionCombine(fc),
      bounceCombine(bc),
      none(false) {}

void PhysicsMaterial::LoadLibrary() {
  Library& lib = Lib();
  const std::string path = Assets::Path(kLibraryFile);
  // Filled aside and moved into the library only at the end: a throw on the way leaves the old
  // table and the old `loaded` flag untouched.
  std::map<std::string, PhysicsMaterial> materials;
  std::string why;
  auto text = Assets::ReadText(path, &why);
  // No file, no named materials; a file that is there is read whole or refused.
  if (!text && Assets::Exists(kLibraryFile)) throw PhysicsMaterialError(path + ": " + why);
  if (text) {
    nlohmann::json j;
    JsonFile::Failure failure;
    if (!JsonFile::Parse(*text, j, &failure, {.comments = true}))
      throw PhysicsMaterialError(JsonFile::Message(path, failure));
    if (!j.is_object() || !j.contains("materials") || !j["materials"].is_object())
      throw PhysicsMaterialError(path + ": field \"materials\": expected an object of named materials");
    for (auto it = j["materials"].begin(); it != j["materials"].end(); ++it) {
      PhysicsMaterial m;
      ReadEntry(path, it.key(), it.value(), m);
      materials[it.key()] = m;
    }
  }
  lib.materials = std::move(materials);
  lib.loaded = true;
}

// Returns a copy, so callers may change it without touching the table, and a later LoadLibrary
// does not alter materials already handed out.
std::optional<PhysicsMaterial> PhysicsMaterial::Find(const std::string& name) {
  if (!Lib().loaded) LoadLibrary();
  auto it = Lib().materials.find(name);
  if (it == Lib().materials.end()) return std::nullopt;
  return it->second;
}

// Swapping the two surfaces gives the same result. For example, 0.6 with Average against 0.2 with
// Minimum uses Minimum and gives 0.2; with Average on both sides it gives 0.4.
float PhysicsMaterial::Combine(float a, PhysicsCombine modeA, float b, PhysicsCombine modeB) {
  PhysicsCombine mode = Priority(modeA) >= Priority(modeB) ? modeA : modeB;
  switch (mode) {
    case PhysicsCombine::Minimum: return std::min(a, b);
    case PhysicsCombine::Multiply: return a * b;
    case PhysicsCombine::Maximum: return std::max(a, b);
    case PhysicsCombine::Average: break;
  }
  return 0.5f * (a + b);
}

// Writing stores every value, not only those that differ from the named material. Once written and
// read back, the values therefore override the library's, even if its entry has changed since.
void PhysicsMaterial::Describe(Fields& f) {
  if (f.writing()) {
    if (none) return;  // written as {}, which reads back as none
    f("name", name);
    f("dynamicFriction", dynamicFriction);
    f("staticFriction", staticFriction);
    f("bounciness", bounciness);
    f("frictionCombine", frictionCombine);
    f("bounceCombine", bounceCombine);
    return;
  }
  if (!f.reading()) return;
  // Absent keys keep what they hold, so read into sentinels to learn which keys were given.
  const float unset = std::nanf("");
  std::string readName = "\x01";
  float dyn = unset, stat = unset, bounce = unset;
  auto fc = static_cast<PhysicsCombine>(-1), bc = static_cast<PhysicsCombine>(-1);
  f("name", readName);
  f("dynamicFriction", dyn);
  f("staticFriction", stat);
  f("bounciness", bounce);
  f("frictionCombine", fc);
  f("bounceCombine", bc);
  bool hasName = readName != "\x01";
  bool any = hasName || !std::isnan(dyn) || !std::isnan(stat) || !std::isnan(bounce) || static_cast<int>(fc) >= 0 ||
             static_cast<int>(bc) >= 0;
  if (!any) {
    *this = PhysicsMaterial{};
    return;
  }
  PhysicsMaterial m;
  // An empty name still counts as given and makes a real material, but looks nothing up.
  if (hasName && !readName.empty()) {
    auto named = Find(readName);
    // Require must not return when this fails, because `named` is dereferenced next.
    f.Require(named.has_value(), "name",
              "unknown physics material \"" + readName + "\" (materials are listed in " + kLibraryFile + ")");
    m = *named;
  }
  m.name = hasName ? readName : std::string();
  // {"name": "Frictionless", "bounciness": 0.5} keeps the named frictions and combine modes and
  // changes only the bounciness.
  if (!std::isnan(dyn)) m.dynamicFriction = dyn;
  if (!std::isnan(stat)) m.staticFriction = stat;
  if (!std::isnan(bounce)) m.bounciness = bounce;
  if (static_cast<int>(fc) >= 0) m.frictionCombine = fc;
  if (static_cast<int>(bc) >= 0) m.bounceCombine = bc;
  m.none = false;
  // The merged result is checked, not just the given keys, and `*this` is assigned after the
  // checks.
  f.Require(std::isfinite(m.dynamicFriction) && m.dynamicFriction >= 0, "dynamicFriction", "must not be negative");
  f.Require(std::isfinite(m.staticFriction) && m.staticFriction >= 0, "staticFriction", "must not be negative");
  f.Require(std::isfinite(m.bounciness) && m.bounciness >= 0 && m.bounciness <= 1, "bounciness", "must be 0 to 1");
  *this = m;
}

}  // namespace engine
