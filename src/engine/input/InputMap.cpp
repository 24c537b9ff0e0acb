/*
 * Turns the JSON text of an input map into button and axis bindings that can be looked up by name.
 * Load reads the file and hands the text to Parse, which checks the top level, lets a Reader
 * convert each entry, and then builds the name indices. Names of keys, mouse buttons and
 * controller parts become numeric codes here, so later reads need no string work for them. The
 * first problem throws InputMapError with the file and field, so a caller never receives a
 * half-read map.
 */
#include "engine/input/InputMap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/CharConv.h"
#include "engine/core/JsonFile.h"
#include "engine/input/InputNames.h"

namespace engine {
namespace {

using json = nlohmann::json;

std::string Text(float v) {
  char buf[32];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Holds the file name by reference for its error messages, so that string must outlive the Reader.
// Every check ends in Fail, which does not return, so code after a check can rely on it.
struct Reader {
  const std::string& file;

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
    throw InputMapError(file + ": " + field + ": " + what);
  }

  // Rejects misspelt fields instead of silently using a default: "key" in the button Jump is
  // reported as "buttons.Jump.key".
  void OnlyKeys(const json& j, const std::string& field, std::initializer_list<const char*> allowed) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known |= it.key() == a;
      if (!known) Fail(field.empty() ? it.key() : field + "." + it.key(), "unknown field");
    }
  }

  // A missing field gives the fallback, which is not checked against the limits. A present one
  // must be a finite number from lo to hi, both included; it is compared after conversion to
  // float.
  float Number(const json& j, const char* key, const std::string& field, float fallback, float lo, float hi) const {
    if (!j.contains(key)) return fallback;
    const json& v = j[key];
    std::string where = field + "." + key;
    if (!v.is_number()) Fail(where, "expected a number");
    float f = 0;
    if (!JsonFile::FiniteFloat(v, &f) || f < lo || f > hi)
      Fail(where, "must be between " + Text(lo) + " and " + Text(hi) + ", not " + v.dump());
    return f;
  }

  bool Bool(const json& j, const char* key, const std::string& field, bool fallback) const {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_boolean()) Fail(field + "." + key, "expected true or false");
    return j[key].get<bool>();
  }

  std::vector<std::string> Names(const json& j, const char* key, const std::string& field) const {
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    const json& list = j[key];
    std::string where = field + "." + key;
    if (!list.is_array()) Fail(where, "expected a list of names");
    for (size_t i = 0; i < list.size(); ++i) {
      if (!list[i].is_string()) Fail(where + "[" + std::to_string(i) + "]", "expected a name");
      out.push_back(list[i].get<std::string>());
    }
    return out;
  }

  // Relies on Names returning entries in file order, so that i points at the faulty one, as in
  // "buttons.Jump.keys[1]".
  std::vector<int> Keys(const json& j, const char* key, const std::string& field) const {
    std::vector<int> out;
    auto names = Names(j, key, field);
    for (size_t i = 0; i < names.size(); ++i) {
      int code = InputNames::Key(names[i]);
      if (code == InputNames::kNone)
        Fail(field + "." + key + "[" + std::to_string(i) + "]", "unknown key name \"" + names[i] + "\"");
      out.push_back(code);
    }
    return out;
  }

  ButtonBinding Button(const std::string& name, const json& j) const {
    std::string field = "buttons." + name;
    if (!j.is_object()) Fail(field, "expected an object with \"keys\", \"mouse\" and \"gamepad\" lists");
    OnlyKeys(j, field, {"keys", "mouse", "gamepad", "comment"});
    ButtonBinding b;
    b.name = name;
    b.keys = Keys(j, "keys", field);
    auto mouse = Names(j, "mouse", field);
    for (size_t i = 0; i < mouse.size(); ++i) {
      int m = InputNames::MouseButton(mouse[i]);
      if (m == InputNames::kNone)
        Fail(field + ".mouse[" + std::to_string(i) + "]",
             "unknown mouse button \"" + mouse[i] + "\" (left, right, middle, x1, x2)");
      b.mouseButtons.push_back(m);
    }
    auto pad = Names(j, "gamepad", field);
    for (size_t i = 0; i < pad.size(); ++i) {
      // The list mixes buttons and triggers, so each name is looked up as both. Triggers are axes
      // on a controller and go to a list of their own; a stick axis such as leftx is refused here.
      int button = InputNames::PadButton(pad[i]);
      int axis = InputNames::PadAxis(pad[i]);
      if (button != InputNames::kNone) {
        b.padButtons.push_back(button);
      } else if (axis != InputNames::kNone && InputNames::IsTrigger(axis)) {
        b.padTriggers.push_back(axis);
      } else {
        Fail(field + ".gamepad[" + std::to_string(i) + "]",
             "unknown controller button \"" + pad[i] + "\" (SDL names such as a, b, leftshoulder, righttrigger)");
      }
    }
    return b;
  }

  AxisBinding Axis(const std::string& name, const json& j) const {
    std::string field = "axes." + name;
    if (!j.is_object()) Fail(field, "expected an object");
    OnlyKeys(j, field,
             {"negative", "positive", "gravity", "sensitivity", "snap", "gamepad", "deadZone", "scale", "invert",
              "mouse", "mouseSensitivity", "range", "comment"});
    // The binding's own initial values serve as the fallbacks below, so a field left out of the
    // file keeps its default.
    AxisBinding a;
    a.name = name;
    a.negativeKeys = Keys(j, "negative", field);
    a.positiveKeys = Keys(j, "positive", field);
    a.gravity = Number(j, "gravity", field, a.gravity, 0, 1e6f);
    a.sensitivity = Number(j, "sensitivity", field, a.sensitivity, 0, 1e6f);
    a.snap = Bool(j, "snap", field, a.snap);
    if (j.contains("gamepad")) {
      const json& g = j["gamepad"];
      if (!g.is_string()) Fail(field + ".gamepad", "expected a controller axis name");
      a.padAxis = InputNames::PadAxis(g.get<std::string>());
      if (a.padAxis == InputNames::kNone)
        Fail(field + ".gamepad", "unknown controller axis \"" + g.get<std::string>() +
                                     "\" (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
    }
    a.deadZone = Number(j, "deadZone", field, a.deadZone, 0, 0.99f);
    a.scale = Number(j, "scale", field, a.scale, -1e6f, 1e6f);
    a.invert = Bool(j, "invert", field, a.invert);
    if (j.contains("mouse")) {
      const json& m = j["mouse"];
      // A value that is not a string ends in the same error as a wrong letter.
      std::string axis = m.is_string() ? m.get<std::string>() : std::string();
      if (axis == "x")
        a.mouseAxis = 0;
      else if (axis == "y")
        a.mouseAxis = 1;
      else
        Fail(field + ".mouse", "expected \"x\" or \"y\"");
    }
    a.mouseSensitivity = Number(j, "mouseSensitivity", field, a.mouseSensitivity, -1e6f, 1e6f);
    // A key or stick gives at most 1 (times the controller's scale); a mouse axis, however far
    // the mouse went in a frame, up to 10000 pixels' worth.
    const float range =
        std::max({1.0f, std::fabs(a.scale), a.mouseAxis >= 0 ? std::fabs(a.mouseSensitivity) * 10000.0f : 0.0f});
    // The default depends on scale, mouseAxis and mouseSensitivity, so those must be read first.
    // With scale 1 and a mouse sensitivity of 0.1 it is max(1, 1, 1000) = 1000; with scale 2 and
    // no mouse it is 2. A "range" in the file replaces it, and the lower limit keeps it above
    // zero.
    a.range = Number(j, "range", field, range, 1e-6f, 1e9f);
    return a;
  }
};

}  // namespace

