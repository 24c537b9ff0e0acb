/*
 * Turns scene and template JSON into live objects in two stages: parsing expands template
 * instances into a flat SceneDef, and building creates objects from it. Expansion appends objects
 * and records full ids by position; parent references are then resolved and the list ordered so
 * that parents come before children, which building relies on. Building makes all objects and
 * components before it reads any field, so a reference may point forward. Run-time copies capture
 * live objects into the same SceneDef and are built the same way. Parsed template files are shared
 * through a cache behind a mutex.
 */
#include "engine/scene/SceneFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Math.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/scene/TemplateParams.h"

namespace engine {

using json = nlohmann::json;

// The id prefixes a reference is looked up with, innermost first, ending with the scene's own ""
// ("g1/", then ""). Each template instance adds one link to the chain it sits in, shared by all it
// expands to: a scene of many small instances copies no lists.
struct Scope {
  // Either empty or ending in '/', so prefix + id is a full id with nothing to put between.
  std::string prefix;
  std::shared_ptr<const Scope> outer;
};
using Scopes = std::shared_ptr<const Scope>;

Scopes TopScopes() { return std::make_shared<const Scope>(); }

// The values in fields are kept raw and are checked when the component's Describe reads them
// during building. That is why scopes and file travel with each component: scopes to look up its
// references, file to name in the message. An override changes file but leaves scopes, so a
// reference it sets is still looked up from inside the template first.
struct ComponentDef {
  std::string type;
  std::string id;  // full id, or empty
  bool enabled = true;
  json fields = json::object();
  Scopes scopes;
  std::string file;
};

// One object after expansion. An index in parent refers to SceneDef::objects, with -1 for a root.
// It is set by nesting or, later, from parentRef, but not by both.
struct ObjectDef {
  std::string id;  // full id, or empty
  std::string name = "Object";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
  int parent = -1;
  std::string parentRef;  // "parent": id, resolved after expansion
  Scopes scopes;
  std::vector<ComponentDef> components;
  std::string file;
};

class SceneDef {
 public:
  std::string file;
  std::vector<ObjectDef> objects;
  // Positions in objects, so anything that reorders objects must renumber these too. The component
  // position counts from 0 in ObjectDef::components, which leaves out the transform.
  std::map<std::string, std::pair<int, int>> ids;  // full id -> (object, component or -1)
  // Filled when live objects are captured, under ids such as "ext:0". An object parsed from a file
  // has none.
  std::map<std::string, Ref<Object>> externals;    // captured references outside the copy
};

namespace {

std::string Describe(const ObjectDef& o) {
  std::string s = "object \"" + o.name + "\"";
  if (!o.id.empty()) s += " (id \"" + o.id + "\")";
  return s;
}

[[noreturn]] void FailObject(const std::string& file, const ObjectDef& o, const std::string& field,
                             const std::string& message) {
  throw SceneError(file + ": " + Describe(o) + ", field \"" + field + "\": " + message);
}

// A template file as read: its document and the length of its text.
struct TemplateFile {
  json doc;
  size_t bytes = 0;
};

// Guards both the cache and the source below. It is not held while a template is read or parsed.
std::mutex g_cacheMutex;
std::map<std::string, std::shared_ptr<const TemplateFile>> g_templateCache;
std::function<std::optional<std::string>(const std::string&)> g_templateSource;

// Objects nest (as children, through templates or by "parent") at most this deep, so that
// building, activating and destroying a hierarchy never runs out of stack. A template instanced
// inside a template counts as a level too: a chain of templates each instancing the next would
// otherwise recurse without end.
constexpr int kMaxObjectDepth = 100;

// What one scene may expand to. The largest level expands to under 500 objects and 1000
// components; far beyond that is a mistake (a template fanning out into two copies of the next,
// forty deep, is a trillion objects) that would exhaust the memory before anything is built.
// The text counts every template instance's file again, and bounds the field values copied.
constexpr size_t kMaxSceneObjects = 50000;
constexpr size_t kMaxSceneComponents = 200000;
// 64 shifted left by 20 bits: 67,108,864 bytes.
constexpr size_t kMaxExpandedBytes = size_t{64} << 20;

json ParseJson(const std::string& text, const std::string& file) {
  json j;
  JsonFile::Failure f;
  if (!JsonFile::Parse(text, j, &f, {.comments = true})) throw SceneError(JsonFile::Message(file, f));
  return j;
}

// Returns the cached document or reads, checks and caches it. The source is copied under the lock
// and called after its release, so two threads may both load the same name; the later one replaces
// the entry, and the earlier document lives on through its shared pointer. A failed load throws
// before the store, so the next request tries again.
std::shared_ptr<const TemplateFile> LoadTemplateJson(const std::string& name, const std::string& fromFile) {
  std::function<std::optional<std::string>(const std::string&)> source;
  {
    std::lock_guard lock(g_cacheMutex);
    auto it = g_templateCache.find(name);
    if (it != g_templateCache.end()) return it->second;
    source = g_templateSource;
  }
  if (!Assets::IsPlainName(name))
    throw SceneError(fromFile + ": template \"" + name +
                     "\": a template is named by its file name in templates/, without folders");
  std::string path = SceneFile::TemplatePath(name);
  // The installed source is asked first. When it has no answer for the name, the file in
  // templates/ is read.
  std::optional<std::string> text = source ? source(name) : std::nullopt;
  std::string why;
  if (!text) text = Assets::ReadText(path, &why);
  std::error_code ec;
  if (!text && std::filesystem::exists(path, ec)) throw SceneError(path + ": " + why);  // a FIFO, too big, ...
  if (!text) throw SceneError(fromFile + ": unknown template \"" + name + "\" (no file " + path + ")");
  auto t = std::make_shared<TemplateFile>();
  t->doc = ParseJson(*text, path);
  t->bytes = text->size();
  const json& j = t->doc;
  // The order of the tests matters: each makes the next one valid on this JSON. Once they pass,
  // the rest of the code can take ["objects"][0] without checking again.
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array() || j["objects"].size() != 1)
    throw SceneError(path + ": a template lists exactly one top-level object under \"objects\"");
  std::lock_guard lock(g_cacheMutex);
  g_templateCache[name] = t;
  return t;
}

// Running state of one document's expansion. The template stack, depth and localsVisible are put
// back by hand after each nested call. A throw skips that, which does no harm because the Expander
// is a local of ParseDocument and is abandoned with the unfinished definition.
struct Expander {
  explicit Expander(SceneDef& into) : def(into) {}

