// What differs between the desktop program and the browser build, in one place: who drives the
// frames, whether work may go to threads, how a touch screen is found, and how saved files are
// kept. Everything else is the same code on both.
//
// On the desktop RunFrames loops until the run is over. In the browser nothing may block the
// page: RunFrames hands the step to the page, which calls it once per animation frame, and
// returns at once; the finishing step runs after the last frame. Either way the step is the same
// function, so a run plays the same.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Platform {
 public:
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // A page without cross-origin isolation has no shared memory to run threads on: work that goes
  // to threads on the desktop (the advert network's worker, background scene loading, the job
  // system's loops) runs on the main thread there, in the same order, with the same results.
  static constexpr bool kThreads = false;
#else
  static constexpr bool kThreads = true;
#endif
#if defined(__EMSCRIPTEN__)
  static constexpr bool kBrowser = true;
#else
  static constexpr bool kBrowser = false;
#endif

  // step() runs one frame and says whether another follows; finish() runs once, after the last.
  static void RunFrames(std::function<bool()> step, std::function<void()> finish);
  // True while the page's frames carry a run on past RunFrames' return (never on the desktop).
  static bool FramesRunOn();

  // A screen touched directly, as on a phone or tablet (a touch pad steers the pointer instead).
  // The desktop asks SDL, which knows its devices once the window is open (never headless); the
  // browser asks the page (its primary pointer is coarse, or it has touch points and no hover),
  // since SDL hears of a touch screen there only at its first touch.
  static bool HasTouchScreen();

  // Called after a file of the player's was written in `dir`: the browser copies the folder to
  // its persistent storage (IndexedDB); the desktop's file system keeps it already.
  static void PersistFiles(const std::string& dir);
};

}  // namespace engine
