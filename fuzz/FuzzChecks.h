// What each fuzz target checks of one input, shared by the libFuzzer programs in this folder and by
// the test that replays the inputs kept in fuzz/corpus/ (tests/fuzz/FuzzCorpusTest.cpp), so that an
// input that once crashed the game stays a failing test until it is fixed.
//
// A check returns an empty string when the game handled the input soundly, or what went wrong.
// A crash, a sanitizer report or an exception the loaders do not promise is a failure as well.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneFile.h"

namespace fuzz_checks {

// Once per process, before the first input: the project's layers and tags, the input map.
inline void Prepare() {
  static bool done = [] {
    engine::Project::Load();
    engine::Input::LoadMap();
    return true;
  }();
  (void)done;
}

// The line that starts a template of the input's own (kTemplateMark + its name, to the end of the
// line); a comment to the JSON reader, so that a scene without templates is a plain scene file.
inline constexpr std::string_view kTemplateMark = "//== template ";

// A scene file, followed by the templates it may instance ahead of the shipped ones, each after
// a kTemplateMark line: refused with a SceneError, or built into a scene (not run). Templates that
// instance each other let the fuzzer find chains and fan-outs the shipped files do not have.
inline std::string CheckScene(const std::string& input) {
  Prepare();
  std::string scene;
  std::map<std::string, std::string> templates;
  std::string* into = &scene;
  for (size_t at = 0; at < input.size();) {
    size_t end = input.find('\n', at);
    end = end == std::string::npos ? input.size() : end + 1;
    std::string_view line(input.data() + at, end - at);
    if (line.substr(0, kTemplateMark.size()) == kTemplateMark) {
      std::string name(line.substr(kTemplateMark.size()));
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      into = &templates[name];
      into->clear();
    } else {
      into->append(line);
    }
    at = end;
  }
  engine::SceneFile::SetTemplateSource([&templates](const std::string& name) -> std::optional<std::string> {
    auto it = templates.find(name);
    return it == templates.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  try {
    auto def = engine::SceneFile::ParseText(scene, "fuzz.json");
    auto built = engine::SceneFile::Build(*def, "fuzz");
  } catch (const engine::SceneError&) {
  }
  engine::SceneFile::SetTemplateSource(nullptr);
  return {};
}

// An input script: refused with an InputScriptError, or read; what was read writes out as lines
// that read back as the same actions (recordings are written that way).
inline std::string CheckInputScript(const std::string& text) {
  Prepare();
  engine::InputScript script;
  try {
    script = engine::InputScript::Parse(text, "fuzz.json", engine::Input::map());
  } catch (const engine::InputScriptError&) {
    return {};
  }
  std::string again = "[";
  for (const auto& a : script.actions()) again += (again.size() > 1 ? ",\n" : "") + engine::InputScript::ToJson(a);
  again += "]";
  try {
    auto reread = engine::InputScript::Parse(again, "again.json", engine::Input::map());
    if (reread.actions().size() != script.actions().size()) return "the written script has a different length";
    for (size_t i = 0; i < script.actions().size(); ++i) {
      const auto& a = script.actions()[i];
      const auto& b = reread.actions()[i];
      if (a.kind != b.kind || a.name != b.name || a.frame != b.frame || a.atTime != b.atTime ||
          (a.atTime && a.time != b.time) || a.value != b.value || a.point != b.point || a.frames != b.frames ||
          a.pointer != b.pointer)
        return "action " + std::to_string(i) + " reads back differently: " + engine::InputScript::ToJson(a) + " / " +
               engine::InputScript::ToJson(b);
    }
  } catch (const engine::InputScriptError& e) {
    return std::string("the written script is refused: ") + e.what();
  }
  return {};
}

// A preferences file: whatever it holds, the game opens it (or sets it aside), saves, and opens
// again to exactly what it had plus the saved change.
inline std::string CheckPreferences(const std::string& text) {
  namespace fs = std::filesystem;
  // In memory where there is such a folder: a save flushes three times, and on a disk that is
  // most of the time of an input.
  static const std::string dir =
      (fs::is_directory("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
      "/retro-fuzz-prefs-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  std::ofstream(dir + "/preferences.json", std::ios::binary) << text;
  using engine::Preferences;
  Preferences::Open(dir);
  std::map<std::string, int> ints = Preferences::Ints();
  std::map<std::string, float> floats = Preferences::Floats();
  Preferences::SetInt("FUZZ_SAVED", 1);
  ints["FUZZ_SAVED"] = 1;
  floats.erase("FUZZ_SAVED");
  if (!Preferences::Save()) return "the save failed";
  Preferences::Open(dir);
  if (Preferences::Ints() != ints) return "the ints read back differently";
  if (Preferences::Floats() != floats) return "the floats read back differently";
  fs::remove_all(dir, ec);
  return {};
}

}  // namespace fuzz_checks
