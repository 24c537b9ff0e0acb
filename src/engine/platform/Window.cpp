/*
 * Opens an SDL window with its GL context, then keeps the engine and Screen informed about it.
 * Open builds the object step by step and publishes it as current only once everything has worked.
 * PollEvents drains SDL's queue each time it is called, tracking sizes and the minimised state
 * before the engine sees each event, and Present shows the finished frame.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"

namespace engine {
namespace {
Window* g_current = nullptr;
}

Window* Window::Current() { return g_current; }

std::unique_ptr<Window> Window::Open(const Options& options, std::string* error) {
  // The mouse must not also arrive as a made-up touch; the mouse events SDL makes up from real
  // touches are dropped by the pointer input, so each press counts once.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot open a window (is there a display? use --headless): ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // From here a failure is undone by the destructor: returning null destroys the half-built
  // window, which deletes only what exists and balances SDL_InitSubSystem. The error text is taken
  // before that happens.
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // Creating the context also makes it current, which setting the swap interval below depends on.
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  // The page's frames come with the display's refresh already (requestAnimationFrame).
  if (!Platform::kBrowser) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  w->RefreshSize();
  g_current = w.get();
  return w;
}

Window::~Window() {
  // The test matters when Open fails while another window is current: the half-built one must not
  // clear that pointer.
  if (g_current == this) g_current = nullptr;
  // The context goes before the window it was made for. Either may be null after a failed Open.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  Screen::Reset();
}

void Window::RefreshSize() {
  SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
  SDL_GetWindowSize(window_, &unitWidth_, &unitHeight_);
  Screen::SetSize(pixelWidth_, pixelHeight_);
  // For example, 2560 pixels across 1280 units give a density of 2. A width of zero units falls
  // back to 1 instead of dividing by zero.
  Screen::SetPixelDensity(unitWidth_ > 0 ? static_cast<float>(pixelWidth_) / static_cast<float>(unitWidth_) : 1.0f);
}

// Without an engine the queue is still drained and the window's own state kept, but nothing is
// dispatched.
void Window::PollEvents() {
  SDL_Event e;
  Engine* engine = Engine::Current();
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        // Quitting is only requested: the rest of the queue is still handled, and this event also
        // reaches DispatchPlatformEvent.
        if (engine) engine->RequestQuit();
        break;
      case SDL_APP_DIDENTERBACKGROUND: minimized_ = true; break;
      case SDL_APP_DIDENTERFOREGROUND: minimized_ = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN: minimized_ = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED: minimized_ = false; break;
          default: break;
        }
        break;
      default: break;
    }
    // Sizes first, so that pointer events of this batch map onto the current drawable.
    if (e.type == SDL_WINDOWEVENT) RefreshSize();
    if (engine) engine->DispatchPlatformEvent(e);
  }
  // Once more after the queue, so that the sizes are current even when no window event arrived.
  RefreshSize();
}

// With a swap interval of 1 this can wait for the display's refresh.
void Window::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace engine
