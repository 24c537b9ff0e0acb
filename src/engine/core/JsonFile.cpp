#include "engine/core/JsonFile.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using json = nlohmann::json;

struct TooDeep {};

int LineAt(const std::string& text, size_t byte) {
  int line = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
  return line;
}

// The library's message without its "[json.exception...]" prefix.
std::string Plain(const std::string& what) {
  size_t at = what.find("] ");
  return at == std::string::npos ? what : what.substr(at + 2);
}

}  // namespace

bool JsonFile::Parse(const std::string& text, json& out, Failure* failure, Options options) {
  auto fail = [&](int line, std::string what, std::string detail = {}) {
    if (failure) *failure = Failure{line, std::move(what), std::move(detail)};
    return false;
  };
  const int maxDepth = options.maxDepth;
  try {
    json::parser_callback_t limit = [maxDepth](int depth, json::parse_event_t event, json&) {
      if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) && depth >= maxDepth)
        throw TooDeep{};
      return true;
    };
    out = json::parse(text, limit, true, options.comments);
    return true;
  } catch (const TooDeep&) {
    // Find where: the first bracket past the limit, outside strings.
    int depth = 0;
    bool inString = false;
    size_t at = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (inString) {
        if (c == '\\') ++i;
        else if (c == '"') inString = false;
      } else if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++depth > maxDepth) {
          at = i;
          break;
        }
      } else if (c == ']' || c == '}') {
        --depth;
      }
    }
    return fail(LineAt(text, at), "nested deeper than " + std::to_string(maxDepth) + " levels");
  } catch (const json::parse_error& e) {
    return fail(LineAt(text, e.byte == 0 ? 0 : e.byte - 1), "not valid JSON", Plain(e.what()));
  } catch (const json::out_of_range& e) {
    // "number overflow parsing '1e400'": name the number and, if it can be found, its line.
    std::string what = Plain(e.what());
    size_t q = what.find('\'');
    size_t q2 = q == std::string::npos ? q : what.find('\'', q + 1);
    if (q2 == std::string::npos) return fail(0, what);
    std::string number = what.substr(q + 1, q2 - q - 1);
    size_t at = text.find(number);
    return fail(at == std::string::npos ? 0 : LineAt(text, at), "the number " + number + " is too big");
  } catch (const json::exception& e) {
    return fail(0, Plain(e.what()));
  }
}

bool JsonFile::WholeNumber(const json& j, long long min, long long max, long long* out) {
  long long v = 0;
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    v = static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    v = j.get<long long>();
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    // Compare as doubles before converting: a double beyond long long's range converts undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < -0x1p63 || d >= 0x1p63) return false;
    v = static_cast<long long>(d);
  } else {
    return false;
  }
  if (v < min || v > max) return false;
  if (out) *out = v;
  return true;
}

bool JsonFile::FiniteFloat(const json& j, float* out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  if (out) *out = static_cast<float>(d);
  return true;
}

}  // namespace engine
