#include "engine/core/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct TraceState {
  std::FILE* file = nullptr;
  std::string path;
  int logSink = 0;
  std::string failure;  // why writing failed; nothing is written after it
};

TraceState& S() {
  static TraceState s;
  return s;
}

}  // namespace

bool Trace::Open(const std::string& path) {
  Close();
  S().file = std::fopen(path.c_str(), "w");
  if (!S().file) return false;
  S().path = path;
  S().failure.clear();
  S().logSink = Log::AddSink([](LogLevel level, const std::string& text) {
    Record("\"log\": " + Quote(text) + ", \"level\": \"" + LogLevelName(level) + "\"");
  });
  return true;
}

bool Trace::Finish(std::string* error) {
  TraceState& s = S();
  if (s.logSink) Log::RemoveSink(s.logSink);
  s.logSink = 0;
  if (!s.file) return true;
  // Buffered lines reach the disk only now: a full disk shows at the flush or the close.
  if ((std::fflush(s.file) != 0 || std::ferror(s.file)) && s.failure.empty()) s.failure = std::strerror(errno);
  if (std::fclose(s.file) != 0 && s.failure.empty()) s.failure = std::strerror(errno);
  s.file = nullptr;
  if (s.failure.empty()) return true;
  if (error) *error = "the trace file " + s.path + " could not be written whole: " + s.failure;
  s.failure.clear();
  return false;
}

void Trace::Close() { Finish(nullptr); }

bool Trace::enabled() { return S().file != nullptr && S().failure.empty(); }

void Trace::Record(std::string_view members) {
  if (!enabled()) return;
  std::string line = "{\"frame\": " + std::to_string(Time::frameCount()) + ", \"time\": " + Number(Time::time());
  if (!members.empty()) {
    line += ", ";
    line += members;
  }
  line += "}\n";
  // Not logged: the log's lines come here too. The run says so when it ends.
  if (std::fwrite(line.data(), 1, line.size(), S().file) != line.size()) S().failure = std::strerror(errno);
}

std::string Trace::Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Trace::Number(double v) {
  if (!std::isfinite(v)) return "null";
  // Shortest text that reads back as the same float: the trace stays stable and compact.
  float f = static_cast<float>(v);
  char buf[32];
  auto [end, ec] = ToChars(buf, buf + sizeof buf, f);
  return std::string(buf, end);
}

std::string Trace::Vec3(float x, float y, float z) {
  return "[" + Number(x) + ", " + Number(y) + ", " + Number(z) + "]";
}

}  // namespace engine
