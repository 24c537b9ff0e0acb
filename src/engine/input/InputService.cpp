/*
 * Runs input once per frame and owns the script player, the optional devices and the optional
 * recorder. Device events and actions queued from code arrive between frames; BeginFrame then
 * brings devices and script into the shared InputState, polls it, passes the resulting pointer
 * events to the scene's target and records the changes. The rest checks a script's element names,
 * first against the given scene and then against names gathered from the asset files.
 */
#include "engine/input/InputService.h"

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputDevices.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputState.h"
#include "engine/input/PointerTarget.h"

namespace engine {
namespace {

// Collects the string value of every "name" key while the parser streams through a file, so that
// no tree is built and nothing recurses; a file nested too deep is given up on.
class NameCollector : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Keeps a reference to the caller's set, so names from several files gather in one place.
  explicit NameCollector(std::set<std::string>& out) : out_(out) {}
  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  // The flag is set only directly after a "name" key. In {"name": "A", "tag": "B"} only A is
  // collected, and in {"name": ["A"]} nothing is, because opening the array clears it.
  bool string(string_t& s) override {
    if (nameNext_) out_.insert(s);
    return Value();
  }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t& k) override {
    nameNext_ = k == "name";
    return true;
  }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Value() {
    nameNext_ = false;
    return true;
  }
  bool Enter() {
    nameNext_ = false;
    // Returning false stops the parser. Names collected before that point stay in the set.
    return ++depth_ <= JsonFile::kMaxDepth;
  }
  bool Leave() {
    --depth_;
    return Value();
  }
  std::set<std::string>& out_;
  int depth_ = 0;
  bool nameNext_ = false;
};

// Every object name written in the scene and template files (damaged files are skipped: the
// scene loader reports them when they are loaded).
std::set<std::string> NamesInAssetFiles() {
  std::set<std::string> names;
  for (const char* folder : {"scenes", "templates"}) {
    std::error_code ec;
    // With an error code, a missing folder ends the loop instead of throwing. Subfolders are not
    // entered.
    std::filesystem::directory_iterator it(Assets::Path(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (it->path().extension() != ".json" || !it->is_regular_file(typeError)) continue;
      auto text = Assets::ReadText(it->path().string());
      if (!text) continue;
      NameCollector collector(names);
      // The result is ignored, so a damaged file still gives the names read before the damage. The
      // last two arguments accept text after the first value and skip comments.
      nlohmann::json::sax_parse(*text, &collector, nlohmann::json::input_format_t::json, false, true);
    }
  }
  return names;
}

InputAction Make(InputAction::Kind kind, const std::string& name, float value = 0) {
  InputAction a;
  a.kind = kind;
  a.name = name;
  a.value = value;
  return a;
}

}  // namespace

InputService::InputService() : InputService(Options{}) {}

InputService::InputService(Options options) {
  // InputState is shared, so it is cleared at both ends of the service's life and no held input
  // passes from one service to the next.
  InputState::Get().Reset();
  if (options.devices) devices_ = std::make_unique<InputDevices>();
}

InputService::~InputService() {
  recorder_.reset();
  devices_.reset();
  InputState::Get().Reset();
}

void InputService::Play(InputScript script, double fixedFrameTime) {
  // Copied before the move below, which would otherwise leave nothing to copy; CheckScriptElements
  // needs this copy. The player is replaced whole, so actions queued before Play are dropped and
  // the fixed frame time has to be set afterwards.
  script_ = script;
  player_ = InputScriptPlayer(std::move(script));
  player_.SetFixedFrameTime(fixedFrameTime);
}

bool InputService::Record(const std::string& path, std::string* error) {
  recorder_ = InputRecorder::Open(path, error);
  return recorder_ != nullptr;
}

bool InputService::FinishRecording(std::string* error) {
  if (!recorder_) return true;
  // Finished explicitly because the recorder's destructor can only log a failure, not return it.
  const bool written = recorder_->Finish(error);
  recorder_.reset();
  return written;
}

bool InputService::CheckScriptElements(Scene& scene, std::string* error) const {
  PointerTarget* target = PointerTarget::For(&scene);
  // Filled at the first name the scene lacks, so the files are read at most once per check, and
  // not at all when the scene has every name.
  std::optional<std::set<std::string>> elsewhere;
  auto known = [&](const std::string& name) {
    if (target) {
      if (target->HasElement(name)) return true;
    } else {
      for (auto& o : scene.objects())
        if (o->name() == name) return true;
    }
    if (!elsewhere) elsewhere = NamesInAssetFiles();
    return elsewhere->count(name) > 0;
  };
  try {
    script_.CheckElements(known);
  } catch (const InputScriptError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

void InputService::Press(const std::string& b) { Apply(Make(InputAction::Kind::Press, b)); }
void InputService::Release(const std::string& b) { Apply(Make(InputAction::Kind::Release, b)); }
void InputService::KeyDown(const std::string& k) { Apply(Make(InputAction::Kind::KeyDown, k)); }
void InputService::KeyUp(const std::string& k) { Apply(Make(InputAction::Kind::KeyUp, k)); }
void InputService::SetAxis(const std::string& a, float v) { Apply(Make(InputAction::Kind::Axis, a, v)); }

void InputService::OnPlatformEvent(const SDL_Event& event) {
  if (devices_) devices_->OnEvent(event, InputState::Get());
}

// The order matters: devices and script must feed the state before the poll for their input to
// count in this frame, and pointer events and changes are read after it. Without a current engine
// the scene is null, and the player and the target lookup are given that null.
void InputService::BeginFrame() {
  InputState& state = InputState::Get();
  Engine* engine = Engine::Current();
  Scene* scene = engine ? engine->activeScene() : nullptr;
  if (devices_) devices_->BeginFrame(state);
  player_.Apply(Time::frameCount(), Time::realtimeSinceStartup(), Time::unscaledDeltaTime(), scene, state);
  // The time since the previous poll is the previous frame's length.
  state.Poll(Time::unscaledDeltaTime());
  if (PointerTarget* target = PointerTarget::For(scene)) {
    for (const PointerEvent& e : state.pointerEvents()) {
      switch (e.phase) {
        case PointerEvent::Phase::Down: target->PointerDown(e.pointerId, e.position); break;
        case PointerEvent::Phase::Move: target->PointerMove(e.pointerId, e.position); break;
        case PointerEvent::Phase::Up: target->PointerUp(e.pointerId, e.position); break;
      }
    }
  }
  if (recorder_) recorder_->Record(Time::frameCount(), state.changes());
}

}  // namespace engine
