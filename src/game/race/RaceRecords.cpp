#include "game/race/RaceRecords.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/PreferencesFiles.h"
#include "engine/platform/SaveQueue.h"
#include "engine/scene/SceneFile.h"
#include "game/flow/LevelNames.h"
#include "game/race/GhostRun.h"

namespace {

using Files = engine::PreferencesFiles;
using json = nlohmann::json;

// Far beyond a ghost of the longest run recorded (RaceController keeps 20 minutes); a bigger file
// is damage.
constexpr size_t kMaxGhostBytes = size_t{4} << 20;

struct GhostEntry {
  bool read = false;                    // the file was looked at
  std::shared_ptr<const GhostRun> run;  // the sound run found, or the one last submitted
  std::string blocked;                  // why this run of the game does not save over the file
  bool staleSaid = false;               // "another version of the level" said
};

struct State {
  std::string dir;  // the data folder read; empty: nothing read yet
  bool recordsRead = false;
  std::map<std::string, double> best;
  std::string recordsBlocked;  // why records.json is not saved over in this run
  bool folderSaid = false;     // "another copy holds the folder" said
  std::map<std::string, GhostEntry> ghosts;
  engine::SaveQueue queue;
};

State& S() {
  static State s;
  return s;
}

void LogOutcomes(const std::vector<engine::SaveQueue::Outcome>& outcomes) {
  for (const engine::SaveQueue::Outcome& o : outcomes) {
    const bool ghost = o.path.size() > 6 && o.path.compare(o.path.size() - 6, 6, ".ghost") == 0;
    const std::string what = ghost ? "ghost" : "best times";
    if (!o.ok) engine::Log::Error(what + " not saved to " + o.path + ": " + o.why + "; the previous file is kept");
    for (const std::string& folder : o.unflushed)
      engine::Log::Error(what + " folder " + folder + " could not be flushed to disk");
  }
}

// Everything read from the data folder `dir` is forgotten (the saves under way are the caller's).
void Forget(State& s, const std::string& dir) {
  s.dir = dir;
  s.recordsRead = false;
  s.best.clear();
  s.recordsBlocked.clear();
  s.folderSaid = false;
  s.ghosts.clear();
}

// The state of the data folder the preferences use now; a new folder is read afresh.
State& Current() {
  State& s = S();
  const std::string& dir = engine::Preferences::DataDir();
  if (s.dir != dir) {
    LogOutcomes(s.queue.Collect(true));
    Forget(s, dir);
  }
  return s;
}

bool Interpret(const std::string& text, std::map<std::string, double>& best, std::vector<std::string>& dropped,
               std::string& why) {
  json j;
  if (!engine::JsonFile::ParseVersionedObject(text, 1, j, why)) return false;
  auto drop = [&](const std::string& field, const std::string& reason) {
    dropped.push_back("field \"" + field + "\": " + reason);
  };
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "version" && it.key() != "best") drop(it.key(), "unknown field");
  std::map<std::string, double> read;
  if (j.contains("best")) {
    if (!j["best"].is_object()) {
      drop("best", "expected an object");
    } else {
      for (auto& [k, v] : j["best"].items()) {
        if (LevelNames::LevelNumber(k) < 1)
          drop("best." + k, "not the name of a level");
        else if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0 || v.get<double>() > 1e7)
          drop("best." + k, "expected a clear time in seconds above 0, not " + v.dump());
        else
          read[k] = v.get<double>();
      }
    }
  }
  best = std::move(read);
  return true;
}

void ReadRecords(State& s) {
  if (s.recordsRead) return;
  s.recordsRead = true;
  bool dirty = false;
  const bool mayChange = !engine::Preferences::FolderHeldElsewhere();
  Files::LoadOrBackup(
      RaceRecords::RecordsPath(), "best times", mayChange,
      [&](const std::string& text, std::vector<std::string>& dropped, std::string& why) {
        return Interpret(text, s.best, dropped, why);
      },
      &dirty, &s.recordsBlocked);
  // Something of the player's under that name that is no file (a folder) is left alone: no save
  // is even tried.
  if (Files::KindOf(RaceRecords::RecordsPath()) == Files::Kind::Other && s.recordsBlocked.empty())
    s.recordsBlocked = RaceRecords::RecordsPath() + " is not a regular file";
}

std::string RecordsText(const std::map<std::string, double>& best) {
  json j = json::object();
  j["version"] = 1;
  j["best"] = json::object();
  // Whole milliseconds: what the screens show, and no float noise in the file.
  for (auto& [k, v] : best) j["best"][k] = std::round(v * 1000.0) / 1000.0;
  return j.dump(2) + "\n";
}

// Reads a ghost file; a sound run of `level`, or null with the reason it is not.
std::shared_ptr<const GhostRun> ReadGhost(const std::string& path, const std::string& level, std::string* why,
                                          bool* unreadable) {
  *unreadable = false;
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxGhostBytes) {
    *why = "far too big for a ghost";
    return nullptr;
  }
  auto text = engine::Assets::ReadText(path, why, kMaxGhostBytes);
  if (!text) {
    *unreadable = true;
    return nullptr;
  }
  auto run = std::make_shared<GhostRun>();
  if (!GhostRun::Decode(*text, *run, why)) return nullptr;
  if (run->level != level) {
    *why = "a ghost of \"" + run->level + "\", not of " + level;
    return nullptr;
  }
  return run;
}

