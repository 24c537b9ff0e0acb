// Where the game's data lives: assets/ of the source tree (or $RETROGRADE_ASSETS), and the folder
// of data generated at build time (sounds), beside the build.
#pragma once

#include <optional>
#include <string>

namespace engine {

class Assets {
 public:
  static std::string Root();
  static std::string GeneratedRoot();
  static void SetRoot(std::string root);
  static void SetGeneratedRoot(std::string root);

  // Path of an asset, relative to the root ("scenes/level_1.json").
  static std::string Path(const std::string& relative);
  static std::string GeneratedPath(const std::string& relative);
  static bool Exists(const std::string& relative);
  static std::optional<std::string> ReadText(const std::string& path);  // a full path
  // A name that files use for a scene, template, clip or graph: a file name without folders,
  // so that no name read from a file reaches outside its folder ("../scenes/x" is not one).
  static bool IsPlainName(const std::string& name);
};

}  // namespace engine
