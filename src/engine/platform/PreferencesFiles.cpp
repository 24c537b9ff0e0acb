#include "engine/platform/PreferencesFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Far beyond a file of a few dozen keys; a bigger one is damaged, not a player's preferences.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
// Links followed before a chain counts as a loop (the system's own limit is 40).
constexpr int kMaxLinks = 40;
// Damaged copies kept before setting another aside fails.
constexpr int kMaxCopies = 1000;

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string Numbered(const std::string& base, int n) { return n == 1 ? base : base + "." + std::to_string(n); }

}  // namespace

PreferencesFiles::Kind PreferencesFiles::KindOf(const std::string& path) {
  std::error_code ec;
  fs::file_type type = fs::status(path, ec).type();
  if (type == fs::file_type::regular) return Kind::Regular;
  return type == fs::file_type::not_found || type == fs::file_type::none ? Kind::Missing : Kind::Other;
}

std::optional<std::string> PreferencesFiles::Read(const std::string& path, std::string* why) {
  return Assets::ReadText(path, why, kMaxFileBytes);
}

std::string PreferencesFiles::FollowLinks(const std::string& path, std::string* why) {
  std::string p = path;
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) {
      if (why) *why = "the link " + p + " cannot be read: " + ec.message();
      return {};
    }
    p = target.is_absolute() ? target.string() : (fs::path(FolderOf(p)) / target).string();
  }
  if (why) *why = "the links from " + path + " go round in a loop";
  return {};
}

bool PreferencesFiles::WriteWhole(const std::string& path, const std::string& text, const std::string& failAt,
                                  std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // A file left from an interrupted save goes first; made anew, exclusively, what is written is
  // never something else put in its place (a link, a FIFO).
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(Errno("cannot remove the old " + path));
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return fail(Errno("cannot create " + path));
  size_t done = 0;
  const size_t limit = failAt == "write" ? text.size() / 2 : text.size();
  while (done < limit) {
    ssize_t n = ::write(fd, text.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string reason = Errno("writing " + path + " failed");
      ::close(fd);
      return fail(reason);
    }
    done += static_cast<size_t>(n);
  }
  if (failAt == "write") {
    ::close(fd);
    return fail("writing " + path + " failed: the write was cut short");
  }
  // A failed fsync is not retried: the kernel may have dropped the dirty pages already.
  if (failAt == "fsync" || ::fsync(fd) != 0) {
    const std::string reason =
        failAt == "fsync" ? "flushing " + path + " to disk failed" : Errno("flushing " + path + " to disk failed");
    ::close(fd);
    return fail(reason);
  }
  if (::close(fd) != 0) return fail(Errno("closing " + path + " failed"));
  return true;
}

bool PreferencesFiles::Rename(const std::string& from, const std::string& to, std::string* why) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (why) *why = Errno("renaming " + from + " failed");
  return false;
}

void PreferencesFiles::Remove(const std::string& path) { ::unlink(path.c_str()); }

bool PreferencesFiles::FlushFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool PreferencesFiles::MakeFolder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

std::string PreferencesFiles::FolderOf(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string PreferencesFiles::SetAside(const std::string& path, const std::string& base, std::string* why) {
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string to = Numbered(base, n);
    // A hard link is made only where the name is free, so an earlier copy is never replaced;
    // where links cannot be made, the name is checked first (the folder lock keeps other copies
    // of the game out meanwhile).
    if (::link(path.c_str(), to.c_str()) == 0) {
      if (::unlink(path.c_str()) == 0) return to;
      if (why) *why = Errno("removing " + path + " failed");
      ::unlink(to.c_str());
      return {};
    }
    if (errno == EEXIST) continue;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), to.c_str()) == 0) return to;
    if (why) *why = Errno("renaming it to " + to + " failed");
    return {};
  }
  if (why) *why = "all of " + base + " to " + Numbered(base, kMaxCopies) + " are taken";
  return {};
}

std::string PreferencesFiles::CopyAside(const std::string& path, const std::string& base, std::string* why) {
  auto text = Read(path, why);
  if (!text) return {};
  for (int n = 1; n <= kMaxCopies; ++n) {
    const std::string to = Numbered(base, n);
    int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      if (why) *why = Errno("cannot create " + to);
      return {};
    }
    bool ok = ::write(fd, text->data(), text->size()) == static_cast<ssize_t>(text->size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) return to;
    if (why) *why = Errno("writing " + to + " failed");
    ::unlink(to.c_str());
    return {};
  }
  if (why) *why = "all of " + base + " to " + Numbered(base, kMaxCopies) + " are taken";
  return {};
}

