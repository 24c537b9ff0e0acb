/*
 * Checks an address against the project's settings and passes it to a replaceable backend.
 * OpenPage turns a setting's name into an address and goes on through OpenURL, so both ways in
 * meet the same IsAllowed check before the backend is called. The backend is one process-wide
 * object, swapped by SetBackend and put back by the process reset at the end.
 */
#include "engine/platform/SystemBrowser.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"

namespace engine {

namespace {

class SdlBrowser : public BrowserBackend {
 public:
  // No current engine counts as headless too. Both answer true, so a caller can't tell a skipped
  // page from an opened one.
  bool OpenURL(const std::string& url) override {
    // A headless run (tests, replays) has no one to show a browser to.
    if (Engine* e = Engine::Current(); !e || e->headless()) {
      Log::Info("browser: not opened in a headless run: " + url);
      return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
      Log::Error("browser: could not open " + url + ": " + SDL_GetError());
      return false;
    }
    return true;
  }
};

// Built on first use and not null afterwards, since SetBackend turns null into a new SdlBrowser;
// that is why callers dereference it unchecked.
std::unique_ptr<BrowserBackend>& Current() {
  static std::unique_ptr<BrowserBackend> backend = std::make_unique<SdlBrowser>();
  return backend;
}

// Printable ASCII without spaces or quotes: what a plain https address is made of.
bool PlainAddress(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`') return false;
  return true;
}

}  // namespace

bool SystemBrowser::IsAllowed(const std::string& url) {
  const std::string scheme = "https://";
  // At least one character must follow the scheme, and the comparison is case-sensitive.
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0 || !PlainAddress(url)) return false;
  const nlohmann::json& settings = Project::Settings();
  if (!settings.is_object() || !settings.contains("urls") || !settings["urls"].is_object()) return false;
  // The whole string must match a listed one: an extra slash or query makes it a different
  // address. Entries that are not strings are passed over.
  for (const auto& [name, value] : settings["urls"].items())
    if (value.is_string() && value.get<std::string>() == url) return true;
  return false;
}

bool SystemBrowser::OpenPage(const std::string& name) {
  std::string url = Project::StringSetting("urls." + name);
  if (url.empty()) {
    Log::Error("browser: no address for the page \"" + name + "\" (urls." + name + " in project.json)");
    return false;
  }
  return OpenURL(url);
}

bool SystemBrowser::OpenURL(const std::string& url) {
  if (!IsAllowed(url)) {
    Log::Error("browser: refused to open \"" + url + "\": only the https addresses of urls in project.json are opened");
    return false;
  }
  return Current()->OpenURL(url);
}

// The old backend is destroyed here, so references obtained from it earlier dangle.
BrowserBackend& SystemBrowser::SetBackend(std::unique_ptr<BrowserBackend> backend) {
  Current() = backend ? std::move(backend) : std::make_unique<SdlBrowser>();
  return *Current();
}

BrowserBackend& SystemBrowser::backend() { return *Current(); }

}  // namespace engine

ENGINE_REGISTER_PROCESS_RESET("system browser", [] { engine::SystemBrowser::SetBackend(nullptr); })
