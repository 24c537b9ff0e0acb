#include "engine/platform/Preferences.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <limits>
#include <unistd.h>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/CharConv.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

struct PrefState {
  bool opened = false;
  std::string dir;
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  bool dirty = false;
  std::string failAt;
};

PrefState& S() {
  static PrefState s;
  return s;
}

void EnsureOpen() {
  if (!S().opened) Preferences::Open(Preferences::DefaultDataDir());
}

enum class Kind { Missing, Regular, Other };

// What is at `path`, following a link: only a regular file is ours to read, replace or set aside
// (a FIFO would block the start-up, a folder is not a damaged file).
// A dangling link counts as missing: saving replaces it, as it always has.
Kind KindOf(const std::string& path) {
  std::error_code ec;
  fs::file_type type = fs::status(path, ec).type();
  if (type == fs::file_type::regular) return Kind::Regular;
  return type == fs::file_type::not_found || type == fs::file_type::none ? Kind::Missing : Kind::Other;
}

// The whole of a regular file. Opened without blocking, and checked once open, so that a FIFO put
// there after the check above still cannot hang the game.
std::optional<std::string> ReadRegular(const std::string& path, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return std::nullopt;
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::string("cannot be read: ") + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// Reads one file; returns false with the reason if it is damaged.
bool ReadFile(const std::string& path, std::map<std::string, int>& ints, std::map<std::string, float>& floats,
              std::string& why) {
  auto text = ReadRegular(path, why);
  if (!text) return false;
  json j;
  JsonFile::Failure failure;
  if (!JsonFile::Parse(*text, j, &failure)) {
    why = failure.what;
    return false;
  }
  if (!j.is_object()) {
    why = "expected an object";
    return false;
  }
  if (!j.contains("version") || !j["version"].is_number_integer() || !JsonFile::WholeNumber(j["version"], 1, 1, nullptr)) {
    why = "field \"version\": expected 1";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() != "version" && it.key() != "ints" && it.key() != "floats") {
      why = "field \"" + it.key() + "\": unknown field";
      return false;
    }
  }
  if (j.contains("ints")) {
    if (!j["ints"].is_object()) {
      why = "field \"ints\": expected an object";
      return false;
    }
    for (auto& [k, v] : j["ints"].items()) {
      long long x = 0;
      if (!v.is_number_integer() || !JsonFile::WholeNumber(v, INT32_MIN, INT32_MAX, &x)) {
        why = "field \"ints." + k + "\": expected a whole number";
        return false;
      }
      ints[k] = static_cast<int>(x);
    }
  }
  if (j.contains("floats")) {
    if (!j["floats"].is_object()) {
      why = "field \"floats\": expected an object";
      return false;
    }
    for (auto& [k, v] : j["floats"].items()) {
      float x = 0;
      if (!JsonFile::FiniteFloat(v, &x)) {
        why = "field \"floats." + k + "\": expected a finite number";
        return false;
      }
      if (ints.count(k)) {
        why = "field \"floats." + k + "\": the key is also an int";
        return false;
      }
      floats[k] = x;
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

bool FsyncPath(const std::string& path, bool directory) {
  int fd = ::open(path.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Writes a file whole and flushes it to disk; on failure returns false with the reason.
// `failAt` fakes a failure at the stage "write" (after half the text) or "fsync".
bool WriteWhole(const std::string& path, const std::string& text, const std::string& failAt, std::string& why) {
  // Not blocking on a FIFO left in the file's place: only a regular file is written.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "cannot create " + path + ": something that is not a regular file is in its place";
    ::close(fd);
    return false;
  }
  size_t done = 0;
  size_t limit = failAt == "write" ? text.size() / 2 : text.size();
  while (done < limit) {
    ssize_t n = ::write(fd, text.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = "writing " + path + " failed: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (failAt == "write") {
    why = "writing " + path + " failed: the write was cut short";
    ::close(fd);
    return false;
  }
  // A failed fsync is not retried: the kernel may have dropped the dirty pages already.
  if (failAt == "fsync" || ::fsync(fd) != 0) {
    why = "flushing " + path + " to disk failed";
    if (failAt != "fsync") why += std::string(": ") + std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    why = "closing " + path + " failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

std::string Preferences::DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/retrograde";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/retrograde";
  return "retrograde-data";
}

void Preferences::Open(const std::string& dataDir) {
  PrefState& s = S();
  s.opened = true;
  s.dir = dataDir;
  s.ints.clear();
  s.floats.clear();
  s.dirty = false;
  std::string main = FilePath();
  std::string bak = main + ".bak";
  std::error_code ec;
  if (KindOf(main) == Kind::Other)
    Log::Error("preferences file " + main + " is not a regular file; it is left as it is");
  if (KindOf(main) == Kind::Regular) {
    std::string why;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    if (ReadFile(main, ints, floats, why)) {
      s.ints = std::move(ints);
      s.floats = std::move(floats);
      return;
    }
    std::string damaged = main + ".damaged";
    fs::rename(main, damaged, ec);
    if (ec)
      Log::Error("preferences file " + main + " is damaged (" + why + "); setting it aside as " + damaged +
                 " failed: " + ec.message());
    else
      Log::Error("preferences file " + main + " is damaged (" + why + "); set aside as " + damaged);
  }
  if (KindOf(bak) == Kind::Other)
    Log::Error("preferences backup " + bak + " is not a regular file; starting with defaults");
  if (KindOf(bak) == Kind::Regular) {
    std::string why;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    if (ReadFile(bak, ints, floats, why)) {
      s.ints = std::move(ints);
      s.floats = std::move(floats);
      Log::Warning("preferences loaded from the backup " + bak);
      s.dirty = true;  // the next save puts the main file back
      return;
    }
    Log::Error("preferences backup " + bak + " is damaged (" + why + "); starting with defaults");
  }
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
  // A faked failure applies to the next save that writes.
  const std::string failAt = std::exchange(s.failAt, std::string());
  json j = json::object();
  j["version"] = 1;
  j["ints"] = json::object();
  j["floats"] = json::object();
  for (auto& [k, v] : s.ints) j["ints"][k] = v;
  for (auto& [k, v] : s.floats) j["floats"][k] = ShortestDouble(v);
  std::string text = j.dump(2) + "\n";

  std::error_code ec;
  fs::create_directories(s.dir, ec);
  std::string main = FilePath();
  std::string tmp = main + ".tmp";
  std::string bak = main + ".bak";
  auto fail = [&](const std::string& what) {
    std::error_code ignored;
    fs::remove(tmp, ignored);
    Log::Error("preferences not saved to " + main + ": " + what + "; the previous file is kept");
    return false;
  };
  std::string why;
  // Something of the player's that is not a file of ours is never replaced.
  if (KindOf(main) == Kind::Other) return fail(main + " is not a regular file");
  if (KindOf(bak) == Kind::Other) return fail(bak + " is not a regular file");
  if (!WriteWhole(tmp, text, failAt, why)) return fail(why);
  if (KindOf(main) == Kind::Regular) {
    // Keep the previous file: copy it aside whole, then swap the copy in as the backup, so that
    // a crash at any point leaves a whole main file or a whole backup.
    std::string bakTmp = bak + ".tmp";
    auto old = ReadRegular(main, why);
    bool kept = failAt != "backup" && old && WriteWhole(bakTmp, *old, std::string(), why);
    if (kept) {
      fs::rename(bakTmp, bak, ec);
      kept = !ec;
    }
    if (!kept) {
      fs::remove(bakTmp, ec);
      return fail("keeping the backup " + bak + " failed");
    }
  }
  if (failAt == "rename") return fail("renaming " + tmp + " failed");
  fs::rename(tmp, main, ec);
  if (ec) return fail("renaming " + tmp + " failed: " + ec.message());
  s.dirty = false;
  // The new file is in place; a lost folder flush only risks the rename after a power cut.
  if (!FsyncPath(s.dir, true)) Log::Error("preferences folder " + s.dir + " could not be flushed to disk");
  Platform::PersistFiles(s.dir);
  return true;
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