PreferencesFiles::Replaced PreferencesFiles::Replace(const std::string& path, const std::string& text,
                                                     const std::string& failAt) {
  Replaced out;
  std::string why;
  auto fail = [&](const std::string& what, const std::string& tmp) {
    if (!tmp.empty()) Remove(tmp);
    out.why = what;
    return out;
  };
  // A link is saved through: the new file replaces the one it names, and the link stays.
  const std::string target = FollowLinks(path, &why);
  if (target.empty()) return fail(why, {});
  const std::string bak = path + ".bak";
  // Something of the player's that is not a file of ours is never replaced.
  if (KindOf(target) == Kind::Other) return fail(path + " is not a regular file", {});
  if (KindOf(bak) == Kind::Other) return fail(bak + " is not a regular file", {});
  const std::string tmp = target + ".tmp";
  if (!WriteWhole(tmp, text, failAt, &why)) return fail(why, tmp);
  if (KindOf(target) == Kind::Regular) {
    // Keep the previous file: copy it aside whole, then swap the copy in as the backup, so that
    // a crash at any point leaves a whole main file or a whole backup.
    const std::string bakTmp = bak + ".tmp";
    auto old = Read(target, &why);
    bool kept = failAt != "backup" && old && WriteWhole(bakTmp, *old, std::string(), &why) && Rename(bakTmp, bak, &why);
    if (!kept) {
      Remove(bakTmp);
      return fail("keeping the backup " + bak + " failed", tmp);
    }
  }
  if (failAt == "rename") return fail("renaming " + tmp + " failed", tmp);
  if (!Rename(tmp, target, &why)) return fail(why, tmp);
  out.ok = true;
  // The new file is in place; a lost folder flush only risks the rename after a power cut.
  const std::string folder = FolderOf(target);
  if (!FlushFolder(folder)) out.unflushed.push_back(folder);
  if (folder != FolderOf(path) && !FlushFolder(FolderOf(path))) out.unflushed.push_back(FolderOf(path));
  return out;
}

namespace {

// The dropped entries of a file, each with its key; a file of thousands of bad entries is said in
// a few lines.
void LogDropped(const std::string& what, const std::vector<std::string>& dropped) {
  constexpr size_t kShown = 8;
  for (size_t i = 0; i < dropped.size() && i < kShown; ++i)
    Log::Error(what + ": " + dropped[i] + "; the entry is dropped, the others are kept");
  if (dropped.size() > kShown)
    Log::Error(what + ": " + std::to_string(dropped.size() - kShown) + " more entries dropped");
}

}  // namespace

PreferencesFiles::Loaded PreferencesFiles::Load(const std::string& path, const Reading& reading,
                                                const Interpret& interpret, bool* dirty, std::string* notSaving) {
  const std::string what = reading.label + (reading.backup ? " backup " : " file ") + path;
  const std::string then = reading.backup ? "; starting with defaults" : "";
  Kind kind = KindOf(path);
  if (kind == Kind::Missing) return Loaded::Missing;
  if (kind == Kind::Other) {
    Log::Error(what + " is not a regular file; it is left as it is" + then);
    return Loaded::Damaged;
  }
  std::string why;
  auto text = Read(path, &why);
  if (!text) {
    // Not the file's fault: whatever stops the read (its permissions, the disk) may pass, and the
    // file is still the player's. It stays where it is, and nothing is saved over it.
    if (notSaving) *notSaving = path + " " + why;
    Log::Error(what + " " + why + "; the game runs on defaults and does not save over it");
    return Loaded::Unreadable;
  }
  std::vector<std::string> dropped;
  if (!interpret(*text, dropped, why)) {
    if (!reading.mayChange) {
      Log::Error(what + " is damaged (" + why + ")" + then);
      return Loaded::Damaged;
    }
    std::string failed;
    const std::string aside = SetAside(path, path + ".damaged", &failed);
    if (aside.empty()) {
      // A damaged file that cannot be moved out of the way is not replaced either.
      if (notSaving) *notSaving = path + " is damaged and could not be set aside";
      Log::Error(what + " is damaged (" + why + "); setting it aside failed (" + failed +
                 "), so the game does not save over it" + then);
    } else {
      Log::Error(what + " is damaged (" + why + "); set aside as " + aside + then);
    }
    return Loaded::Damaged;
  }
  if (!dropped.empty()) {
    LogDropped(reading.label + " file " + path, dropped);
    if (reading.mayChange) {
      // The next save writes the file without them; the file as it was is kept beside it.
      std::string failed;
      const std::string copy = CopyAside(path, path + ".damaged", &failed);
      if (!copy.empty())
        Log::Info(what + " as it was is kept as " + copy);
      else
        Log::Warning(what + ": keeping a copy as it was failed (" + failed + ")");
    }
    if (dirty) *dirty = true;
  }
  return Loaded::Yes;
}

PreferencesFiles::Loaded PreferencesFiles::LoadOrBackup(const std::string& path, const std::string& label,
                                                        bool mayChange, const Interpret& interpret, bool* dirty,
                                                        std::string* notSaving) {
  const Loaded main = Load(path, {label, false, mayChange}, interpret, dirty, notSaving);
  if (main == Loaded::Yes || main == Loaded::Unreadable) return main;
  const std::string bak = path + ".bak";
  const Loaded backup = Load(bak, {label, true, mayChange}, interpret, dirty, notSaving);
  if (backup != Loaded::Yes) return main == Loaded::Damaged ? main : backup;
  Log::Warning(label + " loaded from the backup " + bak);
  if (dirty) *dirty = true;  // the next save puts the main file back
  return Loaded::Yes;
}

std::unique_ptr<PreferencesFiles::FolderLock> PreferencesFiles::FolderLock::Take(const std::string& folder,
                                                                                 Outcome* outcome, std::string* why) {
  // A lock file of its own, never removed: removing it would let two copies lock two files.
  const std::string path = folder + "/preferences.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *outcome = Outcome::Unavailable;
    if (why) *why = Errno("cannot open " + path);
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    *outcome = Outcome::Held;
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
  }
  *outcome = errno == EWOULDBLOCK ? Outcome::HeldElsewhere : Outcome::Unavailable;
  if (why) *why = Errno("cannot lock " + path);
  ::close(fd);
  return nullptr;
}

// Closed, not unlocked: a process forked from the holder shares the lock, and only the holder's
// own close ends it.
PreferencesFiles::FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace engine
