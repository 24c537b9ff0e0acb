// The shipped assets with some files replaced: a folder of links to the real ones, so that a test
// can damage a scene or a template without copying the game's data.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>
#include <string>

#include "engine/core/Assets.h"
#include "engine/scene/SceneFile.h"
#include "support/TestWorld.h"

namespace testing_support {

class DamagedAssets {
 public:
  // `replaced` maps paths under assets/ ("scenes/level_2.json") to the text they hold instead.
  DamagedAssets(std::initializer_list<std::pair<const std::string, std::string>> replaced) {
    namespace fs = std::filesystem;
    const fs::path shipped = RETRO_SOURCE_ASSETS;
    for (const auto& [relative, text] : replaced) {
      // Every folder on the way is made real, with links to what else it holds.
      fs::path folder;
      for (const fs::path& part : fs::path(relative).parent_path()) {
        folder /= part;
        if (fs::is_directory(fs::symlink_status(root_.file(folder.string())))) continue;
        fs::create_directories(root_.file(folder.string()));
        for (const auto& e : fs::directory_iterator(shipped / folder))
          fs::create_symlink(e.path(), root_.file((folder / e.path().filename()).string()));
      }
      fs::remove(root_.file(relative));
      std::ofstream(root_.file(relative), std::ios::binary) << text;
    }
    for (const auto& e : fs::directory_iterator(shipped))
      if (!fs::exists(fs::symlink_status(root_.file(e.path().filename().string()))))
        fs::create_symlink(e.path(), root_.file(e.path().filename().string()));
  }
  ~DamagedAssets() {
    if (!installed_) return;
    engine::Assets::SetRoot("");
    engine::SceneFile::ClearCache();
  }
  // Makes this the game's assets folder in this process until the end of the test.
  void Install() {
    installed_ = true;
    engine::Assets::SetRoot(root_.path());
    engine::SceneFile::ClearCache();
  }
  const std::string& path() const { return root_.path(); }
  std::string file(const std::string& relative) const { return root_.file(relative); }

 private:
  TempDir root_;
  bool installed_ = false;
};

}  // namespace testing_support