std::string InputMap::DefaultPath() { return Assets::Path("input.json"); }

InputMap InputMap::Parse(const std::string& text, const std::string& fileName) {
  json root;
  JsonFile::Failure failure;
  if (!JsonFile::Parse(text, root, &failure)) throw InputMapError(JsonFile::Message(fileName, failure));
  Reader r{fileName};
  if (!root.is_object()) throw InputMapError(fileName + ": expected an object with \"buttons\" and \"axes\"");
  r.OnlyKeys(root, "", {"version", "comment", "triggerThreshold", "buttons", "axes"});
  // A file without a version is accepted.
  if (root.contains("version") && root["version"] != 1) r.Fail("version", "only version 1 is known");

  InputMap map;
  map.fileName_ = fileName;
  map.triggerThreshold_ = r.Number(root, "triggerThreshold", "", 0.5f, 0.01f, 1.0f);
  // Both sections must be present, though either may be empty; checking them first lets the loops
  // below iterate without further tests.
  for (const char* section : {"buttons", "axes"}) {
    if (!root.contains(section)) r.Fail(section, "missing");
    if (!root[section].is_object()) r.Fail(section, "expected an object of names");
  }
  // This JSON type keeps object members sorted by name, so indices follow the alphabet and not the
  // order in the file. Adding a button can shift the others, so an index is valid only for the map
  // it came from.
  for (auto& [name, value] : root["buttons"].items()) {
    if (name.empty()) r.Fail("buttons", "a button needs a name");
    map.buttons_.push_back(r.Button(name, value));
  }
  for (auto& [name, value] : root["axes"].items()) {
    if (name.empty()) r.Fail("axes", "an axis needs a name");
    map.axes_.push_back(r.Axis(name, value));
  }
  // Maps each name to its position in the vector, which must not be reordered after this.
  for (size_t i = 0; i < map.buttons_.size(); ++i) map.buttonIndex_.emplace(map.buttons_[i].name, static_cast<int>(i));
  for (size_t i = 0; i < map.axes_.size(); ++i) map.axisIndex_.emplace(map.axes_[i].name, static_cast<int>(i));
  return map;
}

// The path doubles as the file name in Parse's messages, so read and content errors name the same
// file.
InputMap InputMap::Load(const std::string& path) {
  std::string why;
  auto text = Assets::ReadText(path, &why);
  if (!text) throw InputMapError(path + ": " + why);
  return Parse(*text, path);
}

// Gives -1 for an unknown name, which HasButton and the warning in Input test for.
int InputMap::FindButton(std::string_view name) const {
  auto it = buttonIndex_.find(name);
  return it == buttonIndex_.end() ? -1 : it->second;
}

int InputMap::FindAxis(std::string_view name) const {
  auto it = axisIndex_.find(name);
  return it == axisIndex_.end() ? -1 : it->second;
}

}  // namespace engine
