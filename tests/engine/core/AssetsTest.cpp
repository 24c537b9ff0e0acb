#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {
namespace fs = std::filesystem;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
}

// The program finds its data from its own folder: an installed layout first, then a folder beside
// it (a build tree), else the source tree it was built from.
TEST(Assets, FoundRelativeToTheProgramFirst) {
  struct Case {
    const char* name;
    bool installed, beside;
    const char* expect;  // relative to the temporary folder, or "fallback"
  };
  const Case cases[] = {
      {"installed", true, false, "share/retrograde/assets"},
      {"build tree", false, true, "bin/assets"},
      {"installed wins", true, true, "share/retrograde/assets"},
      {"neither", false, false, "fallback"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const fs::path root(dir.path());
    fs::create_directories(root / "bin");
    if (c.installed) Touch(root / "share/retrograde/assets/project.json");
    if (c.beside) Touch(root / "bin/assets/project.json");
    std::string found = engine::Assets::Find((root / "bin").string(), "assets", "project.json", "fallback");
    std::string expect = std::string(c.expect) == "fallback" ? "fallback" : (root / c.expect).string();
    EXPECT_EQ(found, expect) << c.name;
  }
}

// A folder without its marker file (an empty assets/ left by a half install) is not taken.
TEST(Assets, FolderWithoutItsMarkerIsSkipped) {
  testing_support::TempDir dir;
  const fs::path root(dir.path());
  fs::create_directories(root / "bin/generated/audio");
  EXPECT_EQ(engine::Assets::Find((root / "bin").string(), "generated", "audio/manifest.json", "src"), "src");
}

}  // namespace
