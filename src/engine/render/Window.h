// The game window: SDL2 with an OpenGL ES 3.0 context. It pumps the platform's events each frame,
// hands them to the other services, and presents the frame.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"

struct SDL_Window;

namespace engine {

class Window : public EngineService {
 public:
  struct Options {
    bool fullscreen = false;
    std::string title = "Retrograde";
  };
  // Opens the window; null with the reason when there is no display or no GLES 3 context.
  static std::unique_ptr<Window> Open(const Options& options, std::string* error);
  ~Window() override;

  void BeginFrame() override;
  void Render(Scene* scene) override;

  SDL_Window* sdlWindow() const { return window_; }
  // Drawable size in pixels (high-density displays give more pixels than window units).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  bool minimized() const { return minimized_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  bool minimized_ = false;
};

}  // namespace engine
