#include "engine/platform/Platform.h"

#include <SDL.h>

#include "engine/platform/Preferences.h"
#include "engine/platform/SaveQueue.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace engine {

#if defined(__EMSCRIPTEN__)

namespace {

struct PageLoop {
  std::function<bool()> step;
  std::function<void()> finish;
  bool running = false;
};

PageLoop& Loop() {
  static PageLoop loop;
  return loop;
}

void PageFrame() {
  PageLoop& loop = Loop();
  if (loop.step()) return;
  emscripten_cancel_main_loop();
  loop.running = false;
  loop.finish();
  // The page offers to start again (src/app/web/page.js).
  // clang-format off
  EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
  // clang-format on
}

}  // namespace

void Platform::RunFrames(std::function<bool()> step, std::function<void()> finish) {
  PageLoop& loop = Loop();
  loop.step = std::move(step);
  loop.finish = std::move(finish);
  loop.running = true;
  // Once per animation frame (0: the browser's rate); main returns and the page stays alive.
  emscripten_set_main_loop(&PageFrame, 0, false);
}

bool Platform::FramesRunOn() { return Loop().running; }

bool Platform::HasTouchScreen() {
  // clang-format off
  return EM_ASM_INT({
           const media = (q) => typeof matchMedia === 'function' && matchMedia(q).matches;
           const points = typeof navigator !== 'undefined' ? (navigator.maxTouchPoints || 0) : 0;
           return media('(pointer: coarse)') || (points > 0 && media('(hover: none)')) ? 1 : 0;
         }) != 0;
  // clang-format on
}

void Platform::PersistFiles(const std::string& dir) {
  // clang-format off
  EM_ASM({ if (Module.persistFiles) Module.persistFiles(UTF8ToString($0)); }, dir.c_str());
  // clang-format on
}

}  // namespace engine

// The page is leaving the screen (page.js): it gets no frames until it comes back, and may never
// come back, so the preferences are saved now rather than in a frame, and the other saves asked
// for (a best time, a ghost) are written now rather than in the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void retro_page_hidden() {
  engine::Preferences::Save();
  engine::SaveQueue::FinishAll();
}

namespace engine {

#else

void Platform::RunFrames(std::function<bool()> step, std::function<void()> finish) {
  while (step()) {
  }
  finish();
}

bool Platform::FramesRunOn() { return false; }

bool Platform::HasTouchScreen() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  return false;
}

void Platform::PersistFiles(const std::string&) {}

#endif

}  // namespace engine
