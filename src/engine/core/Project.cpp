/*
 * Parses the settings JSON into one process-wide record and answers lookups from it. Load reads
 * the text and hands it to LoadFromText, which fills a separate record, checks the tags, layers
 * and graphics fields, and swaps it in as its last step. A text that fails a check therefore
 * throws and leaves the earlier settings in force. Until a load succeeds, lookups see an empty
 * settings object, the built-in tags and unnamed layers.
 */
#include "engine/core/Project.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFile.h"

namespace engine {
namespace {

struct ProjectState {
  nlohmann::json settings = nlohmann::json::object();
  std::vector<std::string> tags{"Untagged", "Player", "MainCamera", "Respawn", "Finish", "EditorOnly", "Enemy"};
  std::string layers[32];
  bool loaded = false;
};

ProjectState& P() {
  static ProjectState p;
  return p;
}

}  // namespace

void Project::LoadFromText(const std::string& text, const std::string& fileName) {
  nlohmann::json j;
  JsonFile::Failure failure;
  if (!JsonFile::Parse(text, j, &failure, {.comments = true}))
    throw std::runtime_error(JsonFile::Message(fileName, failure));
  if (!j.is_object()) throw std::runtime_error(fileName + ": expected an object");
  ProjectState fresh;
  if (j.contains("tags")) {
    if (!j["tags"].is_array()) throw std::runtime_error(fileName + ": field \"tags\": expected a list of strings");
    for (auto& t : j["tags"]) {
      if (!t.is_string()) throw std::runtime_error(fileName + ": field \"tags\": expected a list of strings");
      std::string tag = t.get<std::string>();
      // The file adds to the built-in tags and cannot remove them; a repeated name is kept once,
      // at its first place.
      if (std::find(fresh.tags.begin(), fresh.tags.end(), tag) == fresh.tags.end()) fresh.tags.push_back(tag);
    }
  }
  fresh.layers[0] = "Default";
  if (j.contains("layers")) {
    if (!j["layers"].is_object()) throw std::runtime_error(fileName + ": field \"layers\": expected an object");
    for (auto& [k, v] : j["layers"].items()) {
      // A key that stoi cannot convert leaves -1 here, which the range check below rejects with
      // the field's name.
      int layer = -1;
      try {
        layer = std::stoi(k);
      } catch (...) {
      }
      if (layer < 0 || layer > 31 || !v.is_string())
        throw std::runtime_error(fileName + ": field \"layers." + k + "\": expected a layer 0 to 31 with a name");
      fresh.layers[layer] = v.get<std::string>();
    }
  }
  // What a slow phone may turn down: multisampling of the world and the sun's shadow map.
  if (j.contains("graphics")) {
    const auto& g = j["graphics"];
    if (!g.is_object()) throw std::runtime_error(fileName + ": field \"graphics\": expected an object");
    if (g.contains("multisampling")) {
      const auto& v = g["multisampling"];
      if (!v.is_number_integer() || (v != 1 && v != 2 && v != 4 && v != 8))
        throw std::runtime_error(fileName + ": field \"graphics.multisampling\": expected 1 (off), 2, 4 or 8 samples");
    }
    if (g.contains("shadowMapSize")) {
      const auto& v = g["shadowMapSize"];
      int n = v.is_number_integer() ? v.get<int>() : 0;
      // A power of two shares no bits with the number below it: 1024 & 1023 is 0, while 1536 &
      // 1535 is 1024 and is refused.
      if (n < 256 || n > 4096 || (n & (n - 1)) != 0)
        throw std::runtime_error(fileName +
                                 ": field \"graphics.shadowMapSize\": expected a power of two from 256 to 4096");
    }
  }
  fresh.settings = std::move(j);
  fresh.loaded = true;
  P() = std::move(fresh);
}

void Project::Load() {
  std::string path = Assets::Path("project.json");
  std::string why;
  auto text = Assets::ReadText(path, &why);
  if (!text) throw std::runtime_error(path + ": " + why);
  LoadFromText(*text, path);
}

// A later load overwrites the same record, so this reference stays good but references to values
// inside it do not.
const nlohmann::json& Project::Settings() { return P().settings; }

int Project::GraphicsSetting(const std::string& name, int otherwise) {
  const nlohmann::json& s = P().settings;
  if (!s.contains("graphics") || !s["graphics"].contains(name)) return otherwise;
  return s["graphics"][name].get<int>();  // checked when the file was loaded
}

bool Project::HasTag(const std::string& tag) {
  auto& t = P().tags;
  return std::find(t.begin(), t.end(), tag) != t.end();
}

const std::vector<std::string>& Project::Tags() { return P().tags; }

std::string Project::LayerName(int layer) { return layer >= 0 && layer < 32 ? P().layers[layer] : std::string(); }

// Unnamed layers hold empty strings, so an empty name must not match them; with duplicate names
// the lowest number wins.
int Project::LayerByName(const std::string& name) {
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && P().layers[i] == name) return i;
  return -1;
}

// Enters one key per round: for "urls.store" the dot is at 4, so "urls" is entered and start
// becomes 5; then no dot is found and "store" is the last key. A value that is not a string gives
// an empty result.
std::string Project::StringSetting(const std::string& dottedPath) {
  const nlohmann::json* node = &P().settings;
  size_t start = 0;
  while (start <= dottedPath.size()) {
    size_t dot = dottedPath.find('.', start);
    std::string key = dottedPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!node->is_object() || !node->contains(key)) return {};
    node = &(*node)[key];
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return node->is_string() ? node->get<std::string>() : std::string();
}

}  // namespace engine
