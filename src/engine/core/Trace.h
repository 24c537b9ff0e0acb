// The run trace (--trace FILE): JSON lines, each stamped with the frame number and scaled game
// time. Writers pass the rest of the record as JSON members: Trace::Record(R"("scene": "level_1")").
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Trace {
 public:
  static bool Open(const std::string& path);  // false if the file cannot be written
  static void Close();
  static bool enabled();
  // Writes {"frame": F, "time": T, <members>}.
  static void Record(std::string_view members);

  // JSON text helpers for writers.
  static std::string Quote(std::string_view text);
  static std::string Number(double v);
  static std::string Vec3(float x, float y, float z);
};

}  // namespace engine