  SceneDef& def;
  std::vector<std::string> templateStack;
  int generated = 0;
  int depth = 0;  // of the object being expanded, in objects and template instances above it
  size_t components = 0;
  size_t expandedBytes = 0;

  // The templates being expanded, outermost first, for a message ("a > b > c").
  std::string TemplateChain() const {
    std::string chain;
    for (size_t i = 0; i < templateStack.size(); ++i) {
      // Long chains by their two ends: the scene's own template and the one reached.
      if (templateStack.size() > 6 && i == 3) {
        // Of eight templates the first three are printed, i becomes 5, the loop's increment makes
        // it 6, and the last two follow.
        chain += " > ...";
        i = templateStack.size() - 3;
        continue;
      }
      chain += (i ? " > \"" : "\"") + templateStack[i] + "\"";
    }
    return chain;
  }
  // What an object entry expands to, counted before it is expanded: a template fanning out into
  // 2^40 objects is refused at its instance, at once, naming it. Each template is counted once
  // per scene; counts saturate far above the limits. What cannot be counted (a template that is
  // missing, damaged or nested too deep) counts as nothing here and is refused by the expansion.
  // (64 bits wide where size_t is not, as in the browser build.)
  struct Footprint {
    uint64_t objects = 0, components = 0, bytes = 0;
    void Add(const Footprint& f) {
      objects = Saturated(objects, f.objects);
      components = Saturated(components, f.components);
      bytes = Saturated(bytes, f.bytes);
    }
    // Compares by subtraction so that the test itself cannot overflow; b must be at most
    // kSaturated. Adding 2^59 to 2^59 gives exactly 2^60, and adding 1 to that stays at 2^60.
    static uint64_t Saturated(uint64_t a, uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }
    static constexpr uint64_t kSaturated = uint64_t{1} << 60;
  };
  std::map<std::string, Footprint> footprints;  // by template name
  // Templates whose count is under way. Meeting one of them again means a loop of templates, and
  // stops the recursion.
  std::set<std::string> measuring;

  // Counts without expanding. An instance adds no object of its own, because its template's root
  // is that object, but its own components and children come on top. An instance with 2 components
  // and one plain child, of a template holding a single object with 3 components, counts as 2
  // objects and 5 components.
  Footprint Measure(const json& j, int levels) {
    Footprint f;
    if (!j.is_object() || levels >= kMaxObjectDepth) return f;
    if (j.contains("components") && j["components"].is_array()) f.components = j["components"].size();
    if (j.contains("template") && j["template"].is_string()) {
      f.Add(MeasureTemplate(j["template"].get<std::string>(), levels + 1));
    } else {
      f.objects = 1;
    }
    if (j.contains("children") && j["children"].is_array())
      for (const json& child : j["children"]) f.Add(Measure(child, levels + 1));
    return f;
  }
  // Remembers each finished count, so a chain in which every template holds two of the next is
  // measured in one pass down the chain while the numbers double at each step. It looks up files
  // alone, which matches the expansion: inside a file the scene's own templates are not seen.
  Footprint MeasureTemplate(const std::string& name, int levels) {
    if (auto it = footprints.find(name); it != footprints.end()) return it->second;
    if (measuring.count(name)) return {};  // includes itself: the expansion says so
    std::shared_ptr<const TemplateFile> t;
    try {
      t = LoadTemplateJson(name, def.file);
    } catch (const SceneError&) {
      return {};
    }
    measuring.insert(name);
    Footprint f = Measure(t->doc["objects"][0], levels);
    measuring.erase(name);
    // The template's own text is added last, on top of that of the templates inside it, so the
    // total counts a nested template's text once per instance.
    f.bytes = Footprint::Saturated(f.bytes, t->bytes);
    // A template first reached near the depth limit is counted short; the expansion's own count
    // still holds the line.
    footprints[name] = f;
    return f;
  }
  // Refuses an instance that would take the scene beyond what any scene may expand to.
  void CheckInstance(const std::string& file, const ObjectDef& probe, const std::string& name, int levels) {
    // Adds the template's count to what the scene already holds, before any of its objects exist.
    // Extra components and children written on the instance are not in this count; the running
    // CheckSize calls cover them.
    Footprint f = MeasureTemplate(name, levels);
    auto check = [&](const char* what, uint64_t now, uint64_t more, uint64_t limit) {
      if (Footprint::Saturated(now, more) <= limit) return;
      FailObject(file, probe, "template",
                 "template \"" + name + "\" expands to " +
                     (more >= Footprint::kSaturated ? "over 10^18" : std::to_string(more)) + " " + what +
                     ", more than a scene may hold (" + std::to_string(limit) + ")");
    };
    check("objects", def.objects.size(), f.objects, kMaxSceneObjects);
    check("components", components, f.components, kMaxSceneComponents);
    check("bytes of template text", expandedBytes, f.bytes, kMaxExpandedBytes);
  }

  // Refuses a scene that has grown beyond what any scene may expand to.
  void CheckSize(const std::string& what, size_t count, size_t limit) const {
    if (count <= limit) return;
    std::string message = def.file + ": the scene expands to more than " + std::to_string(limit) + " " + what;
    if (!templateStack.empty()) message += ", through template " + TemplateChain();
    throw SceneError(message);
  }

  // The scene's own templates ("templates") and constants ("params"). Its own templates are seen
  // from its objects and from each other, not from inside a file of templates/.
  std::map<std::string, std::shared_ptr<const json>> locals;
  std::map<std::string, size_t> localBytes;  // the length of each one's text, as a file's is counted
  json sceneParams = json::object();
  // True in the scene's own objects and templates, false from the moment the expansion enters a
  // template file.
  bool localsVisible = true;
  size_t substitutionBudget = TemplateParams::kMaxSubstitutedValues;

