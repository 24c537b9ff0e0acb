#include "app/App.h"

#include <cmath>
#include <cstdio>

#include <SDL.h>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Project.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputService.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/PreferencesAutosave.h"
#include "engine/platform/SimulatedAdvertProvider.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/PointerService.h"
#include "engine/scene/SceneManager.h"

namespace app {

App::App(CommandLine commandLine) : cl_(std::move(commandLine)) {}
App::~App() {
  loop_.reset();  // the scene goes before the services it draws and plays through
  engine_.reset();
  engine::Trace::Close();
}

int App::Fail(const std::string& reason) {
  // One line, whatever a file's name or a damaged field put into the reason.
  std::string line = reason;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "retrograde: %s\n", line.c_str());
  return 2;
}

bool App::AddServices(std::string* error) {
  if (cl_.headless) {
    engine_->AddService(std::make_unique<engine::NullRenderer>());
  } else {
    engine::GlRenderer::Options options;
    options.fullscreen = cl_.fullscreen;
    auto renderer = engine::GlRenderer::Create(options, error);
    if (!renderer) return false;
    engine_->AddService(std::move(renderer));
    // The mouse wheel over the canvas; presses, drags and fingers reach it through the input
    // service below, so that recordings hold them.
    engine_->AddService(std::make_unique<engine::PointerService>());
    engine_->AddService(std::make_unique<engine::PreferencesAutosave>());
  }
  // After the window, so that the window's event pump has fed the devices when input polls.
  auto input = std::make_unique<engine::InputService>(engine::InputService::Options{!cl_.headless});
  const bool fixedStep = cl_.headless || cl_.frameDt.has_value();
  if (script_) input->Play(*script_, fixedStep ? cl_.frameDt.value_or(1.0 / 60.0) : 0.0);
  if (!cl_.recordInput.empty() && !input->Record(cl_.recordInput, error)) return false;
  input_ = input.get();
  engine_->AddService(std::move(input));
  // Headless runs are silent; without a sound device the game still runs, silent
  // (AudioDevice::Open logs why).
  if (cl_.headless)
    engine_->AddService(std::make_unique<engine::NullAudioDevice>());
  else
    engine_->AddService(engine::AudioDevice::Open());
  return true;
}

int App::Run() {
  if (cl_.help) {
    std::fputs(Usage(), stdout);
    return 0;
  }
  // A run starts from the state a fresh process has, also when it is not the process's first.
  engine::ProcessState::ResetAll();
  try {
    engine::Project::Load();
    // Read before any scene names a material: a damaged file is refused as itself, not later as
    // the scene whose collider names one of its materials.
    engine::PhysicsMaterial::LoadLibrary();
    // The advert knobs (project settings, RETROGRADE_ADVERTS) are checked before anything runs.
    engine::AdvertProvider::Set(
        std::make_unique<engine::SimulatedAdvertProvider>(engine::SimulatedAdvertProvider::Knobs::FromSettings()));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  try {
    engine::Input::LoadMap();
    if (!cl_.inputScript.empty())
      script_ = std::make_unique<engine::InputScript>(engine::InputScript::Load(cl_.inputScript, engine::Input::map()));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  if (!cl_.screenshot.empty() && cl_.headless)
    return Fail("--screenshot needs a window: a --headless run draws nothing");
  if (!cl_.trace.empty() && !engine::Trace::Open(cl_.trace)) return Fail("cannot write the trace file " + cl_.trace);
  engine::Preferences::Open(cl_.dataDir.empty() ? engine::Preferences::DefaultDataDir() : cl_.dataDir);

  engine_ = std::make_unique<engine::Engine>(engine::Engine::Options{cl_.headless});
  loop_ = std::make_unique<engine::FrameLoop>(*engine_);
  std::string error;
  if (!AddServices(&error)) return Fail(error);
  ConfigureGame(cl_);

  std::string scene = cl_.scene.empty() ? StartupScene() : cl_.scene;
  if (!engine_->scenes().LoadNow(scene, &error)) return Fail(error);
  // Element names need the scene's canvas: checked once the first scene is built.
  if (script_ && !input_->CheckScriptElements(*engine_->activeScene(), &error)) return Fail(error);
  StartFrames();
  // The desktop has run every frame by now; in the browser the page's frames carry the run on,
  // and Finish sets the status once they end.
  engine::Platform::RunFrames([this] { return Step(); }, [this] { status_ = Finish(); });
  return status_;
}

int App::Finish() {
  engine::Preferences::Save();
  if (!failed_.empty()) return Fail(failed_);
  std::string error;
  if (!cl_.screenshot.empty()) {
    engine::Renderer* renderer = engine::Renderer::Current();
    if (!renderer || !renderer->SaveScreenshot(cl_.screenshot, &error)) return Fail(error);
  }
  // A trace or a recording cut short (a full disk) is not a run that ended normally.
  if (!input_->FinishRecording(&error)) return Fail(error);
  if (!engine::Trace::Finish(&error)) return Fail(error);
  return 0;
}

void App::StartFrames() {
  fixedStep_ = cl_.headless || cl_.frameDt.has_value();
  frameDt_ = cl_.frameDt.value_or(1.0 / 60.0);
  frameLimit_ = -1;
  if (cl_.frames)
    frameLimit_ = *cl_.frames;
  else if (cl_.seconds)
    frameLimit_ = fixedStep_ ? static_cast<int64_t>(std::ceil(*cl_.seconds / frameDt_ - 1e-9)) : -1;
  if (cl_.headless && frameLimit_ < 0) frameLimit_ = static_cast<int64_t>(std::ceil(10.0 / frameDt_));
  frame_ = 0;
  lastCounter_ = SDL_GetPerformanceCounter();
}

bool App::Step() {
  if (frameLimit_ >= 0 && frame_ >= frameLimit_) return false;
  double dt = frameDt_;
  if (!fixedStep_) {
    const uint64_t now = SDL_GetPerformanceCounter();
    dt = frame_ == 0 ? frameDt_
                     : static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
  }
  loop_->RunFrame(dt);
  ++frame_;
  // A headless run cannot go on as it was meant to once a scene has failed to load: it stops
  // with the reason rather than sit on the loading screen until its time is up.
  if (cl_.headless && engine_->scenes().failedLoads() > 0) {
    failed_ = engine_->scenes().failedLoadReason();
    return false;
  }
  if (engine_->quitRequested()) return false;
  if (!fixedStep_ && cl_.seconds && engine::Time::unscaledTime() >= *cl_.seconds) return false;
  return true;
}

}  // namespace app
