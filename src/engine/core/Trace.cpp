#include "engine/core/Trace.h"

#include <cmath>
#include <cstdio>

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct TraceState {
  std::FILE* file = nullptr;
  int logSink = 0;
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
  S().logSink = Log::AddSink([](LogLevel level, const std::string& text) {
    Record("\"log\": " + Quote(text) + ", \"level\": \"" + LogLevelName(level) + "\"");
  });
  return true;
}

void Trace::Close() {
  if (S().logSink) Log::RemoveSink(S().logSink);
  S().logSink = 0;
  if (S().file) std::fclose(S().file);
  S().file = nullptr;
}

bool Trace::enabled() { return S().file != nullptr; }

void Trace::Record(std::string_view members) {
  if (!S().file) return;
  std::string line = "{\"frame\": " + std::to_string(Time::frameCount()) + ", \"time\": " + Number(Time::time());
  if (!members.empty()) {
    line += ", ";
    line += members;
  }
  line += "}\n";
  std::fwrite(line.data(), 1, line.size(), S().file);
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
