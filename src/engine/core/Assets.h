// Where the game's data lives: assets/ and the folder of data generated at build time (sounds).
// Each is looked for relative to the program first (share/retrograde/ of an installed game, then a
// folder beside the program, as in a build tree), then in the tree the program was built from;
// $RETROGRADE_ASSETS and $RETROGRADE_GENERATED override the search.
#pragma once

#include <cstddef>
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
  // Far beyond any file the game reads (the largest, a music loop, is 4 MiB).
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;
  // The whole of a regular file at a full path; nothing, with the reason in `why` ("cannot be
  // read: ..."), for a file that is missing, unreadable, not a regular file (a FIFO, a device, a
  // folder) or larger than `maxBytes`.
  static std::optional<std::string> ReadText(const std::string& path, std::string* why = nullptr,
                                             size_t maxBytes = kMaxFileBytes);
  // A name that files use for a scene, template, clip or graph: a file name without folders,
  // so that no name read from a file reaches outside its folder ("../scenes/x" is not one).
  static bool IsPlainName(const std::string& name);

  // The search itself: FOLDER (holding MARKER) relative to PROGRAMDIR, else SOURCEFALLBACK.
  static std::string Find(const std::string& programDir, const std::string& folder, const std::string& marker,
                          const std::string& sourceFallback);
};

}  // namespace engine
