// Opening a web page in the system browser (the store page, the maker's social pages). Only the
// https addresses listed under "urls" in the build settings (assets/project.json) are ever
// opened: they are the allow-list. Any other address, and a setting that is missing or not https,
// is refused with an error in the log, so nothing a player or a file supplies can start another
// program or reach another site.
//
//   engine::SystemBrowser::OpenPage("store");   // the address of "urls.store"
//
// The opening itself goes through a backend: SDL_OpenURL in a windowed run, a log line in a
// headless one; tests install a RecordingBrowser and look at what would have opened.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class BrowserBackend {
 public:
  virtual ~BrowserBackend() = default;
  // Hands an allowed address to the system; false if the system could not open it.
  virtual bool OpenURL(const std::string& url) = 0;
};

// Keeps the addresses instead of opening them.
class RecordingBrowser : public BrowserBackend {
 public:
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

class SystemBrowser {
 public:
  // Opens the address of the build setting "urls.NAME"; false (and an error logged) when the
  // setting is missing or refused, or the system could not open it.
  static bool OpenPage(const std::string& name);
  // Opens an address if it is one of the allowed ones; false (and an error logged) otherwise.
  static bool OpenURL(const std::string& url);
  // An https address listed under "urls" in the build settings, with nothing odd in it.
  static bool IsAllowed(const std::string& url);

  // Replaces the backend (null: back to the system's). Returns the backend now in use.
  static BrowserBackend& SetBackend(std::unique_ptr<BrowserBackend> backend);
  static BrowserBackend& backend();
};

}  // namespace engine