  // A template instance's objects: the scene's own template of that name, else the file in
  // templates/, with its parameters bound to the instance's "with" and its expressions worked out.
  struct Body {
    std::shared_ptr<const json> doc;
    json bound;  // the root object with the parameters put in, when it has expressions
    bool substituted = false;
    bool local = false;
    std::string file;
    size_t bytes = 0;  // of the template's text
    // Refers into this Body or the document it shares, so the Body must stay alive while the
    // returned object is being expanded.
    const json& root() const { return substituted ? bound : (*doc)["objects"][0]; }
  };
  // Finds the template and prepares it for one instance. A visible template of the scene wins over
  // a file of the same name. Values given by the instance are bound to the declared parameters
  // first, then scene constants fill in the names still free, so a parameter hides a constant of
  // the same name.
  Body TemplateBody(const std::string& name, const json& instance, const ObjectDef& probe, const std::string& file) {
    Body b;
    if (auto it = locals.find(name); localsVisible && it != locals.end()) {
      b.doc = it->second;
      b.local = true;
      b.file = def.file + ", template \"" + name + "\"";
      b.bytes = localBytes[name];
    } else {
      std::shared_ptr<const TemplateFile> t = LoadTemplateJson(name, file);
      // This pointer leads to the document inside the TemplateFile but shares ownership of the
      // whole, so clearing the cache during an expansion does not free it.
      b.doc = std::shared_ptr<const json>(t, &t->doc);
      b.bytes = t->bytes;
      b.file = SceneFile::TemplatePath(name);
      // Checked here for files; the parameters of the scene's own templates were already checked
      // when the document was parsed.
      if (b.doc->contains("params")) TemplateParams::CheckDeclared((*b.doc)["params"], b.file);
    }
    const json* declared = b.doc->contains("params") ? &(*b.doc)["params"] : nullptr;
    const json* given = instance.contains("with") ? &instance["with"] : nullptr;
    if (given && !declared) FailObject(file, probe, "with", "template \"" + name + "\" has no parameters");
    // A field the instance's values make wrong is reported in the template, as the instance made it.
    if (given) b.file += " as instanced in " + file;
    json values =
        TemplateParams::Bind(declared ? *declared : json::object(), given, name, file + ": " + Describe(probe));
    // The scene's own templates see its constants, under their own parameters.
    if (b.local)
      for (auto it = sceneParams.begin(); it != sceneParams.end(); ++it)
        if (!values.contains(it.key())) values[it.key()] = it.value();
    const json& root = (*b.doc)["objects"][0];
    if (TemplateParams::HasExpressions(root)) {
      // Substitution edits in place, so it works on a copy: the original is shared with later
      // instances and, for a file, with the cache. A template without expressions is used directly
      // and not copied.
      b.bound = root;
      TemplateParams::Substitute(b.bound, values, b.file, "objects[0]", substitutionBudget);
      b.substituted = true;
    }
    return b;
  }

  // Writes just the keys that are present, which lets the same code be layered: first for a plain
  // object, then for the instance entry over the template's root, then for overrides. If a
  // template sets position and its instance gives only a name, the position stays. Ids, components
  // and children are accepted as keys here but handled by the callers.
  void ObjectKeys(const json& j, ObjectDef& o, const std::string& file, bool forInstance) {
    static const std::set<std::string> common{"id",       "name",  "tag",    "layer",      "active",  "position",
                                              "rotation", "scale", "parent", "components", "children"};
    static const std::set<std::string> instanceOnly{"template", "overrides", "with"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      if (!common.count(k) && !(forInstance && instanceOnly.count(k))) FailObject(file, o, k, "unknown field");
    }
    if (j.contains("name")) {
      if (!j["name"].is_string()) FailObject(file, o, "name", "expected a string");
      o.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) FailObject(file, o, "tag", "expected a string");
      o.tag = j["tag"].get<std::string>();
      if (!Project::HasTag(o.tag))
        FailObject(file, o, "tag", "unknown tag \"" + o.tag + "\" (tags are listed in project.json)");
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      if (l.is_string()) {
        int layer = Project::LayerByName(l.get<std::string>());
        if (layer < 0) FailObject(file, o, "layer", "unknown layer \"" + l.get<std::string>() + "\"");
        o.layer = layer;
      } else if (l.is_number_integer()) {
        long long layer = 0;
        if (!JsonFile::WholeNumber(l, 0, 31, &layer)) FailObject(file, o, "layer", "must be 0 to 31, not " + l.dump());
        o.layer = static_cast<int>(layer);
      } else {
        FailObject(file, o, "layer", "expected a layer number 0 to 31 or a layer name");
      }
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) FailObject(file, o, "active", "expected true or false");
      o.active = j["active"].get<bool>();
    }
    // Leaves the output untouched when the key is absent, and writes it after all three numbers
    // have passed.
    auto vec = [&](const char* key, glm::vec3& out) {
      if (!j.contains(key)) return;
      const json& v = j[key];
      if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        FailObject(file, o, key, "expected a list of 3 numbers");
      float x[3];
      for (int i = 0; i < 3; ++i)
        if (!JsonFile::FiniteFloat(v[i], &x[i]))
          FailObject(file, o, key, "number out of range for a float: " + v[i].dump());
      out = {x[0], x[1], x[2]};
    };
    vec("position", o.position);
    vec("scale", o.scale);
    if (j.contains("rotation")) {
      const json& v = j["rotation"];
      bool numbers = v.is_array() && (v.size() == 3 || v.size() == 4);
      if (numbers)
        for (auto& x : v) numbers &= x.is_number();
      if (!numbers) FailObject(file, o, "rotation", "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
      // Room for either form; the size was checked to be 3 or 4 above, so the loop stays inside.
      float x[4];
      for (size_t i = 0; i < v.size(); ++i)
        if (!JsonFile::FiniteFloat(v[i], &x[i]))
          FailObject(file, o, "rotation", "number out of range for a float: " + v[i].dump());
      if (v.size() == 3) {
        o.rotation = math::Euler(x[0], x[1], x[2]);
      } else {
        // In doubles: the squares of large floats overflow a float.
        glm::dquat q(x[3], x[0], x[1], x[2]);
        // The file puts w last while glm's constructor takes it first. Other lengths than 1 are
        // accepted and normalised, so [0, 0, 0, 2] means no rotation; a length below 0.000001
        // leaves no direction to normalise.
        if (glm::length(q) < 1e-6) FailObject(file, o, "rotation", "a quaternion must not be zero");
        o.rotation = glm::quat(glm::normalize(q));
      }
    }
    // Recorded as text for now, because the named object may come later in the document.
    if (j.contains("parent")) {
      if (!j["parent"].is_string()) FailObject(file, o, "parent", "expected an object id");
      o.parentRef = j["parent"].get<std::string>();
    }
  }

