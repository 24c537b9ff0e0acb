/*
 * Turns JSON text into a checked list of input actions and turns single actions back into JSON.
 * Load reads a file and passes its text to Parse, which walks the array once, carrying the last
 * stamps and the currently held elements and pointers from entry to entry, and throws at the first
 * problem, so a caller gets a whole script or none. CheckElements is a later, separate pass,
 * because element names can't be judged from the text and the input map alone. ToJson writes the
 * same fields that Parse accepts.
 */
#include "engine/input/InputScript.h"

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/CharConv.h"
#include "engine/core/JsonFile.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputNames.h"
#include "engine/input/JsonText.h"

namespace engine {
namespace {

using json = nlohmann::json;
using Kind = InputAction::Kind;

// Parse looks for these kinds' keys in an entry, and ActionList prints them in this order. A kind
// missing here would be refused as "no action".
constexpr Kind kKinds[] = {Kind::Press,         Kind::Release,       Kind::KeyDown,    Kind::KeyUp, Kind::Axis,
                           Kind::Tap,           Kind::PointerDown,   Kind::PointerUp,  Kind::Drag,  Kind::TapAt,
                           Kind::PointerDownAt, Kind::PointerMoveAt, Kind::PointerUpAt};

// Takes a float, not a double: 0.1f widened to double is about 0.100000001490116, and those extra
// digits would be a different number to write. The string is built from the returned end, so the
// buffer needs no terminator.
std::string FloatText(float v) {
  char buf[32];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string DoubleText(double v) {
  char buf[40];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string ActionList() {
  std::string s;
  for (Kind k : kKinds) s += std::string(s.empty() ? "" : ", ") + InputAction::KeyOf(k);
  return s;
}

}  // namespace

// The index counts from 0, as in the array. A line of 0 means that the line is not known, and it
// is then left out.
std::string InputScript::Where(const InputAction& a) const {
  std::string s = fileName_ + ": action [" + std::to_string(a.index) + "]";
  if (a.line > 0) s += " at line " + std::to_string(a.line);
  return s + ": ";
}

InputScript InputScript::Parse(const std::string& text, const std::string& fileName, const InputMap& map) {
  json root;
  JsonFile::Failure failure;
  if (!JsonFile::Parse(text, root, &failure)) {
    std::string line = failure.line ? "line " + std::to_string(failure.line) + ": " : "";
    throw InputScriptError(fileName + ": " + line + failure.what +
                           (failure.detail.empty() ? "" : " (" + failure.detail + ")"));
  }
  if (!root.is_array()) throw InputScriptError(fileName + ": an input script is a JSON array of actions");

  InputScript script;
  script.fileName_ = fileName;
  std::vector<int> lines = JsonText::ArrayElementLines(text);
  // Starting at -1 lets a first stamp of 0 pass. Frames are compared only with frames and times
  // only with times, since the frame length is not known here: frame 10, time 0.1, frame 12
  // passes, but frame 10, time 0.1, frame 5 is refused.
  int64_t lastFrame = -1;
  double lastTime = -1;
  // Elements held by name and pointers held by id are tracked apart, so that each release can be
  // matched with its own kind of press.
  std::set<std::string> heldElements;
  std::set<int> heldPointers;

  for (size_t i = 0; i < root.size(); ++i) {
    const json& j = root[i];
    InputAction a;
    a.index = static_cast<int>(i);
    a.line = i < lines.size() ? lines[i] : 0;
    // Captures the action by reference, so a message carries the index and line set just above. It
    // always throws, and the code after each call relies on that: the check before it has passed.
    auto fail = [&](const std::string& what) -> void { throw InputScriptError(script.Where(a) + what); };

    if (!j.is_object()) fail("expected an object such as {\"frame\": 0, \"press\": \"Jump\"}");

    // When.
    bool hasFrame = j.contains("frame"), hasTime = j.contains("time");
    // Equal flags mean both stamps or neither, and either case is refused.
    if (hasFrame == hasTime) fail("needs exactly one of \"frame\" and \"time\"");
    if (hasFrame) {
      const json& f = j["frame"];
      long long frame = 0;
      // The type test comes first and refuses 10.0 as well as 10.5, because the JSON library
      // stores both as floating-point numbers. Equal frames are allowed, so several actions can
      // share one.
      if (!f.is_number_integer() || !JsonFile::WholeNumber(f, 0, INT64_C(1) << 62, &frame))
        fail("\"frame\" must be a whole number of frames, 0 or more");
      a.frame = frame;
      if (a.frame < lastFrame)
        fail("frame " + std::to_string(a.frame) + " comes after frame " + std::to_string(lastFrame) +
             " (actions are listed in time order)");
      lastFrame = a.frame;
    } else {
      const json& t = j["time"];
      // The type is tested before the value is read, because get<double> on a string or an object
      // would throw the library's own exception instead of an InputScriptError.
      if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0)
        fail("\"time\" must be a number of seconds, 0 or more");
      a.atTime = true;
      a.time = t.get<double>();
      if (a.time < lastTime)
        fail("time " + DoubleText(a.time) + " comes after time " + DoubleText(lastTime) +
             " (actions are listed in time order)");
      lastTime = a.time;
    }

    // What.
    int found = 0;
    // The loop goes on after a match so that a second action is noticed. At that point a.kind
    // still holds the earlier one, which lets the message name both.
    for (Kind k : kKinds) {
      if (!j.contains(InputAction::KeyOf(k))) continue;
      if (found++)
        fail(std::string("two actions in one entry (\"") + InputAction::KeyOf(a.kind) + "\" and \"" +
             InputAction::KeyOf(k) + "\")");
      a.kind = k;
    }
    if (!found) fail("no action (one of " + ActionList() + ")");
    const char* key = InputAction::KeyOf(a.kind);
    // Indexing a const object needs the key to exist, which the search above has established.
    const json& v = j[key];

    // The accepted fields depend on the action, so a misspelt or misplaced field is an error
    // instead of being ignored: "value" passes beside "axis" but not beside "press".
    std::set<std::string> allowed{"frame", "time", "comment", key};
    if (a.kind == Kind::Axis) allowed.insert("value");
    if (a.kind == Kind::Drag) allowed.insert({"by", "frames"});
    if (a.kind == Kind::PointerDownAt || a.kind == Kind::PointerMoveAt || a.kind == Kind::PointerUpAt)
      allowed.insert("pointer");
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!allowed.count(it.key())) fail("unknown field \"" + it.key() + "\" for \"" + key + "\"");

    // Reads an [x, y] pair with one of two limits. Normalised screen points run from 0 to 1
    // inclusive, so [1, 0] passes and [1.2, 0] does not; a drag's distance may be negative and
    // reach 1000000 either way.
    auto point = [&](const json& p, const char* what, bool normalised) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
          !std::isfinite(p[0].get<double>()) || !std::isfinite(p[1].get<double>()))
        fail(std::string("\"") + what + "\" must be a list of two numbers [x, y]");
      glm::dvec2 out{p[0].get<double>(), p[1].get<double>()};
      if (!normalised && (std::fabs(out.x) > 1e6 || std::fabs(out.y) > 1e6))
        fail(std::string("\"") + what + "\" is at most 1000000 reference pixels each way");
      if (normalised && (out.x < 0 || out.x > 1 || out.y < 0 || out.y > 1))
        fail(std::string("\"") + what + "\" is a normalised screen point: x and y from 0 to 1");
      return out;
    };

