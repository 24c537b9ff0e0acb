// The one optional argument of a method called by name: from an animation event, a designer-wired
// event list or a UI widget's notification.
#pragma once

#include <string>
#include <variant>

namespace engine {

struct MethodArg {
  std::variant<std::monostate, bool, int, float, std::string> value;

  MethodArg() = default;
  MethodArg(bool b) : value(b) {}
  MethodArg(int i) : value(i) {}
  MethodArg(float f) : value(f) {}
  MethodArg(std::string s) : value(std::move(s)) {}
  MethodArg(const char* s) : value(std::string(s)) {}

  bool empty() const { return value.index() == 0; }
  // Numbers convert to each other; a missing value reads as false, 0 or "".
  bool Bool() const;
  int Int() const;
  float Float() const;
  std::string String() const;
};

}  // namespace engine
