// Writes what the player did (--record-input FILE) as an input script: each frame's changes, as
// the input state lists them after its poll, stamped with the frame number. The file is a valid
// script at every frame boundary except for its closing bracket, which is written on close. A
// write that fails (a full disk) ends the recording there, and Finish says so.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputAction.h"

namespace engine {

class InputRecorder {
 public:
  // Null with the reason when the file cannot be written.
  static std::unique_ptr<InputRecorder> Open(const std::string& path, std::string* error);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void Record(int64_t frame, const std::vector<InputAction>& changes);
  // Closes the file; false with the reason if any of the recording could not be written.
  bool Finish(std::string* error);
  int count() const { return count_; }

 private:
  InputRecorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  std::FILE* file_;
  std::string path_;
  int count_ = 0;
  std::string failure_;  // why writing failed; nothing is written after it
};

}  // namespace engine
