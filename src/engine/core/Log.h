// The debug log: info, warning and error lines, echoed to standard error and handed to any sinks
// (the trace writer, tests that capture what was logged).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  // Returns a handle for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int handle);

  // Lines at or above this level are echoed to standard error (default: warnings and errors).
  static void SetEchoLevel(LogLevel level);
  static void SetEcho(bool on);
};

// Collects every line logged while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::pair<LogLevel, std::string>>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int handle_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

}  // namespace engine
