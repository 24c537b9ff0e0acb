// The game window: SDL2 with an OpenGL ES 3.0 context. It pumps the platform's events each frame
// (handing them to the engine's services, PreferencesAutosave among them), keeps the screen size
// current, and presents finished frames. The window
// build's renderer (GlRenderer) owns it, so the GL context outlives every GL object.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

class Window {
 public:
  struct Options {
    bool fullscreen = false;
    std::string title = "Retrograde";
    int width = 1280;  // window units; ignored in fullscreen
    int height = 720;
    bool vsync = true;
  };
  // Opens the window; null with the reason when there is no display or no GLES 3 context.
  static std::unique_ptr<Window> Open(const Options& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The open window, if any.
  static Window* Current();

  // Polls the platform's events and dispatches them to the engine's services.
  void PollEvents();
  void Present();

  SDL_Window* sdlWindow() const { return window_; }
  // Drawable size in pixels (high-density displays give more pixels than window units).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Window size in window units (mouse coordinates come in these).
  int unitWidth() const { return unitWidth_; }
  int unitHeight() const { return unitHeight_; }
  // Minimised or in the background: nothing is drawn then.
  bool minimized() const { return minimized_; }

 private:
  Window() = default;
  void RefreshSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  int unitWidth_ = 0;
  int unitHeight_ = 0;
  bool minimized_ = false;
};

}  // namespace engine