    switch (a.kind) {
      case Kind::Press:
      case Kind::Release:
        if (!v.is_string()) fail(std::string("\"") + key + "\" names a button");
        a.name = v.get<std::string>();
        // The map is used only to check the name; the action keeps the text, not the index.
        if (map.FindButton(a.name) < 0) fail("unknown button \"" + a.name + "\" (not in " + map.fileName() + ")");
        break;
      case Kind::KeyDown:
      case Kind::KeyUp:
        if (!v.is_string()) fail(std::string("\"") + key + "\" names a key");
        a.name = v.get<std::string>();
        if (InputNames::Key(a.name) == InputNames::kNone)
          fail("unknown key \"" + a.name + "\" (SDL key names such as \"T\", \"Space\", \"Left Shift\")");
        break;
      case Kind::Axis:
        if (!v.is_string()) fail("\"axis\" names an axis");
        a.name = v.get<std::string>();
        if (map.FindAxis(a.name) < 0) fail("unknown axis \"" + a.name + "\" (not in " + map.fileName() + ")");
        if (!j.contains("value") || !j["value"].is_number()) fail("\"axis\" needs a \"value\" number");
        if (!JsonFile::FiniteFloat(j["value"], &a.value)) fail("\"value\" is out of range");
        break;
      case Kind::Tap:
      case Kind::PointerDown:
      case Kind::PointerUp:
      case Kind::Drag:
        if (!v.is_string() || v.get<std::string>().empty())
          fail(std::string("\"") + key + "\" names the object of a canvas element");
        a.name = v.get<std::string>();
        if (a.kind == Kind::Drag) {
          if (!j.contains("by")) fail("\"drag\" needs \"by\": [x, y] in reference pixels");
          a.point = point(j["by"], "by", false);
          long long frames = 0;
          if (!j.contains("frames") || !j["frames"].is_number_integer() ||
              !JsonFile::WholeNumber(j["frames"], 1, 1000000, &frames))
            fail("\"drag\" needs \"frames\": a whole number of frames from 1 to 1000000");
          a.frames = static_cast<int>(frames);
        }
        // A drag counts as a hold just as pointer_down does. After a drag on "Joystick", another
        // drag or pointer_down on it is refused until a pointer_up on "Joystick" removes the name.
        // A tap neither needs nor leaves a hold.
        if (a.kind == Kind::PointerDown || a.kind == Kind::Drag) {
          if (!heldElements.insert(a.name).second)
            fail("\"" + a.name + "\" is still held by an earlier pointer_down or drag");
        } else if (a.kind == Kind::PointerUp) {
          if (!heldElements.erase(a.name)) fail("pointer_up \"" + a.name + "\" without a pointer_down or drag on it");
        }
        break;
      case Kind::TapAt: a.point = point(v, key, true); break;
      case Kind::PointerDownAt:
      case Kind::PointerMoveAt:
      case Kind::PointerUpAt: {
        a.point = point(v, key, true);
        // Without this field the action keeps its default pointer id, and the checks below use
        // that id.
        if (j.contains("pointer")) {
          long long pointer = 0;
          if (!j["pointer"].is_number_integer() || !JsonFile::WholeNumber(j["pointer"], -1, 1000000, &pointer))
            fail("\"pointer\" must be a pointer id (-1 for the mouse, 0 to 1000000 for touches)");
          a.pointer = static_cast<int>(pointer);
        }
        // Read before the set changes, so the checks see the state left by earlier entries. Down,
        // move, up on pointer 0 passes; a further move or up on it is refused, as is a second down
        // before the up. A move leaves the set as it was.
        bool wasHeld = heldPointers.count(a.pointer) > 0;
        if (a.kind == Kind::PointerDownAt && wasHeld)
          fail("pointer " + std::to_string(a.pointer) + " is still down from an earlier pointer_down_at");
        if (a.kind != Kind::PointerDownAt && !wasHeld)
          fail(std::string(key) + " for pointer " + std::to_string(a.pointer) + " that is not down");
        if (a.kind == Kind::PointerDownAt) heldPointers.insert(a.pointer);
        if (a.kind == Kind::PointerUpAt) heldPointers.erase(a.pointer);
        break;
      }
    }
    if (j.contains("comment") && !j["comment"].is_string()) fail("\"comment\" must be text");
    script.actions_.push_back(std::move(a));
  }
  return script;
}

