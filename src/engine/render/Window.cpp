/*
 * Turns SDL's event queue into engine actions and keeps the drawable size and minimized flag that
 * drawing relies on. Open builds the object step by step and returns null at the first failure,
 * leaving the destructor to release whatever was already made. BeginFrame comes before Render in a
 * frame, since it refreshes the size and the flag that Render reads.
 */
#include "engine/render/Window.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

namespace engine {

std::unique_ptr<Window> Window::Open(const Options& options, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("cannot open a window (is there a display? use --headless): ") + SDL_GetError();
    return nullptr;
  }
  // SDL reads these attributes while creating the window and the context, so they are set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, flags);
  if (!w->window_) {
    if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    if (error) *error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  SDL_GL_GetDrawableSize(w->window_, &w->pixelWidth_, &w->pixelHeight_);
  return w;
}

Window::~Window() {
  // The context goes before the window it was created for. Either may be null when Open failed
  // halfway.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::BeginFrame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: Engine::Get().RequestQuit(); break;
      // A mobile system may end a background app without another event, so this can be the last
      // chance to save.
      case SDL_APP_WILLENTERBACKGROUND: Preferences::Save(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Preferences::Save();
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized_ = true;
        if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) minimized_ = false;
        break;
      default: break;
    }
    Engine::Get().DispatchPlatformEvent(e);
  }
  SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
}

void Window::Render(Scene*) {
  if (minimized_) return;
  glViewport(0, 0, pixelWidth_, pixelHeight_);
  glClearColor(0.18f, 0.22f, 0.28f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window_);
}

}  // namespace engine
