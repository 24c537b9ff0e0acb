// Reading JSON that a player or a level designer can damage. The library's own errors for a
// number too big for a double or for nesting thousands deep are exceptions of kinds the loaders do
// not expect (or, for nesting, a stack overflow in whatever walks the tree later); here both are
// one plain reason with the line, and whole numbers are read with their range checked.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class JsonFile {
 public:
  // Far beyond any file the game ships (scenes nest about 16 deep).
  static constexpr int kMaxDepth = 100;

  struct Options {
    bool comments = false;
    int maxDepth = kMaxDepth;
  };

  struct Failure {
    int line = 0;        // 1-based; 0 where unknown
    std::string what;    // "not valid JSON", "nested deeper than 100 levels", "the number 1e400 is too big"
    std::string detail;  // the parser's own account of a syntax error, else empty
  };

  // Parses `text` into `out`; on failure returns false and says why in `failure`.
  static bool Parse(const std::string& text, nlohmann::json& out, Failure* failure, Options options);
  static bool Parse(const std::string& text, nlohmann::json& out, Failure* failure) {
    return Parse(text, out, failure, Options{});
  }

  // The one line every loader refuses a file that is not JSON with: "FILE: not valid JSON: parse
  // error at line 3, column 5: ..." for a syntax error, else "FILE: line 3: the number 1e400 is
  // too big" (the line left out where it is not known).
  static std::string Message(const std::string& file, const Failure& failure);

  // A saved file of ours: JSON, an object, with "version" equal to `version`. On failure returns
  // false and says why in `why` ("expected an object", "field \"version\": expected 1", or why the
  // text is not JSON).
  static bool ParseVersionedObject(const std::string& text, int version, nlohmann::json& out, std::string& why);

  // A JSON number that is a whole number within [min, max] (1e3 counts, 1.5 does not).
  static bool WholeNumber(const nlohmann::json& j, long long min, long long max, long long* out);
  // A JSON number whose value fits a float without becoming infinite.
  static bool FiniteFloat(const nlohmann::json& j, float* out);
};

}  // namespace engine
