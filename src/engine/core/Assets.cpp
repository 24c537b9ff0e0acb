/*
 * Works out which folders hold the game's data and reads whole files from disk. Each root is
 * settled in the same order: a path set in code, then a non-empty environment variable, then a
 * search around the program that ends in the source tree's folder. Path, GeneratedPath and Exists
 * build on those roots, while ReadText takes a full path and does not consult them.
 */
#include "engine/core/Assets.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// A static inside a function is built on first use, so a root can be set or asked for even while
// other globals are still being initialised.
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
      // The marker must exist too, so an empty or unrelated folder of the same name is passed
      // over. With the error code, a candidate that cannot be examined counts as absent instead of
      // throwing.
      if (std::filesystem::exists(candidate / marker, ec)) return candidate.lexically_normal().string();
    }
  }
  return sourceFallback;
}

std::string Assets::Root() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("RETROGRADE_ASSETS"); env && *env) return env;
  // Searched once per process, on the first call that gets this far. The override and the
  // environment are looked at on every call, so SetRoot still takes effect later.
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

void Assets::SetRoot(std::string root) { RootOverride() = std::move(root); }
void Assets::SetGeneratedRoot(std::string root) { GeneratedOverride() = std::move(root); }

std::string Assets::Path(const std::string& relative) { return Root() + "/" + relative; }
std::string Assets::GeneratedPath(const std::string& relative) { return GeneratedRoot() + "/" + relative; }
bool Assets::Exists(const std::string& relative) { return std::filesystem::exists(Path(relative)); }

bool Assets::IsPlainName(const std::string& name) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files.
  if (name.empty() || name.front() == '.') return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<std::string> Assets::ReadText(const std::string& path, std::string* why, size_t maxBytes) {
  auto fail = [&](std::string reason) -> std::optional<std::string> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  // Opened without blocking and checked once open: a FIFO put in a file's place would otherwise
  // hang the game, and a device (/dev/zero) would be read for ever.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(std::string("cannot be read: ") + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("cannot be read: not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("cannot be read: larger than " + std::to_string(maxBytes >> 20) + " MiB");
  }
  std::string text;
  text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data arrived, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept before close, which may overwrite errno.
      const int error = errno;
      ::close(fd);
      return fail(std::string("cannot be read: ") + std::strerror(error));
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the limit too.
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      return fail("cannot be read: larger than " + std::to_string(maxBytes >> 20) + " MiB");
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace engine