GhostEntry& ReadGhostEntry(State& s, const std::string& level) {
  GhostEntry& e = s.ghosts[level];
  if (e.read) return e;
  e.read = true;
  const std::string path = RaceRecords::GhostPath(level);
  switch (Files::KindOf(path)) {
    case Files::Kind::Missing: return e;
    case Files::Kind::Other:
      e.blocked = path + " is not a regular file";
      engine::Log::Error("ghost file " + path + " is not a regular file; it is left as it is");
      return e;
    case Files::Kind::Regular: break;
  }
  std::string why;
  bool unreadable = false;
  e.run = ReadGhost(path, level, &why, &unreadable);
  if (e.run) return e;
  if (unreadable) {
    e.blocked = path + " " + why;
    engine::Log::Error("ghost file " + path + " " + why + "; no ghost is shown and it is not saved over");
    return e;
  }
  // The backup is the run before the last save: a ghost still worth racing while the file is not.
  std::string backupWhy;
  bool backupUnreadable = false;
  if (Files::KindOf(path + ".bak") == Files::Kind::Regular)
    e.run = ReadGhost(path + ".bak", level, &backupWhy, &backupUnreadable);
  // Set aside as the preferences are: the file as it was stays the player's to look at, and the
  // next save neither copies it over the sound backup nor needs it gone. Where it cannot be moved
  // (another copy of the game holds the folder, or the move fails) it is replaced in place.
  std::string aside;
  if (!engine::Preferences::FolderHeldElsewhere()) {
    std::string failed;
    aside = Files::SetAside(path, path + ".damaged", &failed);
    if (aside.empty())
      aside = "; setting it aside failed (" + failed + ")";
    else
      aside = "; set aside as " + aside;
  }
  const std::string next = e.run ? "; its backup is shown until a faster clear of " + level + " replaces it"
                                 : "; no ghost is shown until the next clear of " + level;
  engine::Log::Error("ghost file " + path + " is damaged (" + why + ")" + aside + next);
  return e;
}

void SayFolderHeld(State& s) {
  if (s.folderSaid) return;
  s.folderSaid = true;
  engine::Log::Warning("best times and ghosts are not saved: another copy of the game uses " + s.dir);
}

}  // namespace

ENGINE_REGISTER_PROCESS_RESET("best times and ghosts", [] { RaceRecords::Reset(); });

bool RaceRecords::GhostEnabled() { return engine::Preferences::GetInt(GHOST_TOGGLE, 1) == 1; }

std::string RaceRecords::RecordsPath() { return engine::Preferences::DataDir() + "/records.json"; }

std::string RaceRecords::GhostPath(const std::string& level) {
  return engine::Preferences::DataDir() + "/ghosts/" + level + ".ghost";
}

std::optional<double> RaceRecords::Best(const std::string& level) {
  State& s = Current();
  ReadRecords(s);
  auto it = s.best.find(level);
  if (it == s.best.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const GhostRun> RaceRecords::Ghost(const std::string& level, uint64_t levelHash) {
  State& s = Current();
  GhostEntry& e = ReadGhostEntry(s, level);
  if (!e.run) return nullptr;
  if (e.run->levelHash != levelHash) {
    if (!e.staleSaid)
      engine::Log::Info("the ghost of " + level + " was run on another version of the level; it is not shown");
    e.staleSaid = true;
    return nullptr;
  }
  return e.run;
}

RaceRecords::Outcome RaceRecords::Submit(std::shared_ptr<const GhostRun> run) {
  State& s = Current();
  ReadRecords(s);
  Outcome out;
  const std::string& level = run->level;
  if (auto it = s.best.find(level); it != s.best.end()) out.previousBest = it->second;
  out.newBest = !out.previousBest || run->clearTime < *out.previousBest;
  const std::shared_ptr<const GhostRun> shown = Ghost(level, run->levelHash);
  out.ghostReplaced = !run->samples.empty() && (!shown || run->clearTime < shown->clearTime);

  std::vector<engine::SaveQueue::File> files;
  const bool held = engine::Preferences::FolderHeldElsewhere();
  if (out.ghostReplaced) {
    GhostEntry& e = s.ghosts[level];
    e.run = run;
    if (e.blocked.empty() && !held) files.push_back({GhostPath(level), run->Encode(), true});
  }
  if (out.newBest) {
    s.best[level] = run->clearTime;
    if (s.recordsBlocked.empty() && !held) files.push_back({RecordsPath(), RecordsText(s.best), false});
  }
  if (held && (out.newBest || out.ghostReplaced)) SayFolderHeld(s);
  if (!files.empty()) s.queue.Write(std::move(files));
  return out;
}

void RaceRecords::Poll(bool wait) { LogOutcomes(S().queue.Collect(wait)); }

bool RaceRecords::Saving() { return S().queue.busy(); }

uint64_t RaceRecords::LevelHash(const std::string& level) {
  auto text = engine::Assets::ReadText(engine::SceneFile::ScenePath(level));
  return text ? GhostRun::Hash(*text) : 0;
}

std::string RaceRecords::FormatTime(double seconds) {
  const long long cs = std::llround(std::max(0.0, seconds) * 100.0);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", cs / 6000, (cs / 100) % 60, cs % 100);
  return text;
}

void RaceRecords::Reset() {
  State& s = S();
  Poll(true);
  s.queue.HoldWritesUntil({});
  Forget(s, {});
}

void RaceRecords::HoldSavesUntil(std::shared_future<void> gate) { S().queue.HoldWritesUntil(std::move(gate)); }