  // Appends to whatever components the object already has. The scopes and file passed in are those
  // of the place where the list is written, so a component added on an instance belongs to the
  // surrounding scope and not to the template's.
  void AddComponents(const json& list, int objIndex, const Scopes& scopes, const std::string& file) {
    if (!list.is_array()) FailObject(file, def.objects[objIndex], "components", "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& cj = list[i];
      ObjectDef& o = def.objects[objIndex];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!cj.is_object()) FailObject(file, o, where, "expected an object");
      if (!cj.contains("type") || !cj["type"].is_string())
        FailObject(file, o, where + ".type", "a component needs a type name");
      ComponentDef c;
      c.type = cj["type"].get<std::string>();
      if (!ComponentRegistry::Has(c.type))
        throw SceneError(file + ": " + Describe(o) + ", component " + c.type + ": unknown component type");
      if (cj.contains("id")) {
        if (!cj["id"].is_string()) FailObject(file, o, where + ".id", "expected a string");
        c.id = scopes->prefix + cj["id"].get<std::string>();
      }
      if (cj.contains("enabled")) {
        if (!cj["enabled"].is_boolean()) FailObject(file, o, where + ".enabled", "expected true or false");
        c.enabled = cj["enabled"].get<bool>();
      }
      for (auto it = cj.begin(); it != cj.end(); ++it)
        if (it.key() != "type" && it.key() != "id" && it.key() != "enabled") c.fields[it.key()] = it.value();
      c.scopes = scopes;
      c.file = file;
      o.components.push_back(std::move(c));
      // Counts over the whole scene, not per object.
      CheckSize("components", ++components, kMaxSceneComponents);
    }
  }

  // Appends an entry and all below it to def.objects, parent before children, and returns the
  // index of its top object. For an instance that is the root of the expanded template, so no
  // extra object stands for the instance itself. What the instance says is then layered on top:
  // its keys, its components, its children, and its overrides last.
  int Expand(const json& j, int parent, const Scopes& scopes, const std::string& file) {
    ObjectDef probe;
    probe.file = file;
    if (!j.is_object()) throw SceneError(file + ": an object entry must be a JSON object");
    if (j.contains("name") && j["name"].is_string()) probe.name = j["name"].get<std::string>();
    if (depth >= kMaxObjectDepth)
      FailObject(file, probe, "children",
                 std::string(templateStack.empty() ? "objects" : "objects and templates") + " nest deeper than " +
                     std::to_string(kMaxObjectDepth) + " levels");
    std::string localId;
    if (j.contains("id")) {
      if (!j["id"].is_string() || j["id"].get<std::string>().empty())
        FailObject(file, probe, "id", "expected a non-empty string");
      localId = j["id"].get<std::string>();
      // The slash separates an instance's id from the ids inside it. With it allowed, a plain
      // "g1/lamp" could clash with "lamp" inside instance "g1".
      if (localId.find('/') != std::string::npos) FailObject(file, probe, "id", "an id may not contain '/'");
    }
    const std::string& prefix = scopes->prefix;

    if (j.contains("template")) {
      if (!j["template"].is_string()) FailObject(file, probe, "template", "expected a template name");
      std::string name = j["template"].get<std::string>();
      // The stack holds the templates being expanded at this point, so using the same template
      // twice side by side is fine and only nesting it in itself is refused.
      for (auto& t : templateStack)
        if (t == name) throw SceneError(file + ": template \"" + name + "\" includes itself");
      if (depth + 1 >= kMaxObjectDepth)
        FailObject(file, probe, "template",
                   "templates and objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                       " levels (template \"" + name + "\")");
      const Body body = TemplateBody(name, j, probe, file);
      // Done at the outermost instance alone, since its count already includes the templates
      // nested in it. One of the scene's own templates, with all it instances, is held by the
      // running limits instead.
      if (templateStack.empty() && !body.local) CheckInstance(file, probe, name, depth);
      // An instance without an id gets a made-up one, so two unnamed copies of a template with a
      // "lamp" yield "#t0/lamp" and "#t1/lamp" and do not clash. References inside each copy still
      // find their own lamp.
      std::string instanceId = prefix + (localId.empty() ? "#t" + std::to_string(generated++) : localId);
      const Scopes inner = std::make_shared<const Scope>(Scope{instanceId + "/", scopes});
      templateStack.push_back(name);
      // Counted for each instance even though the parsed document is shared, because each one
      // copies field values into its objects.
      expandedBytes += body.bytes;
      CheckSize("bytes of template text", expandedBytes, kMaxExpandedBytes);
      ++depth;
      const bool visible = localsVisible;
      // Once false it stays false for everything nested deeper, and the saved value is put back
      // for the siblings that follow.
      localsVisible = visible && body.local;
      int root = Expand(body.root(), parent, inner, body.file);
      localsVisible = visible;
      --depth;
      templateStack.pop_back();
      // Adds a second name for the root: if the template calls it "base", both "g1" and "g1/base"
      // lead to the same object. The -1 says the id means an object and not a component.
      if (!localId.empty()) AddId(instanceId, root, -1, file);
      // Use this reference only until the children are expanded. They append to def.objects, which
      // may move its storage, so the code below goes back to the index.
      ObjectDef& r = def.objects[root];
      r.file = file;
      ObjectKeys(j, r, file, true);
      if (j.contains("components")) AddComponents(j["components"], root, scopes, file);
      if (j.contains("children")) {
        if (!j["children"].is_array()) FailObject(file, def.objects[root], "children", "expected a list");
        ++depth;
        for (auto& c : j["children"]) Expand(c, root, scopes, file);
        --depth;
      }
      if (j.contains("overrides")) ApplyOverrides(j["overrides"], instanceId + "/", name, file);
      return root;
    }

    int index = static_cast<int>(def.objects.size());
    CheckSize("objects", def.objects.size() + 1, kMaxSceneObjects);
    def.objects.push_back(std::move(probe));
    // Valid up to the children, as above; AddComponents does not add objects.
    ObjectDef& o = def.objects.back();
    o.parent = parent;
    o.scopes = scopes;
    if (!localId.empty()) o.id = prefix + localId;
    ObjectKeys(j, o, file, false);
    if (!o.id.empty()) AddId(o.id, index, -1, file);
    if (j.contains("components")) AddComponents(j["components"], index, scopes, file);
    // Components can be registered once their positions in the list are known.
    for (size_t c = 0; c < def.objects[index].components.size(); ++c)
      if (!def.objects[index].components[c].id.empty())
        AddId(def.objects[index].components[c].id, index, static_cast<int>(c), file);
    if (j.contains("children")) {
      if (!j["children"].is_array()) FailObject(file, def.objects[index], "children", "expected a list");
      ++depth;
      for (auto& c : j["children"]) Expand(c, index, scopes, file);
      --depth;
    }
    return index;
  }

  // Objects and components share one set of ids, so a component may not reuse an object's id. The
  // message names the object that came second.
  void AddId(const std::string& id, int obj, int comp, const std::string& file) {
    auto [it, inserted] = def.ids.emplace(id, std::make_pair(obj, comp));
    if (!inserted) FailObject(file, def.objects[obj], "id", "the id \"" + id + "\" is used twice");
  }

  void ApplyOverrides(const json& ov, const std::string& prefix, const std::string& templateName,
                      const std::string& file) {
    if (!ov.is_object())
      throw SceneError(file + ": field \"overrides\": expected an object keyed by the template's ids");
    for (auto it = ov.begin(); it != ov.end(); ++it) {
      // The key is joined to the instance's prefix, so it can also reach into a nested instance:
      // "inner/lamp" on "g1" finds "g1/inner/lamp". Component ids are turned away here.
      auto found = def.ids.find(prefix + it.key());
      if (found == def.ids.end() || found->second.second != -1)
        throw SceneError(file + ": field \"overrides." + it.key() + "\": template \"" + templateName +
                         "\" has no object with id \"" + it.key() + "\"");
      ObjectDef& o = def.objects[found->second.first];
      const json& body = it.value();
      if (!body.is_object()) FailObject(file, o, "overrides." + it.key(), "expected an object");
      json objectKeys = json::object();
      for (auto b = body.begin(); b != body.end(); ++b)
        if (b.key() != "components") objectKeys[b.key()] = b.value();
      // By now the ids are indexed and the children expanded, so a change to these keys could no
      // longer take effect consistently.
      for (auto b = objectKeys.begin(); b != objectKeys.end(); ++b)
        if (b.key() == "id" || b.key() == "children" || b.key() == "parent")
          FailObject(file, o, "overrides." + it.key() + "." + b.key(), "cannot be overridden");
      ObjectKeys(objectKeys, o, file, false);
      if (!body.contains("components")) continue;
      const json& comps = body["components"];
      if (!comps.is_object())
        FailObject(file, o, "overrides." + it.key() + ".components",
                   "expected an object keyed by component type or id");
      for (auto c = comps.begin(); c != comps.end(); ++c) {
        ComponentDef* target = nullptr;
        // A component id wins over a type name. For instance "g1" the key "glow" is first compared
        // as "g1/glow"; if no id matches, it is read as a type and the first component of that
        // type is taken.
        for (auto& cd : o.components)
          if (cd.id == prefix + c.key()) target = &cd;
        if (!target)
          for (auto& cd : o.components)
            if (cd.type == c.key()) {
              target = &cd;
              break;
            }
        if (!target)
          FailObject(file, o, "overrides." + it.key() + ".components." + c.key(), "the object has no such component");
        if (!c.value().is_object())
          FailObject(file, o, "overrides." + it.key() + ".components." + c.key(), "expected an object of fields");
        // Each named field is replaced whole, so a list is not merged with the template's, and
        // fields left out keep their values. Unknown names are not caught here, because fields are
        // read during building.
        for (auto f = c.value().begin(); f != c.value().end(); ++f) {
          if (f.key() == "enabled") {
            if (!f.value().is_boolean())
              FailObject(file, o, "overrides." + it.key() + ".components." + c.key() + ".enabled",
                         "expected true or false");
            target->enabled = f.value().get<bool>();
          } else {
            target->fields[f.key()] = f.value();
          }
        }
        target->file = file;
      }
    }
  }

  // Follows every object's parents once (a chain is walked only up to an object already seen), so
  // that a parent cycle or a chain too deep is found in time linear in the number of objects.
  void CheckDepths() {
    const int n = static_cast<int>(def.objects.size());
    // The two marks are negative so that they cannot be mistaken for a depth, which starts at 0.
    constexpr int kUnknown = -1, kOnChain = -2;
    std::vector<int> depths(n, kUnknown);
    std::vector<int> chain;
    for (int i = 0; i < n; ++i) {
      if (depths[i] != kUnknown) continue;
      chain.clear();
      int p = i;
      while (p >= 0 && depths[p] == kUnknown) {
        depths[p] = kOnChain;
        chain.push_back(p);
        p = def.objects[p].parent;
      }
      // An on-chain mark can only come from the current walk, because each finished walk has
      // replaced its marks with depths.
      if (p >= 0 && depths[p] == kOnChain) {
        // The cycle runs from p along the chain; nesting alone cannot close one, so one of its
        // objects names its parent.
        size_t from = std::find(chain.begin(), chain.end(), p) - chain.begin();
        for (size_t k = from; k < chain.size(); ++k) {
          ObjectDef& o = def.objects[chain[k]];
          if (!o.parentRef.empty()) FailObject(o.file, o, "parent", "makes a cycle");
        }
        ObjectDef& o = def.objects[chain[from]];
        FailObject(o.file, o, "parent", "makes a cycle");
      }
      // If objects 2, 1 and 0 form a chain up to root 0, the walk collects 2, 1, 0 and then
      // numbers it backwards: 0 gets depth 0, 1 gets 1, 2 gets 2. A later object under 2 stops
      // there at once and starts from 3.
      int d = p < 0 ? 0 : depths[p] + 1;
      for (auto k = chain.rbegin(); k != chain.rend(); ++k, ++d) {
        depths[*k] = d;
        // Depths count from 0, so 99 is the last one allowed and 100 levels fit.
        if (d >= kMaxObjectDepth) {
          ObjectDef& o = def.objects[*k];
          FailObject(o.file, o, o.parentRef.empty() ? "children" : "parent",
                     "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        }
      }
    }
  }

  // Runs once everything is expanded, since a "parent" may name an object further down. The
  // innermost scope is tried first, so an id inside the template wins over the same id in the
  // scene; a component of that name is passed over and the search goes on outwards.
  void ResolveParents() {
    for (auto& o : def.objects) {
      if (o.parentRef.empty()) continue;
      int found = -1;
      for (const Scope* scope = o.scopes.get(); scope; scope = scope->outer.get()) {
        auto it = def.ids.find(scope->prefix + o.parentRef);
        if (it != def.ids.end() && it->second.second == -1) {
          found = it->second.first;
          break;
        }
      }
      if (found < 0) FailObject(o.file, o, "parent", "no object with id \"" + o.parentRef + "\"");
      if (o.parent >= 0) FailObject(o.file, o, "parent", "a nested object already has a parent");
      o.parent = found;
    }
    // Must come before the ordering: that walk starts from the roots, would not reach objects in a
    // cycle, and would leave them out of the new list.
    CheckDepths();
    // Parents must come before children for building: order by depth-first walk.
    std::vector<std::vector<int>> kids(def.objects.size());
    std::vector<int> roots;
    for (int i = 0; i < static_cast<int>(def.objects.size()); ++i) {
      if (def.objects[i].parent >= 0)
        kids[def.objects[i].parent].push_back(i);
      else
        roots.push_back(i);
    }
    // Depth first without recursion: the last child pushed first, so children keep their order.
    std::vector<int> order;
    std::vector<int> pending(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
      int i = pending.back();
      pending.pop_back();
      order.push_back(i);
      pending.insert(pending.end(), kids[i].rbegin(), kids[i].rend());
    }
    bool same = true;
    for (size_t i = 0; i < order.size(); ++i) same &= order[i] == static_cast<int>(i);
    // Expansion already puts parents first, so a scene without "parent" references leaves here
    // with its indices unchanged.
    if (same) return;
    // Maps old positions to new ones. If object 0 names object 2 as its parent, the order becomes
    // 1, 2, 0; newIndex is then 2, 0, 1, and the stored parent 2 turns into 1.
    std::vector<int> newIndex(order.size());
    for (size_t i = 0; i < order.size(); ++i) newIndex[order[i]] = static_cast<int>(i);
    std::vector<ObjectDef> sorted;
    for (int i : order) sorted.push_back(std::move(def.objects[i]));
    for (auto& o : sorted)
      if (o.parent >= 0) o.parent = newIndex[o.parent];
    def.objects = std::move(sorted);
    // The ids hold positions as well and must follow the move. Positions within an object's
    // component list do not change.
    for (auto& [id, where] : def.ids) where.first = newIndex[where.first];
  }
};

// Whatever goes wrong reading a file is a SceneError naming it: the loaders and the scene manager
// promise their callers nothing else (an exhausted memory included, which the limits above make
// unlikely but not impossible).
template <class F>
auto Refusing(const std::string& file, F&& work) -> decltype(work()) {
  // The order of the handlers matters. A SceneError passes through with its own message and is not
  // wrapped again, and bad_alloc must come before std::exception, from which it derives.
  try {
    return work();
  } catch (const SceneError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw SceneError(file + ": too big to load (out of memory)");
  } catch (const std::exception& e) {
    throw SceneError(file + ": cannot be loaded: " + e.what());
  }
}

// Checks the document's outer shape and drives the expansion. Constants and the scene's own
// templates are put into the Expander before the first object is expanded, since any object may
// use them. Parents are resolved once, after the last object.
std::shared_ptr<const SceneDef> ParseDocument(const json& doc, const std::string& file) {
  if (!doc.is_object()) throw SceneError(file + ": expected a JSON object with \"objects\"");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment" && it.key() != "params" && it.key() != "templates")
      throw SceneError(file + ": field \"" + it.key() + "\": unknown field");
  if (!doc.contains("objects") || !doc["objects"].is_array())
    throw SceneError(file + ": field \"objects\": expected a list of objects");
  auto def = std::make_shared<SceneDef>();
  def->file = file;
  Expander ex(*def);
  if (doc.contains("params")) {
    TemplateParams::CheckDeclared(doc["params"], file);
    ex.sceneParams = doc["params"];
  }
  if (doc.contains("templates")) {
    const json& list = doc["templates"];
    if (!list.is_object()) throw SceneError(file + ": field \"templates\": expected an object of templates by name");
    for (auto it = list.begin(); it != list.end(); ++it) {
      const json& t = it.value();
      const std::string where = file + ": field \"templates." + it.key() + "\"";
      if (!Assets::IsPlainName(it.key())) throw SceneError(where + ": a template's name is a plain file name");
      if (!t.is_object() || !t.contains("objects") || !t["objects"].is_array() || t["objects"].size() != 1)
        throw SceneError(where + ": a template lists exactly one top-level object under \"objects\"");
      for (auto k = t.begin(); k != t.end(); ++k)
        if (k.key() != "objects" && k.key() != "comment" && k.key() != "params")
          throw SceneError(where + ": field \"" + k.key() + "\": unknown field");
      if (t.contains("params")) TemplateParams::CheckDeclared(t["params"], file + ", template \"" + it.key() + "\"");
      ex.locals[it.key()] = std::make_shared<const json>(t);
      // The length of the value written out compactly, so the file's spacing and comments do not
      // count.
      ex.localBytes[it.key()] = t.dump().size();
    }
  }
  // The scene's own objects read its constants; without any, a "$" string is still refused.
  const json* objects = &doc["objects"];
  // Declared outside the branch because objects may point to it until the expansion below is done.
  json substituted;
  if (TemplateParams::HasExpressions(*objects)) {
    substituted = *objects;
    TemplateParams::Substitute(substituted, ex.sceneParams, file, "objects", ex.substitutionBudget);
    objects = &substituted;
  }
  const Scopes top = TopScopes();
  for (auto& o : *objects) ex.Expand(o, -1, top, file);
  ex.ResolveParents();
  return def;
}

// Looks an id up for a field, from the innermost scope outwards, and returns null when no scope
// knows it. It reads from the objects already made, so it may be called only when every object and
// its components exist.
Object* Resolve(const SceneDef& def, const std::vector<SceneObject*>& made, const Scopes& scopes,
                const std::string& id) {
  if (auto e = def.externals.find(id); e != def.externals.end()) return e->second.get();
  for (const Scope* scope = scopes.get(); scope; scope = scope->outer.get()) {
    auto it = def.ids.find(scope->prefix + id);
    if (it == def.ids.end()) continue;
    SceneObject* o = made[it->second.first];
    if (it->second.second < 0) return o;
    // Component ids index the object's components after the transform.
    return o->components()[it->second.second + 1].get();
  }
  return nullptr;
}

// Works in two passes: all objects and components are made first, then fields are read, because a
// field may refer to an object later in the list. With live set, each root is held inactive until
// its whole copy is filled in. The place callback runs just before a root gets its real active
// flag, so a copy is already in position when it becomes active. Returns the roots in the order of
// the definition.
std::vector<SceneObject*> BuildObjects(Scene& scene, const SceneDef& def, Transform* parent, bool live,
                                       const std::function<void(SceneObject&)>& place) {
  std::vector<SceneObject*> made(def.objects.size(), nullptr);
  std::vector<std::pair<SceneObject*, bool>> roots;  // and their final active flag
  try {
    for (size_t i = 0; i < def.objects.size(); ++i) {
      const ObjectDef& d = def.objects[i];
      SceneObject& o = scene.CreateObject(d.name);
      made[i] = &o;
      bool isRoot = d.parent < 0;
      if (isRoot) {
        roots.emplace_back(&o, d.active);
        if (live) o.SetActive(false);  // nothing is created until the whole copy is in place
        if (parent) o.transform().SetParent(parent, false);
      } else {
        // Relies on parents standing before their children in the definition; otherwise this entry
        // would still be null.
        o.transform().SetParent(&made[d.parent]->transform(), false);
      }
      o.SetTag(d.tag);
      o.SetLayer(d.layer);
      o.transform().SetLocalPositionAndRotation(d.position, d.rotation);
      o.transform().SetLocalScale(d.scale);
      // A live root keeps its flag for the end. Objects below it can take theirs now, since an
      // inactive root holds them back.
      if (!isRoot || !live) o.SetActive(d.active);
      for (const ComponentDef& cd : d.components) {
        auto c = ComponentRegistry::Create(cd.type);
        c->SetEnabled(cd.enabled);
        o.AddComponent(std::move(c));
      }
    }
    for (size_t i = 0; i < def.objects.size(); ++i) {
      const ObjectDef& d = def.objects[i];
      for (size_t c = 0; c < d.components.size(); ++c) {
        const ComponentDef& cd = d.components[c];
        Component& comp = *made[i]->components()[c + 1];
        FieldRefs refs;
        // The lookup uses the component's own scopes, so the same id in two instances leads each
        // component to the object in its own copy.
        refs.resolve = [&](const std::string& id) { return Resolve(def, made, cd.scopes, id); };
        try {
          Fields f = Fields::Reader(&cd.fields, refs);
          comp.Describe(f);
          f.FinishObject();
        } catch (const FieldError& e) {
          // The field error knows just the field and the reason; file, object and component are
          // added here.
          throw SceneError(cd.file + ": " + Describe(d) + ", component " + cd.type + ", field \"" + e.field +
                           "\": " + e.what());
        }
      }
    }
  } catch (...) {
    // Take back what was made: it was never active, so it got no hooks.
    for (SceneObject* o : made)
      if (o) scene.Destroy(*o);
    throw;
  }
  std::vector<SceneObject*> out;
  // Reached after all fields of all objects have been read, so no root becomes active beside a
  // half-filled one.
  for (auto& [root, active] : roots) {
    if (place) place(*root);
    if (live) root->SetActive(active);
    out.push_back(root);
  }
  return out;
}

}  // namespace

std::string SceneFile::ScenePath(const std::string& sceneName) { return Assets::Path("scenes/" + sceneName + ".json"); }
std::string SceneFile::TemplatePath(const std::string& name) { return Assets::Path("templates/" + name + ".json"); }

// A name that is not plain is refused before it becomes part of a path. The error code form makes
// a failing file system count as "no such scene" and not as an exception.
bool SceneFile::SceneExists(const std::string& sceneName) {
  if (!Assets::IsPlainName(sceneName)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(ScenePath(sceneName), ec);
}

// Reads and parses the scene file anew at each call; just the template files it uses come from the
// cache.
std::shared_ptr<const SceneDef> SceneFile::ParseScene(const std::string& sceneName) {
  if (sceneName.empty()) throw SceneError("unknown scene \"\" (no scene was named)");
  if (!SceneExists(sceneName))
    throw SceneError("unknown scene \"" + sceneName + "\" (no file " + ScenePath(sceneName) + ")");
  std::string path = ScenePath(sceneName);
  return Refusing(path, [&] {
    std::string why;
    auto text = Assets::ReadText(path, &why);
    if (!text) throw SceneError(path + ": " + why);
    return ParseDocument(ParseJson(*text, path), path);
  });
}

// Wraps the name in a document with a single instance, so a template made on its own goes through
// the same expansion, limits and checks as one placed in a scene. The instance has no id, so the
// ids inside start with "#t0/".
std::shared_ptr<const SceneDef> SceneFile::ParseTemplate(const std::string& templateName) {
  if (!Assets::IsPlainName(templateName)) throw SceneError("unknown template \"" + templateName + "\"");
  json doc = json::object();
  doc["objects"] = json::array({json{{"template", templateName}}});
  return Refusing("template " + templateName, [&] { return ParseDocument(doc, "template " + templateName); });
}

std::shared_ptr<const SceneDef> SceneFile::ParseText(const std::string& text, const std::string& fileName) {
  return Refusing(fileName, [&] { return ParseDocument(ParseJson(text, fileName), fileName); });
}

// The new scene is not active yet, so the roots take their own active flags at once and need no
// holding back.
std::unique_ptr<Scene> SceneFile::Build(const SceneDef& def, const std::string& sceneName) {
  return Refusing(def.file, [&] {
    auto scene = std::make_unique<Scene>(sceneName);
    BuildObjects(*scene, def, nullptr, false, {});
    return scene;
  });
}

std::vector<SceneObject*> SceneFile::BuildInto(Scene& scene, const SceneDef& def, Transform* parent,
                                               const std::function<void(SceneObject&)>& place) {
  return Refusing(def.file, [&] { return BuildObjects(scene, def, parent, scene.activated(), place); });
}

// Writes a live hierarchy into a SceneDef as if it had been parsed. Objects are numbered from the
// root down, "#0", "#1" and so on, and the first component after the transform of "#1" is "#1.0".
// All ids are assigned before any field is written, so a reference between two copied objects
// becomes a reference between their copies.
std::shared_ptr<const SceneDef> SceneFile::Capture(const SceneObject& root) {
  auto def = std::make_shared<SceneDef>();
  def->file = "copy of \"" + root.name() + "\"";
  std::vector<const SceneObject*> order;
  std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
    // Listing an object before its children gives the order that building needs; ResolveParents is
    // not run on a capture.
    order.push_back(&o);
    for (int i = 0; i < o.childCount(); ++i) walk(o.child(i));
  };
  walk(root);
  const Scopes top = TopScopes();
  std::map<const Object*, std::string> ids;
  for (size_t i = 0; i < order.size(); ++i) {
    std::string id = "#" + std::to_string(i);
    ids[order[i]] = id;
    const auto& comps = order[i]->components();
    for (size_t c = 1; c < comps.size(); ++c) ids[comps[c].get()] = id + "." + std::to_string(c - 1);
    ids[comps[0].get()] = id;  // a reference to the transform is a reference to the object
  }
  int externals = 0;
  FieldRefs refs;
  // Called as fields are written. An object outside the copy gets an "ext:" id and is remembered,
  // so two fields that refer to it share one id and both copies still point to the original.
  refs.idOf = [&](const Object* o) -> std::string {
    auto it = ids.find(o);
    if (it != ids.end()) return it->second;
    std::string ext = "ext:" + std::to_string(externals++);
    def->externals[ext] = Ref<Object>(const_cast<Object*>(o));
    ids[o] = ext;
    return ext;
  };
  for (size_t i = 0; i < order.size(); ++i) {
    const SceneObject& o = *order[i];
    ObjectDef d;
    d.id = "#" + std::to_string(i);
    d.name = o.name();
    d.tag = o.tag();
    d.layer = o.layer();
    d.active = o.activeSelf();
    // The root is built without a parent, so its world pose is taken as its own; objects below
    // keep their local pose.
    if (i == 0) {
      d.position = o.transform().position();
      d.rotation = o.transform().rotation();
      d.scale = o.transform().lossyScale();
    } else {
      d.position = o.transform().localPosition();
      d.rotation = o.transform().localRotation();
      d.scale = o.transform().localScale();
    }
    // Searches the whole list for the parent, so the work grows with the square of the number of
    // objects copied.
    for (size_t k = 0; k < order.size(); ++k)
      if (order[k] == o.parentObject()) d.parent = static_cast<int>(k);
    if (i == 0) d.parent = -1;
    d.scopes = top;
    d.file = def->file;
    const auto& comps = o.components();
    for (size_t c = 1; c < comps.size(); ++c) {
      Component& comp = *comps[c];
      // A skipped component leaves a gap in the ids but not in the list. If the first of two is
      // destroyed, the second keeps the id "#0.1" while its position, stored further down, is 0;
      // building then finds it right after the transform.
      if (comp.destroyed()) continue;
      ComponentDef cd;
      cd.type = comp.TypeName();
      if (!ComponentRegistry::Has(cd.type))
        throw SceneError("cannot copy \"" + o.name() + "\": component type " + cd.type + " is not registered");
      cd.id = d.id + "." + std::to_string(c - 1);
      cd.enabled = comp.enabled();
      // The same Describe that reads fields during building fills cd.fields here, so both sides
      // agree on names. The writer points into cd, which must not be moved before this is done.
      Fields f = Fields::Writer(&cd.fields, refs);
      comp.Describe(f);
      cd.scopes = top;
      cd.file = def->file;
      d.components.push_back(std::move(cd));
    }
    def->ids[d.id] = {static_cast<int>(i), -1};
    for (size_t c = 0; c < d.components.size(); ++c)
      def->ids[d.components[c].id] = {static_cast<int>(i), static_cast<int>(c)};
    def->objects.push_back(std::move(d));
  }
  return def;
}

void SceneFile::ClearCache() {
  std::lock_guard lock(g_cacheMutex);
  g_templateCache.clear();
}

// The cache is emptied under the same lock, because its documents may have come from the previous
// source.
void SceneFile::SetTemplateSource(std::function<std::optional<std::string>(const std::string&)> source) {
  std::lock_guard lock(g_cacheMutex);
  g_templateSource = std::move(source);
  g_templateCache.clear();
}

// ---- copies at run time ----

SceneObject& Scene::Instantiate(const SceneObject& original, Transform* parent) {
  // The copy is built without a parent, in the original's world pose. With no new parent it stays
  // there; otherwise the callback attaches it and restores the local pose, still before the copy
  // becomes active in a running scene.
  auto def = SceneFile::Capture(original);
  auto roots = SceneFile::BuildInto(*this, *def, nullptr, [&](SceneObject& copy) {
    if (!parent) return;
    // Keep the original's local pose under the new parent.
    copy.transform().SetParent(parent, false);
    copy.transform().SetLocalPositionAndRotation(original.transform().localPosition(),
                                                 original.transform().localRotation());
    copy.transform().SetLocalScale(original.transform().localScale());
  });
  return *roots.front();
}

SceneObject& Scene::Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
  auto def = SceneFile::Capture(original);
  auto roots = SceneFile::BuildInto(*this, *def, nullptr, [&](SceneObject& copy) {
    if (parent) copy.transform().SetParent(parent, true);
    // Set after the parent, so that attaching the copy does not shift it from the requested pose.
    copy.transform().SetPositionAndRotation(position, rotation);
  });
  // A capture has exactly one root, so there is a first element.
  return *roots.front();
}

SceneObject& Scene::InstantiateTemplate(const std::string& templateName, Transform* parent) {
  // The definition is expanded again at each call, though the template's file comes from the cache
  // after the first. The copy keeps the pose written in the template, relative to the given
  // parent.
  auto def = SceneFile::ParseTemplate(templateName);
  auto roots = SceneFile::BuildInto(*this, *def, parent, {});
  return *roots.front();
}

}  // namespace engine
