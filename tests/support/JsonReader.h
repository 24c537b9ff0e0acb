// Reading back what the game writes as JSON (its run trace, the saved preferences, the sound
// manifest) in tests that only look at it: a parsed value to look into and compare. The JSON
// library is compiled once, in the reader's own source, rather than into each test that reads a
// trace.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

class JsonValue {
 public:
  enum class Type { Null, Bool, Number, String, Array, Object };

  // Throws std::runtime_error, with `what` and the parser's reason, on text that is not JSON.
  static JsonValue Parse(std::string_view text, const std::string& what = "JSON text");

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isString() const { return type_ == Type::String; }
  bool isNumber() const { return type_ == Type::Number; }

  // Members of an object and items of an array; a null value when absent or of another type, so
  // that a chain such as r["player"]["pos"][1] reads as null rather than failing.
  bool contains(std::string_view key) const;
  const JsonValue& operator[](std::string_view key) const;
  const JsonValue& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
  const JsonValue& operator[](size_t index) const;
  const JsonValue& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }
  size_t size() const { return type_ == Type::Object ? members_.size() : items_.size(); }
  const std::vector<JsonValue>& items() const { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }

  // The value, or "", 0 and false for a value of another type.
  const std::string& str() const { return string_; }
  double num() const { return number_; }
  bool boolean() const { return bool_; }
  operator std::string() const { return string_; }  // so that a string member reads as one

  // Compact JSON text (whole numbers without a fraction).
  std::string dump() const;

  bool operator==(std::string_view s) const { return type_ == Type::String && string_ == s; }
  bool operator==(const char* s) const { return *this == std::string_view(s); }
  // Deep equality; an object's members in any order.
  bool operator==(const JsonValue& other) const;

 private:
  friend struct JsonBuilder;
  Type type_ = Type::Null;
  bool bool_ = false;
  double number_ = 0;
  std::string string_;
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// Shows a value as its JSON text in a failed expectation.
void PrintTo(const JsonValue& value, std::ostream* os);

// A whole file; throws naming it when it cannot be read or is not JSON.
JsonValue ReadJsonFile(const std::string& path);
// One value per line of a JSON-lines file (the run trace); throws naming the file and the line.
std::vector<JsonValue> ReadJsonLines(const std::string& path);

}  // namespace testing_support
