// The preference store's dealings with the file system, all in one place: what is at a path,
// reading a file, writing one whole and flushed, renaming it into place, setting a damaged file
// aside under a name that is free, following links and locking the data folder. Everything here
// is POSIX; a platform whose file system lacks a call (the browser's has no locks) degrades to
// what it can do, and Preferences decides what each outcome means for the player.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace engine {

class PreferencesFiles {
 public:
  // What is at a path, following links: only a regular file is the store's to read, replace or
  // set aside (a FIFO would block the start-up, a folder is not a damaged file).
  enum class Kind { Missing, Regular, Other };
  static Kind KindOf(const std::string& path);

  // The whole of a regular file, or nothing with the reason ("cannot be read: Permission denied").
  static std::optional<std::string> Read(const std::string& path, std::string* why);

  // The file a path names once its links are followed (the path itself when it is no link); a
  // link to nowhere names the file it would make. Empty, with the reason, for a loop of links.
  static std::string FollowLinks(const std::string& path, std::string* why);

  // Writes `text` as the whole of a new file at `path` (one left there from before is removed
  // first, so a link put there is not written through) and flushes it to disk. `failAt` fakes a
  // failure at "write" (after half the text) or "fsync".
  static bool WriteWhole(const std::string& path, const std::string& text, const std::string& failAt, std::string* why);
  static bool Rename(const std::string& from, const std::string& to, std::string* why);
  static void Remove(const std::string& path);
  static bool FlushFolder(const std::string& folder);
  static bool MakeFolder(const std::string& folder);
  static std::string FolderOf(const std::string& path);

  // Moves a file to the first free name of `base`, `base`.2, `base`.3, ..., never over an earlier
  // one; the name used, or empty with the reason.
  static std::string SetAside(const std::string& path, const std::string& base, std::string* why);
  // Copies a file to the first free name as above (the original stays).
  static std::string CopyAside(const std::string& path, const std::string& base, std::string* why);

  // An exclusive lock on a data folder, held until destroyed (and by the system until the
  // process ends, however it ends: a killed game leaves no lock behind).
  class FolderLock {
   public:
    enum class Outcome {
      Held,           // this process holds it
      HeldElsewhere,  // another process holds it
      Unavailable,    // no lock can be taken here (no such call, a read-only folder): none is held
    };
    static std::unique_ptr<FolderLock> Take(const std::string& folder, Outcome* outcome, std::string* why);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

   private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
  };
};

}  // namespace engine