InputScript InputScript::Load(const std::string& path, const InputMap& map) {
  // Only a regular file, and no larger than any recording: a FIFO would wait for ever and a device
  // (/dev/zero) would be read without end.
  std::string why;
  auto text = Assets::ReadText(path, &why);
  if (!text) throw InputScriptError(path + ": the input script " + why);
  return Parse(*text, path, map);
}

// Asks about each distinct name once and remembers the answer, since the callback may be slow
// (InputService's may read asset files). The error points at the first action that uses the
// rejected name.
void InputScript::CheckElements(const std::function<bool(const std::string&)>& known) const {
  std::map<std::string, bool> seen;
  for (const InputAction& a : actions_) {
    if (!a.TargetsElement()) continue;
    auto it = seen.find(a.name);
    bool ok = it != seen.end() ? it->second : (seen[a.name] = known(a.name));
    if (!ok) throw InputScriptError(Where(a) + "unknown canvas element \"" + a.name + "\" (no object of that name)");
  }
}

// Builds one object without a line end, such as {"frame": 12, "press": "Jump"}; the caller adds
// separators. The extra fields by kind must stay within those Parse allows, or a written script
// could not be read back.
std::string InputScript::ToJson(const InputAction& a) {
  std::string s = "{";
  s += a.atTime ? "\"time\": " + DoubleText(a.time) : "\"frame\": " + std::to_string(a.frame);
  s += ", \"" + std::string(InputAction::KeyOf(a.kind)) + "\": ";
  switch (a.kind) {
    // For these kinds the point is the value of the action's own key. A drag also has a point, but
    // its key holds the element name and the point follows under "by".
    case Kind::TapAt:
    case Kind::PointerDownAt:
    case Kind::PointerMoveAt:
    case Kind::PointerUpAt: s += "[" + DoubleText(a.point.x) + ", " + DoubleText(a.point.y) + "]"; break;
    // Going through the JSON library quotes the name and escapes characters such as quotes and
    // backslashes.
    default: s += json(a.name).dump(); break;
  }
  if (a.kind == Kind::Axis) s += ", \"value\": " + FloatText(a.value);
  if (a.kind == Kind::Drag)
    s += ", \"by\": [" + DoubleText(a.point.x) + ", " + DoubleText(a.point.y) +
         "], \"frames\": " + std::to_string(a.frames);
  if (a.kind == Kind::PointerDownAt || a.kind == Kind::PointerMoveAt || a.kind == Kind::PointerUpAt)
    s += ", \"pointer\": " + std::to_string(a.pointer);
  return s + "}";
}

}  // namespace engine
