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

}  // namespace

std::string Assets::Root() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("RETROGRADE_ASSETS"); env && *env) return env;
  return RETRO_SOURCE_ASSETS;
}

std::string Assets::GeneratedRoot() {
  if (!GeneratedOverride().empty()) return GeneratedOverride();
  if (const char* env = std::getenv("RETROGRADE_GENERATED"); env && *env) return env;
  return RETRO_GENERATED_ASSETS;
}

void Assets::SetRoot(std::string root) { RootOverride() = std::move(root); }
void Assets::SetGeneratedRoot(std::string root) { GeneratedOverride() = std::move(root); }

std::string Assets::Path(const std::string& relative) { return Root() + "/" + relative; }
std::string Assets::GeneratedPath(const std::string& relative) { return GeneratedRoot() + "/" + relative; }
bool Assets::Exists(const std::string& relative) { return std::filesystem::exists(Path(relative)); }

bool Assets::IsPlainName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<std::string> Assets::ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace engine
