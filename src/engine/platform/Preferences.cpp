#include "engine/platform/Preferences.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unistd.h>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/CharConv.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferencesFiles.h"

namespace engine {
using json = nlohmann::json;
using Files = PreferencesFiles;

namespace {

struct PrefState {
  bool opened = false;
  std::string dir;
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  bool dirty = false;
  std::string failAt;
  std::unique_ptr<Files::FolderLock> lock;
  // Why this run does not save, said once when the folder was opened; empty: it saves.
  std::string notSaving;
  bool heldElsewhere = false;  // another copy of the game owns the folder
};

PrefState& S() {
  static PrefState s;
  return s;
}

void EnsureOpen() {
  if (!S().opened) Preferences::Open(Preferences::DefaultDataDir());
}

// What one file held: its sound entries, and the entries dropped, with why.
struct Contents {
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  std::vector<std::string> dropped;  // "field \"ints.LIVES\": expected a whole number"
};

// Reads a file's text. The whole file is damaged only when it cannot be read as preferences at
// all (not JSON, not an object, not version 1); an entry that is wrong is dropped on its own, so
// that one bad value (an unknown key, "LIVES": "2") costs that value and not the player's progress.
bool Interpret(const std::string& text, Contents& out, std::string& why) {
  json j;
  if (!JsonFile::ParseVersionedObject(text, 1, j, why)) return false;
  auto drop = [&](const std::string& field, const std::string& reason) {
    out.dropped.push_back("field \"" + field + "\": " + reason);
  };
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "version" && it.key() != "ints" && it.key() != "floats") drop(it.key(), "unknown field");
  if (j.contains("ints")) {
    if (!j["ints"].is_object()) {
      drop("ints", "expected an object");
    } else {
      for (auto& [k, v] : j["ints"].items()) {
        long long x = 0;
        if (v.is_number_integer() && JsonFile::WholeNumber(v, INT32_MIN, INT32_MAX, &x))
          out.ints[k] = static_cast<int>(x);
        else
          drop("ints." + k, "expected a whole number from -2147483648 to 2147483647, not " + v.dump());
      }
    }
  }
  if (j.contains("floats")) {
    if (!j["floats"].is_object()) {
      drop("floats", "expected an object");
    } else {
      for (auto& [k, v] : j["floats"].items()) {
        float x = 0;
        if (!JsonFile::FiniteFloat(v, &x))
          drop("floats." + k, "expected a finite number, not " + v.dump());
        else if (out.ints.count(k))
          drop("floats." + k, "the key is also an int");
        else
          out.floats[k] = x;
      }
    }
  }
  return true;
}

// The double nearest the shortest decimal that reads back as `f`, so that the file says 0.2 and
// not 0.20000000298023224.
double ShortestDouble(float f) {
  char buf[32];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, f);
  double d = f;
  if (ec == std::errc()) FromChars(buf, end, d);
  return d;
}

// Reads preferences text into the state; the state changes only when the text is preferences.
Files::Interpret IntoState() {
  return [](const std::string& text, std::vector<std::string>& dropped, std::string& why) {
    Contents c;
    if (!Interpret(text, c, why)) return false;
    dropped = std::move(c.dropped);
    S().ints = std::move(c.ints);
    S().floats = std::move(c.floats);
    return true;
  };
}

}  // namespace

std::string Preferences::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/retrograde";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/retrograde";
  return "retrograde-data";
}

