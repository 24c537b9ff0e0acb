// The player's preferences: integers and floats by string key, kept in preferences.json in the
// user's data folder ($XDG_DATA_HOME/retrograde, else ~/.local/share/retrograde, or --data-dir):
//
//   {"version": 1, "ints": {"LIVES": 2}, "floats": {"SLIDER": 0.2}}
//
// Saving is crash-safe: the new contents go to a temporary file beside the file, written whole
// and flushed to disk; the previous file is kept as preferences.json.bak; the new file is renamed
// over the old one and the folder is flushed. A failed save keeps the old file and logs an error.
// A preferences.json that is a link is saved through: the file it names is replaced, the link
// stays.
//
// Loading tries the file, then the backup, then starts empty. An entry that is wrong (an unknown
// key, a value of the wrong kind or out of range) is dropped and logged with its key, the others
// are kept, and the file as it was is kept as preferences.json.damaged; a file that cannot be
// read as preferences at all is set aside under that name. Earlier damaged copies are never
// replaced: later ones are numbered (.damaged.2, .damaged.3, ...). A file that cannot be read
// (no permission, a disk error) is left where it is: the game runs on defaults and does not save
// over it, and says so once. Only regular files are read, set aside or replaced: a folder or a
// FIFO of that name is logged and left alone (and a save fails).
//
// A copy of the game holds a lock on its data folder (preferences.lock) while it uses it; a
// second copy opening the same folder reads the preferences but never saves, and says so. Where
// no lock can be taken (a file system without locks), the game saves without one.
//
// A key holds an int or a float, never both; reading it as the other kind reads as absent.
#pragma once

#include <map>
#include <string>

namespace engine {

class Preferences {
 public:
  static std::string DefaultDataDir();
  // Loads the preferences of a data folder (made if missing, and locked while in use). Without a
  // call, the default folder.
  static void Open(const std::string& dataDir);
  static const std::string& DataDir();
  static std::string FilePath();

  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the file if anything changed since the last save; false if the write failed or this
  // run does not save (see Saving).
  static bool Save();
  // False when this run does not save: another copy of the game uses the folder, or a file there
  // cannot be read or set aside.
  static bool Saving();
  // True when another copy of the game holds the data folder: nothing of the player's there may be
  // written or moved by this one (the best times and ghosts beside the preferences follow it too).
  static bool FolderHeldElsewhere();

  // For tests: the in-memory values, and a hook that fails the next save that writes at a named
  // stage ("write", "fsync", "backup", "rename") to show what an interrupted save leaves.
  static const std::map<std::string, int>& Ints();
  static const std::map<std::string, float>& Floats();
  static void FailNextSaveAt(const std::string& stage);
};

}  // namespace engine
