/*
 * Every line goes through Log::Write, which copies the sinks and settles the echo under a mutex,
 * then prints and calls the sinks with the lock released. LogCapture is a sink itself: its
 * constructor registers it, its destructor removes it, and in between it gathers lines to search
 * and count.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Log::Sink> sinks;
  int nextHandle = 1;
  LogLevel echoLevel = LogLevel::Warning;
  bool echo = true;
};

LogState& State() {
  // Built on first use, so logging works even from another file's static initialisers.
  static LogState state;
  return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  // Sinks are called from a copy, outside the lock: the mutex is not recursive, so a sink that
  // logs or removes itself would otherwise deadlock.
  std::map<int, Sink> sinks;
  bool echo;
  {
    std::lock_guard lock(s.mutex);
    sinks = s.sinks;
    echo = s.echo && level >= s.echoLevel;
  }
  // A string_view need not end in a null character, which %s requires.
  std::string line(text);
  if (echo) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
  for (auto& [handle, sink] : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // Handles count up and are not reused, so the map calls sinks in the order they were added.
  int handle = s.nextHandle++;
  s.sinks.emplace(handle, std::move(sink));
  return handle;
}

void Log::RemoveSink(int handle) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(handle);
}

void Log::SetEchoLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().echoLevel = level;
}

void Log::SetEcho(bool on) {
  std::lock_guard lock(State().mutex);
  State().echo = on;
}

LogCapture::LogCapture()
    : handle_(Log::AddSink([this](LogLevel level, const std::string& text) { lines_.emplace_back(level, text); })) {}

LogCapture::~LogCapture() { Log::RemoveSink(handle_); }

bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& [level, text] : lines_)
    if (text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& [l, text] : lines_)
    if (l == level && text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& [l, text] : lines_) n += l == level;
  return n;
}

}  // namespace engine