void Preferences::Open(const std::string& dataDir) {
  PrefState& s = S();
  s.lock.reset();  // the folder opened before is another copy's to take
  s.opened = true;
  s.dir = dataDir;
  s.ints.clear();
  s.floats.clear();
  s.dirty = false;
  s.notSaving.clear();
  s.heldElsewhere = false;

  // One copy of the game saves to a folder at a time: a second one would overwrite the first's
  // progress with its own older values. The lock is taken before anything is read, and held for
  // as long as the folder is in use.
  Files::MakeFolder(dataDir);
  Files::FolderLock::Outcome outcome;
  std::string why;
  s.lock = Files::FolderLock::Take(dataDir, &outcome, &why);
  if (outcome == Files::FolderLock::Outcome::HeldElsewhere) {
    s.notSaving = "another copy of the game uses " + dataDir;
    Log::Warning("preferences folder " + dataDir +
                 " is in use by another copy of the game; this copy reads it but does not save to it");
  } else if (outcome == Files::FolderLock::Outcome::Unavailable) {
    Log::Info("preferences folder " + dataDir + " cannot be locked (" + why + "); saving without a lock");
  }

  const bool mayChange = outcome != Files::FolderLock::Outcome::HeldElsewhere;
  s.heldElsewhere = !mayChange;
  Files::LoadOrBackup(FilePath(), "preferences", mayChange, IntoState(), &s.dirty, &s.notSaving);
}

const std::string& Preferences::DataDir() {
  EnsureOpen();
  return S().dir;
}

std::string Preferences::FilePath() { return S().dir + "/preferences.json"; }

bool Preferences::HasKey(const std::string& key) {
  EnsureOpen();
  return S().ints.count(key) || S().floats.count(key);
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
  EnsureOpen();
  auto it = S().ints.find(key);
  return it == S().ints.end() ? defaultValue : it->second;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
  EnsureOpen();
  auto it = S().floats.find(key);
  return it == S().floats.end() ? defaultValue : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
  EnsureOpen();
  S().floats.erase(key);
  auto it = S().ints.find(key);
  if (it != S().ints.end() && it->second == value) return;
  S().ints[key] = value;
  S().dirty = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
  EnsureOpen();
  if (!std::isfinite(value)) {
    Log::Error("preference \"" + key + "\" not set: the value is not a finite number");
    return;
  }
  S().ints.erase(key);
  auto it = S().floats.find(key);
  if (it != S().floats.end() && it->second == value) return;
  S().floats[key] = value;
  S().dirty = true;
}

void Preferences::DeleteKey(const std::string& key) {
  EnsureOpen();
  if (S().ints.erase(key) + S().floats.erase(key)) S().dirty = true;
}

void Preferences::DeleteAll() {
  EnsureOpen();
  if (!S().ints.empty() || !S().floats.empty()) S().dirty = true;
  S().ints.clear();
  S().floats.clear();
}

bool Preferences::Save() {
  EnsureOpen();
  PrefState& s = S();
  if (!s.dirty) return true;
  // Said once, when the folder was opened; the values live on in memory for this run.
  if (!s.notSaving.empty()) return false;
  // A faked failure applies to the next save that writes.
  const std::string failAt = std::exchange(s.failAt, std::string());
  json j = json::object();
  j["version"] = 1;
  j["ints"] = json::object();
  j["floats"] = json::object();
  for (auto& [k, v] : s.ints) j["ints"][k] = v;
  for (auto& [k, v] : s.floats) j["floats"][k] = ShortestDouble(v);
  const std::string text = j.dump(2) + "\n";

  Files::MakeFolder(s.dir);
  const std::string main = FilePath();
  const Files::Replaced saved = Files::Replace(main, text, failAt);
  if (!saved.ok) {
    Log::Error("preferences not saved to " + main + ": " + saved.why + "; the previous file is kept");
    return false;
  }
  s.dirty = false;
  for (const std::string& folder : saved.unflushed)
    Log::Error("preferences folder " + folder + " could not be flushed to disk");
  Platform::PersistFiles(s.dir);
  return true;
}

bool Preferences::Saving() {
  EnsureOpen();
  return S().notSaving.empty();
}

bool Preferences::FolderHeldElsewhere() {
  EnsureOpen();
  return S().heldElsewhere;
}

const std::map<std::string, int>& Preferences::Ints() {
  EnsureOpen();
  return S().ints;
}
const std::map<std::string, float>& Preferences::Floats() {
  EnsureOpen();
  return S().floats;
}
void Preferences::FailNextSaveAt(const std::string& stage) { S().failAt = stage; }

}  // namespace engine
