// The run trace (--trace FILE): JSON lines, each stamped with the frame number and scaled game
// time. Writers pass the rest of the record as JSON members: Trace::Record(R"("scene": "level_1")").
// A write that fails (a full disk) stops the trace where it failed; Finish says so, so that a run
// with a cut trace is not taken for a whole one.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Trace {
 public:
  static bool Open(const std::string& path);  // false if the file cannot be written
  // Writes out and closes the trace; false with the reason if any of it could not be written.
  static bool Finish(std::string* error);
  static void Close();  // Finish, for a run that does not ask
  static bool enabled();
  // Writes {"frame": F, "time": T, <members>}.
  static void Record(std::string_view members);

  // JSON text helpers for writers.
  static std::string Quote(std::string_view text);
  static std::string Number(double v);
  static std::string Vec3(float x, float y, float z);
};

}  // namespace engine
