/*
 * Resolves the folders of shipped and generated data and builds paths inside them. Each root is
 * decided in the same order: a value set by code, then the environment variable, then a search
 * from the program's folder that ends at the source tree. The first two are consulted on every
 * call, while the search runs once and its result is kept for the life of the process.
 */
#include "engine/core/Assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

std::string& RootOverride() {
  static std::string root;
  return root;
}
std::string& GeneratedOverride() {
  static std::string root;
  return root;
}

// The folder of the running program, empty where the platform does not say.
std::filesystem::path ProgramDir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::string Assets::Find(const std::string& programDir, const std::string& folder, const std::string& marker,
                         const std::string& sourceFallback) {
  if (!programDir.empty()) {
    const std::filesystem::path dir(programDir);
    // Installed (bin/ beside share/retrograde/), then a folder beside the program (a build tree).
    for (const auto& candidate : {dir / RETRO_INSTALL_DATA / folder, dir / folder}) {
      std::error_code ec;
      // The marker file must be present, so an unrelated folder of the same name is passed over.
      // The error_code form turns an unreadable path into a miss instead of an exception.
      if (std::filesystem::exists(candidate / marker, ec)) return candidate.lexically_normal().string();
    }
  }
  return sourceFallback;
}

std::string Assets::Root() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("RETROGRADE_ASSETS"); env && *env) return env;
  static const std::string found = Find(ProgramDir().string(), "assets", "project.json", RETRO_SOURCE_ASSETS);
  return found;
}

std::string Assets::GeneratedRoot() {
  if (!GeneratedOverride().empty()) return GeneratedOverride();
  if (const char* env = std::getenv("RETROGRADE_GENERATED"); env && *env) return env;
  static const std::string found =
      Find(ProgramDir().string(), "generated", "audio/manifest.json", RETRO_GENERATED_ASSETS);
  return found;
}

// An empty string removes the override and brings back the environment variable and the search.
void Assets::SetRoot(std::string root) { RootOverride() = std::move(root); }
void Assets::SetGeneratedRoot(std::string root) { GeneratedOverride() = std::move(root); }

std::string Assets::Path(const std::string& relative) { return Root() + "/" + relative; }
std::string Assets::GeneratedPath(const std::string& relative) { return GeneratedRoot() + "/" + relative; }
bool Assets::Exists(const std::string& relative) { return std::filesystem::exists(Path(relative)); }

bool Assets::IsPlainName(const std::string& name) {
  // Refusing a leading dot rules out "." and ".." along with hidden files; "a..b" is still
  // accepted.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<std::string> Assets::ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Only a failed open gives nullopt; an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace engine
