// The player's preferences: integers and floats by string key, kept in preferences.json in the
// user's data folder ($XDG_DATA_HOME/retrograde, else ~/.local/share/retrograde, or --data-dir):
//
//   {"version": 1, "ints": {"LIVES": 2}, "floats": {"SLIDER": 0.2}}
//
// Saving is crash-safe: the new contents go to a temporary file in the same folder, written whole
// and flushed to disk; the previous file is kept as preferences.json.bak; the new file is renamed
// over the old one and the folder is flushed. A failed save keeps the old file and logs an error.
// Loading tries the file, then the backup, then starts empty; a damaged file is set aside as
// preferences.json.damaged and logged as an error. Only regular files are read, set aside or
// replaced: a folder or a FIFO of that name is logged and left alone (and a save fails).
//
// A key holds an int or a float, never both; reading it as the other kind reads as absent.
#pragma once

#include <map>
#include <string>

namespace engine {

class Preferences {
 public:
  static std::string DefaultDataDir();
  // Loads the preferences of a data folder (made on first save). Without a call, the default folder.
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
  // Writes the file if anything changed since the last save; false if the write failed.
  static bool Save();

  // For tests: the in-memory values, and a hook that fails the next save that writes at a named
  // stage ("write", "fsync", "backup", "rename") to show what an interrupted save leaves.
  static const std::map<std::string, int>& Ints();
  static const std::map<std::string, float>& Floats();
  static void FailNextSaveAt(const std::string& stage);
};

}  // namespace engine
