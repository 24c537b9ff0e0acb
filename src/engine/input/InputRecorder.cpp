/*
 * Streams input actions to disk as one JSON array. Open writes the opening bracket and hands the
 * FILE to the recorder, Record appends actions, and the destructor writes the closing bracket and
 * closes the file. count_ decides the separators and failed_ limits write errors to one log
 * message.
 */
#include "engine/input/InputRecorder.h"

#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

namespace engine {

std::unique_ptr<InputRecorder> InputRecorder::Open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot write the input recording " + path;
    return nullptr;
  }
  std::fputs("[\n", f);
  return std::unique_ptr<InputRecorder>(new InputRecorder(f, path));
}

InputRecorder::~InputRecorder() {
  std::fputs(count_ ? "\n]\n" : "]\n", file_);
  if (std::fclose(file_) != 0 && !failed_) Log::Error("input recording " + path_ + ": the file could not be completed");
}

void InputRecorder::Record(int64_t frame, const std::vector<InputAction>& changes) {
  if (changes.empty()) return;
  std::string text;
  for (InputAction a : changes) {
    // Changed on a copy; clearing atTime makes ToJson write "frame" instead of "time".
    a.atTime = false;
    a.frame = frame;
    // The separator goes before an action, so the text never ends in a dangling comma.
    text += count_++ ? ",\n" : "";
    text += InputScript::ToJson(a);
  }
  // Flushed per frame, so that a run that is killed leaves everything up to its last frame.
  if ((std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) && !failed_) {
    failed_ = true;
    Log::Error("input recording " + path_ + ": write failed");
  }
}

}  // namespace engine
