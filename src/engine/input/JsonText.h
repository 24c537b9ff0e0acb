// Line numbers in JSON text, for error messages that point into input files: the line of a byte
// offset, and the line on which each element of a top-level array begins.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class JsonText {
 public:
  static int LineOf(const std::string& text, size_t offset);  // 1-based
  // For text that is a valid JSON array: the line of each element's first character.
  static std::vector<int> ArrayElementLines(const std::string& text);
};

}  // namespace engine
