// The engine service behind engine::Input. Once per frame, before anything else of the frame
// runs, it applies the input script's due actions, polls the input state (devices have fed it
// through the platform's events as the window pumped them), hands the frame's pointer events to
// the active scene's canvas (PointerTarget) and writes the frame's changes to the recording.
//
// A windowed run has devices and, optionally, a script; a headless run has only the script.
// The app adds the service after the window, so that the window's pump comes first:
//
//   auto input = std::make_unique<engine::InputService>(engine::InputService::Options{.devices = true});
//   input->Play(engine::InputScript::Load(path, engine::Input::map()));
//   engine.AddService(std::move(input));
//
// Tests and tools can act like a script from code: service.Press("Jump") takes effect at the
// next frame.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputScriptPlayer.h"

namespace engine {

class InputDevices;
class InputRecorder;
class Scene;

class InputService : public EngineService {
 public:
  struct Options {
    bool devices = false;  // open SDL's keyboard, mouse, touch and controller input
  };
  InputService();
  explicit InputService(Options options);
  ~InputService() override;

  // `fixedFrameTime`: the length of every frame of a fixed-step run, or 0.
  void Play(InputScript script, double fixedFrameTime = 0);
  // Starts writing the recording; false with the reason when the file cannot be written.
  bool Record(const std::string& path, std::string* error);
  // Ends the recording; false with the reason when some of it could not be written.
  bool FinishRecording(std::string* error);
  // Checks the playing script's element names against the first scene: an element is known if
  // the scene's canvas has it (or, without a canvas, an object has that name) or an object of
  // that name is in another scene or template file, for scripts that travel between scenes.
  bool CheckScriptElements(Scene& scene, std::string* error) const;

  // Actions from code, applied at the start of the next frame.
  void Apply(const InputAction& action) { player_.Queue(action); }
  void Press(const std::string& button);
  void Release(const std::string& button);
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  void SetAxis(const std::string& axis, float value);

  InputDevices* devices() const { return devices_.get(); }
  bool scriptFinished() const { return player_.finished(); }

  void BeginFrame() override;
  void OnPlatformEvent(const SDL_Event& event) override;

 private:
  InputScript script_;
  InputScriptPlayer player_;
  std::unique_ptr<InputDevices> devices_;
  std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace engine
