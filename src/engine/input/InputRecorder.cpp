/*
 * Appends frames' input changes to a JSON array on disk. Open writes the opening bracket, Record
 * adds entries and Finish adds the closing bracket; the first failed write is kept in failure_ and
 * blocks later ones.
 */
#include "engine/input/InputRecorder.h"

#include <cerrno>
#include <cstring>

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
  std::string error;
  if (file_ && !Finish(&error)) Log::Error(error);
}

// Closes the file even after a failed write, then clears file_, so the destructor does nothing
// after an explicit Finish.
bool InputRecorder::Finish(std::string* error) {
  if (!file_) return true;
  if (failure_.empty() && std::fputs(count_ ? "\n]\n" : "]\n", file_) < 0) failure_ = std::strerror(errno);
  if (std::fclose(file_) != 0 && failure_.empty()) failure_ = std::strerror(errno);
  file_ = nullptr;
  if (failure_.empty()) return true;
  if (error) *error = "the input recording " + path_ + " could not be written whole: " + failure_;
  return false;
}

void InputRecorder::Record(int64_t frame, const std::vector<InputAction>& changes) {
  if (changes.empty() || !file_ || !failure_.empty()) return;
  std::string text;
  for (InputAction a : changes) {
    a.atTime = false;
    a.frame = frame;
    // The comma goes before each entry but the first, counted across frames, so no entry is left
    // with a trailing comma.
    text += count_++ ? ",\n" : "";
    text += InputScript::ToJson(a);
  }
  // Flushed per frame, so that a run that is killed leaves everything up to its last frame.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
    failure_ = std::strerror(errno);
}

}  // namespace engine
