/*
 * Wraps the JSON library so that bad text ends in a false result with a reason instead of an
 * exception. Parse first scans the raw text for excessive nesting, then runs the library and turns
 * its parsing exceptions into a Failure, which Message formats for the user. ParseVersionedObject
 * builds on Parse and adds checks of the shape and version. WholeNumber and FiniteFloat check the
 * range of a value already parsed before they convert it.
 */
#include "engine/core/JsonFile.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

using json = nlohmann::json;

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

// The offset of the first bracket nested deeper than `maxDepth`, outside strings (and comments),
// or npos. A scan of its own: the library's parse callback would see the depth too, but costs
// time quadratic in the length of a list.
size_t TooDeepAt(const std::string& text, int maxDepth, bool comments) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      // Skips the character after a backslash, so an escaped quote does not end the string. An
      // unclosed string runs to the end of the text and is left for the parser to report.
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // Lands on the line break, which the loop's own increment then passes.
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" gives offset 2, the third bracket.
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

bool JsonFile::Parse(const std::string& text, json& out, Failure* failure, Options options) {
  auto fail = [&](int line, std::string what, std::string detail = {}) {
    if (failure) *failure = Failure{line, std::move(what), std::move(detail)};
    return false;
  };
  // Must come before the library builds a tree, so that nothing has to walk one that is too deep.
  if (size_t at = TooDeepAt(text, options.maxDepth, options.comments); at != std::string::npos)
    return fail(LineAt(text, at), "nested deeper than " + std::to_string(options.maxDepth) + " levels");
  try {
    out = json::parse(text, nullptr, true, options.comments);
    return true;
  } catch (const json::parse_error& e) {
    // The library counts bytes from 1, and LineAt wants an offset from 0.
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
    // The general type comes last because the two handlers above catch types derived from it.
    return fail(0, Plain(e.what()));
  }
}

std::string JsonFile::Message(const std::string& file, const Failure& f) {
  if (!f.detail.empty()) return file + ": " + f.what + ": " + f.detail;
  return file + ": " + (f.line ? "line " + std::to_string(f.line) + ": " : "") + f.what;
}

bool JsonFile::ParseVersionedObject(const std::string& text, int version, json& out, std::string& why) {
  Failure failure;
  // Uses the default options, so comments are refused. Only the short reason reaches `why`,
  // without line or detail.
  if (!Parse(text, out, &failure)) {
    why = failure.what;
    return false;
  }
  // From here on `out` already holds the parsed text, even if a check below fails.
  if (!out.is_object()) {
    why = "expected an object";
    return false;
  }
  const auto v = out.find("version");
  // A range of one value makes this a test for equality. The integer test before it refuses 1.0,
  // which WholeNumber alone would accept as 1.
  if (v == out.end() || !v->is_number_integer() || !WholeNumber(*v, version, version, nullptr)) {
    why = "field \"version\": expected " + std::to_string(version);
    return false;
  }
  return true;
}

bool JsonFile::WholeNumber(const json& j, long long min, long long max, long long* out) {
  long long v = 0;
  // Asked first because the library also calls unsigned values integers; reading one above the
  // signed maximum as long long would wrap to a negative number.
  if (j.is_number_unsigned()) {
    auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
    v = static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    v = j.get<long long>();
  } else if (j.is_number_float()) {
    // The upper bound is exclusive because 2^63 is itself a double but one more than long long can
    // hold; -2^63 fits exactly.
    double d = j.get<double>();
    // Compare as doubles before converting: a double beyond long long's range converts undefined.
    if (!std::isfinite(d) || d != std::floor(d) || d < -0x1p63 || d >= 0x1p63) return false;
    v = static_cast<long long>(d);
  } else {
    return false;
  }
  if (v < min || v > max) return false;
  // `out` is written only on success and may be null when just the check is wanted.
  if (out) *out = v;
  return true;
}

bool JsonFile::FiniteFloat(const json& j, float* out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  // The range is checked as a double, before narrowing: 1e39 is a fine double but beyond the
  // largest float.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  if (out) *out = static_cast<float>(d);
  return true;
}

}  // namespace engine
