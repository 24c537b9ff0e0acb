// Everything the program keeps for the whole process rather than per scene, in one list, with
// what resets it. ProcessState::ResetAll() puts all of it back as a fresh process has it; a new
// run of the game (App), every test world and a second run in the same process go through it.
//
//   state                               kept in                          reset by
//   time (clock, scale, steps)          engine::Time                     Time::Reset
//   the screen size of headless runs    engine::Screen                   Screen::Reset
//   a bad stored graphics quality,      engine::GraphicsQuality          its registered reset
//   reported once
//   the log's sinks and echo            engine::Log                      (sinks remove themselves)
//   the run trace (--trace)             engine::Trace                    the run that opened it closes it
//   the player's preferences            engine::Preferences              Preferences::Open(dir)
//   input map and state                 engine::Input                    the InputService of a run
//   the engine, window, renderer        Engine/Window/Renderer::Current  set while each one lives
//   debug lines and their switch (F1)   engine::DebugLines               off, no lines
//   physics debug drawing switches      engine::Physics                  colliders on, queries off
//   physics materials                   engine::PhysicsMaterial          read once from assets
//   parsed scenes, graphs, sound clips  SceneFile / AnimatorGraph / AudioClip caches (kept: data)
//   project settings, asset folders     engine::Project, engine::Assets  (kept: read once)
//   fonts, key names                    engine::Font, InputNames caches  (kept: data; the renderer
//                                                                        switches glyph baking on)
//   the renderer's overlay builder      engine::Renderer                 (installed once, constant)
//   the canvas as pointer target        engine::PointerTarget            (installed once, constant)
//   component and system types          ComponentRegistry, scene systems (kept: registered once)
//   component type numbers and casts    ComponentCast, HooksOf           (kept: facts about types)
//   running counters                    object ids, transform versions,  (kept: they only order or
//                                       navigation order, canvas         tell apart what lives in
//                                       handler calls                    one run)
//   scratch buffers of queries          Physics, ThirdPersonSystem's     (kept: nothing carries
//                                       free-path sweep                  over from one call)
//   the frame read-out's painters       engine::FrameReadout             (kept: no state)
//   the game's shared state             Globals                          Globals::ResetAll
//   the event-bus registry              GlobalEvents                     GlobalEvents::Reset (also
//                                                                        each level's bus, on create)
//   the developer read-outs (F2)        DebugReadout                     DebugReadout::Reset
//   the touch controls switch           MobileInputController            set by each run of the app
//                                                                        (--touch, a touch screen)
//   pools and sound singletons          ObjectPooler::Instance,          weak references: empty
//                                       SFXController::mInstance         once their scene goes
//   the camera guide in use             CameraGuide::Active()            weak reference, as above
//   the system browser's backend        engine::SystemBrowser            back to the system's
//   the advert service                  engine::AdvertProvider           AdvertProvider::Set(nullptr)
//   the game's adverts (their handles)  AdvertWrapper                    AdvertWrapper::ResetAll
//   best times, ghosts, saves under way RaceRecords                      RaceRecords::Reset (waits
//                                                                        for the saves)
//   the clock of play over a revive     RaceController                   its registered reset
//
// Layers above the engine add their resets with ENGINE_REGISTER_PROCESS_RESET in a .cpp, so that
// one call reaches them without the engine knowing the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class ProcessState {
 public:
  // Runs every registered reset, in the order they were registered.
  static void ResetAll();
  // Returns a value so that it can run from a static initialiser.
  static bool Register(std::string name, std::function<void()> reset);
  static std::vector<std::string> Names();
};

}  // namespace engine

#define ENGINE_PROCESS_RESET_CAT2(a, b) a##b
#define ENGINE_PROCESS_RESET_CAT(a, b) ENGINE_PROCESS_RESET_CAT2(a, b)
#define ENGINE_REGISTER_PROCESS_RESET(name, fn)                                                                \
  namespace {                                                                                                  \
  [[maybe_unused]] const bool ENGINE_PROCESS_RESET_CAT(g_processReset,                                         \
                                                       __LINE__) = ::engine::ProcessState::Register(name, fn); \
  }
