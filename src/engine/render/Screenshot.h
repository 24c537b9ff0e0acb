// Writing pictures to PNG files (screenshots of the last frame, test pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
 public:
  // `rgba` holds height rows of width RGBA pixels, top row first. False with the reason on failure.
  static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                       std::string* error);
};

}  // namespace engine
