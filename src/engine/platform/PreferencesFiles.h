// The preference store's dealings with the file system, all in one place: what is at a path,
// reading a file, writing one whole and flushed, renaming it into place, setting a damaged file
// aside under a name that is free, following links and locking the data folder. Everything here
// is POSIX; a platform whose file system lacks a call (the browser's has no locks) degrades to
// what it can do, and Preferences decides what each outcome means for the player.
//
// The two rules every file of the player's in the data folder follows (the preferences, the best
// times, the ghosts) are here once: Replace, the crash-safe save, and Load, the reading that keeps
// what is sound in a damaged file.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // The crash-safe save: `text` goes to a temporary file beside the file, written whole and
  // flushed; the previous file is copied aside whole as `path`.bak; the new file is renamed over
  // the old one and the folder is flushed. A link at `path` is saved through (the file it names is
  // replaced, the link stays); something that is not a regular file there, or at the backup's name,
  // is never replaced. Any failure keeps the previous file. Nothing is logged, so that a save may
  // run off the main thread: the caller says what the outcome means. `failAt` fakes a failure at
  // "write", "fsync", "backup" or "rename".
  struct Replaced {
    bool ok = false;
    std::string why;                     // when not ok
    std::vector<std::string> unflushed;  // folders the new file is in that could not be flushed
  };
  static Replaced Replace(const std::string& path, const std::string& text, const std::string& failAt = {});

  // Reading a file of the player's. `label` names it in the log ("preferences" gives "preferences
  // file PATH is damaged (...)", or "preferences backup PATH" for the backup). `interpret` reads
  // the text: false (with why) when it cannot be read as such a file at all; entries it had to drop
  // go in `dropped`, each as "field \"KEY\": reason". What happens to a file that is not as the game
  // wrote it:
  // - a dropped entry costs only itself: it is logged with its key, the file as it was is copied
  //   aside as PATH.damaged (numbered after the first), and the load counts (Yes, with `dirty`);
  // - a file that cannot be read as such at all is set aside as PATH.damaged (Damaged);
  // - a file that cannot be read (permissions, the disk) is left where it is and `notSaving` says
  //   why: nothing may be saved over it in this run (Unreadable);
  // - something that is not a regular file is logged and left alone (Damaged).
  // With `mayChange` false (another copy of the game owns the folder) nothing is moved or copied.
  enum class Loaded { Yes, Missing, Damaged, Unreadable };
  struct Reading {
    std::string label;
    bool backup = false;
    bool mayChange = true;
  };
  using Interpret = std::function<bool(const std::string& text, std::vector<std::string>& dropped, std::string& why)>;
  static Loaded Load(const std::string& path, const Reading& reading, const Interpret& interpret, bool* dirty,
                     std::string* notSaving);
  // The file, then its backup (`path`.bak) when the file is missing or damaged; a backup that
  // loads is said (a warning) and leaves `dirty` set, so that the next save puts the file back.
  static Loaded LoadOrBackup(const std::string& path, const std::string& label, bool mayChange,
                             const Interpret& interpret, bool* dirty, std::string* notSaving);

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
