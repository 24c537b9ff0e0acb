/*
 * Parses JSON text with nlohmann::json and copies the result into a tree of JsonValue, which then
 * stands without the library. Lookups, comparison and dump work on that copy, and the two file
 * readers hand their text to Parse with the path as its name, so that an error says where it came
 * from.
 */
#include "support/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace testing_support {

// A friend of JsonValue that fills in its private fields, which lets the header do without any
// nlohmann type. It has to stay in testing_support itself, since the friend declaration names it
// there.
struct JsonBuilder {
  static JsonValue From(const nlohmann::json& j) {
    JsonValue v;
    switch (j.type()) {
      case nlohmann::json::value_t::boolean:
        v.type_ = JsonValue::Type::Bool;
        v.bool_ = j.get<bool>();
        break;
      // Every kind of number becomes a double, so integers beyond 2^53 can be rounded:
      // 9007199254740993 reads as 9007199254740992.
      case nlohmann::json::value_t::number_integer:
      case nlohmann::json::value_t::number_unsigned:
      case nlohmann::json::value_t::number_float:
        v.type_ = JsonValue::Type::Number;
        v.number_ = j.get<double>();
        break;
      case nlohmann::json::value_t::string:
        v.type_ = JsonValue::Type::String;
        v.string_ = j.get<std::string>();
        break;
      case nlohmann::json::value_t::array:
        v.type_ = JsonValue::Type::Array;
        for (const auto& item : j) v.items_.push_back(From(item));
        break;
      case nlohmann::json::value_t::object:
        v.type_ = JsonValue::Type::Object;
        // The library holds an object's keys sorted, so members come in key order and not as
        // written: {"b":1,"a":2} gives a first.
        for (auto it = j.begin(); it != j.end(); ++it) v.members_.emplace_back(it.key(), From(it.value()));
        break;
      // JSON null ends up here and keeps the Null type that a new value starts with.
      default: break;
    }
    return v;
  }
};

namespace {

// Lookups return references, so a miss needs a null that outlives the call; all misses share this
// one.
const JsonValue& Null() {
  static const JsonValue null;
  return null;
}

}  // namespace

JsonValue JsonValue::Parse(std::string_view text, const std::string& what) {
  try {
    return JsonBuilder::From(nlohmann::json::parse(text));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(what + " is not JSON: " + e.what());
  }
}

// A key whose value is null counts as present, which the result of operator[] alone can't tell
// from a missing key.
bool JsonValue::contains(std::string_view key) const {
  return std::any_of(members_.begin(), members_.end(), [&](const auto& m) { return m.first == key; });
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
  for (const auto& m : members_)
    if (m.first == key) return m.second;
  return Null();
}

// A negative int index arrives here as a huge size_t and so reads as null too.
const JsonValue& JsonValue::operator[](size_t index) const {
  return type_ == Type::Array && index < items_.size() ? items_[index] : Null();
}

std::string JsonValue::dump() const {
  switch (type_) {
    case Type::Null: return "null";
    case Type::Bool: return bool_ ? "true" : "false";
    case Type::Number: {
      char buffer[32];
      // Whole numbers print as integers, 3.0 as "3"; the limit keeps the cast within long long.
      // Others take the shortest text that reads back as the same double, such as "2.5".
      const bool whole = std::isfinite(number_) && number_ == std::floor(number_) && std::fabs(number_) < 1e15;
      auto end = whole ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number_)).ptr
                       : std::to_chars(buffer, buffer + sizeof buffer, number_).ptr;
      return std::string(buffer, end);
    }
    case Type::String: return nlohmann::json(string_).dump();
    case Type::Array: {
      std::string out = "[";
      for (size_t i = 0; i < items_.size(); ++i) out += (i ? "," : "") + items_[i].dump();
      return out + "]";
    }
    case Type::Object: {
      std::string out = "{";
      for (size_t i = 0; i < members_.size(); ++i)
        out += (i ? "," : "") + nlohmann::json(members_[i].first).dump() + ":" + members_[i].second.dump();
      return out + "}";
    }
  }
  return "null";
}

bool JsonValue::operator==(const JsonValue& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Null: return true;
    case Type::Bool: return bool_ == other.bool_;
    case Type::Number: return number_ == other.number_;
    case Type::String: return string_ == other.string_;
    case Type::Array: return items_ == other.items_;
    // Equal sizes make a one-way check enough, as keys are unique. Without contains, {"a":null}
    // would equal {"b":null}, because a missing member also reads as null.
    case Type::Object:
      return members_.size() == other.members_.size() &&
             std::all_of(members_.begin(), members_.end(),
                         [&](const auto& m) { return other.contains(m.first) && other[m.first] == m.second; });
  }
  return false;
}

// GoogleTest finds this by argument-dependent lookup, so it must share JsonValue's namespace.
void PrintTo(const JsonValue& value, std::ostream* os) { *os << value.dump(); }

JsonValue ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return JsonValue::Parse(text.str(), path);
}

std::vector<JsonValue> ReadJsonLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<JsonValue> lines;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank lines are skipped but still counted, so the number in an error is the line's place in
    // the file.
    ++number;
    if (!line.empty()) lines.push_back(JsonValue::Parse(line, path + " line " + std::to_string(number)));
  }
  return lines;
}

}  // namespace testing_support
