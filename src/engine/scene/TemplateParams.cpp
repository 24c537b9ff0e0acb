/*
 * Works out the "$" strings in a JSON tree against a set of named values and writes each result
 * back in place. Declared defaults are checked first, then merged with what an instance gives, and
 * the merged object is what expressions read. Each expression goes through a recursive-descent
 * parser that computes as it reads, with no syntax tree between. Failures inside it are bare
 * messages, which the tree walk turns into a SceneError with file, field path and expression text.
 * A budget passed by reference through the walk limits how many values substitution may add.
 */
#include "engine/scene/TemplateParams.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/CharConv.h"
#include "engine/scene/SceneFile.h"

namespace engine {

using json = nlohmann::json;

// Named rather than file-local: a unity build batches this file with others of the engine.
namespace template_params {

// Accepts what the expression reader can read back as a name. A leading digit is refused because
// Primary() would take it for a number. The casts matter: isalnum and isdigit are undefined for a
// negative char.
bool IsName(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// True for an empty list, so callers for whom that matters test emptiness themselves.
bool AllNumbers(const json& a) {
  for (const json& x : a)
    if (!x.is_number()) return false;
  return true;
}

// How a value's kind reads in a message: "a list of 3 numbers", "a string".
std::string KindOf(const json& v) {
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "true or false";
  if (v.is_object()) return "an object";
  if (v.is_null()) return "null";
  if (!v.empty() && AllNumbers(v)) return "a list of " + std::to_string(v.size()) + " numbers";
  return "a list";
}

// A null default accepts any value. Numbers are compared by is_number() because JSON integers and
// floats have different type() values, so a default of 1 accepts 2.5. A non-empty list of numbers
// also fixes the length: [1, 1, 1] refuses [2, 2]. An empty or mixed list accepts any list.
bool SameKind(const json& declared, const json& given) {
  if (declared.is_null()) return true;
  if (declared.is_number()) return given.is_number();
  if (declared.is_array()) {
    if (!given.is_array()) return false;
    if (declared.empty() || !AllNumbers(declared)) return true;
    return given.size() == declared.size() && AllNumbers(given);
  }
  return declared.type() == given.type();
}

// One "$" expression, worked out over the parameters' values. Errors are thrown as a plain
// message; the caller says where the expression stands.
class Expression {
 public:
  // Keeps a view and a reference, not copies, so both the text and the values must outlive the
  // object.
  Expression(std::string_view text, const json& values) : text_(text), values_(values) {}

  json Value() {
    json v = Sum();
    Blanks();
    // Sum() stops at the first character it cannot use, so leftovers show up here: "a b" reads a,
    // then fails on "b".
    if (at_ < text_.size()) Fail("unexpected \"" + std::string(text_.substr(at_, 1)) + "\"");
    return v;
  }

 private:
  // Parentheses and lists nest at most this deep, so that a damaged file cannot exhaust the stack.
  static constexpr int kMaxNesting = 32;

  [[noreturn]] void Fail(const std::string& what) const { throw std::runtime_error(what); }

  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  // Skips blanks even when the character does not match, so after a failed Take at_ stands on the
  // next token or at the end. Expect() and Primary() rely on that.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail(std::string("expected \"") + c + "\"" + (at_ < text_.size() ? "" : " before the end"));
  }
  std::string Name() {
    Blanks();
    const size_t from = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
    return std::string(text_.substr(from, at_ - from));
  }

  // The loop makes operators of equal rank group from the left: 10 - 4 - 3 is 3, not 9. Products
  // are read whole first, so 2 + 3 * 4 is 14.
  json Sum() {
    json v = Product();
    for (;;) {
      if (Take('+'))
        v = Arithmetic('+', v, Product());
      else if (Take('-'))
        v = Arithmetic('-', v, Product());
      else
        return v;
    }
  }
  json Product() {
    json v = Unary();
    for (;;) {
      if (Take('*'))
        v = Arithmetic('*', v, Unary());
      else if (Take('/'))
        v = Arithmetic('/', v, Unary());
      else
        return v;
    }
  }
  // A sign is computed as 0 - x or 0 + x, so it works on lists item by item and fails on strings.
  // It applies after any suffix: -size.y negates the one item. Nested() counts repeated signs too,
  // since each one recurses.
  json Unary() {
    if (Take('-')) return Arithmetic('-', json(0.0), Nested([&] { return Unary(); }));
    if (Take('+')) return Arithmetic('+', json(0.0), Nested([&] { return Unary(); }));
    return Postfix();
  }
  json Postfix() {
    json v = Primary();
    for (;;) {
      if (Take('.')) {
        const std::string member = Name();
        if (member.empty()) Fail("expected a name after \".\"");
        v = Member(v, member);
      } else if (Take('[')) {
        const json index = Nested([&] { return Sum(); });
        Expect(']');
        v = Element(v, index);
      } else {
        return v;
      }
    }
  }
  json Primary() {
    Blanks();
    if (at_ >= text_.size()) Fail("expected a value before the end");
    // Read before any Take() moves on; the number test and the error message below need this
    // character.
    const char c = text_[at_];
    if (Take('(')) {
      json v = Nested([&] { return Sum(); });
      Expect(')');
      return v;
    }
    if (Take('[')) {
      json list = json::array();
      // The empty list needs its own exit, because the loop below demands a value first and after
      // each comma; "[1,]" therefore fails.
      if (Take(']')) return list;
      do list.push_back(Nested([&] { return Sum(); }));
      while (Take(','));
      Expect(']');
      return list;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      double x = 0;
      const char* first = text_.data() + at_;
      const auto [end, ec] = engine::FromChars(first, text_.data() + text_.size(), x);
      if (end == first) Fail("expected a number");
      if (ec == std::errc::result_out_of_range || !std::isfinite(x))
        Fail("the number " + std::string(first, end) + " is too big");
      at_ += static_cast<size_t>(end - first);
      return json(x);
    }
    const std::string name = Name();
    if (name.empty()) Fail("unexpected \"" + std::string(1, c) + "\"");
    // The test must come before the lookup: operator[] on a const json with a missing key is
    // undefined behaviour.
    if (!values_.is_object() || !values_.contains(name)) Fail("no parameter \"" + name + "\"");
    // Returned with its own type, so a lone integer parameter stays an integer, while anything
    // through Arithmetic() becomes a double.
    return values_[name];
  }

  // One counter covers parentheses, lists, indexes and signs together. A throw skips the
  // decrement, which does no harm because the exception ends the whole expression.
  template <class F>
  json Nested(F&& f) {
    if (++nesting_ > kMaxNesting) Fail("nested deeper than " + std::to_string(kMaxNesting) + " levels");
    json v = f();
    --nesting_;
    return v;
  }

  // Objects are looked up by key, even for "x". On a list, x, y, z and w mean items 0 to 3: [4, 5,
  // 6].y is 5, and .w of it fails.
  json Member(const json& v, const std::string& member) {
    if (v.is_object()) {
      if (!v.contains(member)) Fail("no \"" + member + "\" in the object");
      return v[member];
    }
    static const std::string axes = "xyzw";
    if (v.is_array() && member.size() == 1 && axes.find(member[0]) != std::string::npos) {
      const size_t i = axes.find(member[0]);
      if (i >= v.size()) Fail("." + member + " of a list of " + std::to_string(v.size()));
      return v[i];
    }
    Fail("." + member + " of " + KindOf(v));
  }

  // The index arrives as a double and must be whole and in range before the cast, since converting
  // an out-of-range double to size_t is undefined. [7, 8, 9][1] is 8; [1.5] fails.
  json Element(const json& v, const json& index) {
    if (!v.is_array()) Fail("[...] of " + KindOf(v));
    const double i = index.is_number() ? index.get<double>() : -1.0;
    if (!index.is_number() || i < 0 || i != std::floor(i) || i >= static_cast<double>(v.size()))
      Fail("index " + index.dump() + " of a list of " + std::to_string(v.size()));
    return v[static_cast<size_t>(i)];
  }

  // A number paired with a list is applied to each item: [10, 4, 18] * 0.5 is [5, 2, 9], and 10 -
  // [1, 2] is [9, 8]. Two lists combine item by item and must be equally long.
  json Arithmetic(char op, const json& a, const json& b) {
    auto scalar = [&](double x, double y) {
      double r = 0;
      switch (op) {
        case '+': r = x + y; break;
        case '-': r = x - y; break;
        case '*': r = x * y; break;
        default:
          if (y == 0) Fail("division by zero");
          r = x / y;
      }
      // JSON has no infinity or NaN, so an overflow is stopped here.
      if (!std::isfinite(r)) Fail("the result is too big");
      return r;
    };
    const bool listA = a.is_array() && AllNumbers(a), listB = b.is_array() && AllNumbers(b);
    if (a.is_number() && b.is_number()) return json(scalar(a.get<double>(), b.get<double>()));
    if ((a.is_number() || listA) && (b.is_number() || listB)) {
      if (listA && listB && a.size() != b.size())
        Fail(std::string("\"") + op + "\" of lists of " + std::to_string(a.size()) + " and " +
             std::to_string(b.size()) + " numbers");
      // Two plain numbers have already returned, so if a is not a list, b is.
      const size_t n = listA ? a.size() : b.size();
      json out = json::array();
      for (size_t i = 0; i < n; ++i)
        out.push_back(
            scalar(listA ? a[i].get<double>() : a.get<double>(), listB ? b[i].get<double>() : b.get<double>()));
      return out;
    }
    Fail(std::string("\"") + op + "\" of " + KindOf(a) + " and " + KindOf(b));
  }

  std::string_view text_;
  const json& values_;
  size_t at_ = 0;
  int nesting_ = 0;
};

// The values a JSON value holds, itself included.
size_t CountValues(const json& j) {
  // Containers count as well: [1, 2, 3] holds 4 values.
  size_t n = 1;
  if (j.is_array() || j.is_object())
    for (const json& x : j) n += CountValues(x);
  return n;
}

// Builds the path on the way down, such as "components[0].size", for error messages. Only values
// are visited, not object keys, and a substituted result is not walked again.
void SubstituteAt(json& j, const json& values, const std::string& file, const std::string& path, size_t& budget) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s.empty() || s[0] != '$') return;
    // "$$" escapes a literal dollar: "$$5" becomes "$5" without being evaluated or charged to the
    // budget.
    if (s.size() > 1 && s[1] == '$') {
      j = s.substr(1);
      return;
    }
    json value;
    try {
      value = Expression(std::string_view(s).substr(1), values).Value();
    } catch (const std::runtime_error& e) {
      throw SceneError(file + ": field \"" + path + "\": \"" + s + "\": " + e.what());
    }
    // A big parameter read in many places (and templates within templates) must not grow a scene
    // beyond what any scene holds.
    const size_t n = CountValues(value);
    // Compared before subtracting, because an unsigned budget would wrap round to a huge one.
    if (n > budget)
      throw SceneError(file + ": field \"" + path + "\": the parameters put more than " +
                       std::to_string(TemplateParams::kMaxSubstitutedValues) + " values into the scene");
    budget -= n;
    j = std::move(value);
  } else if (j.is_array()) {
    for (size_t i = 0; i < j.size(); ++i)
      SubstituteAt(j[i], values, file, path + "[" + std::to_string(i) + "]", budget);
  } else if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it)
      SubstituteAt(it.value(), values, file, path.empty() ? it.key() : path + "." + it.key(), budget);
  }
}

}  // namespace template_params

using namespace template_params;

void TemplateParams::CheckDeclared(const json& declared, const std::string& file) {
  if (!declared.is_object()) throw SceneError(file + ": field \"params\": expected an object of names and defaults");
  for (auto it = declared.begin(); it != declared.end(); ++it) {
    if (!IsName(it.key()))
      throw SceneError(file + ": field \"params." + it.key() +
                       "\": a parameter's name is letters, digits and \"_\", not starting with a digit");
    // Searches the default to any depth. The "$$" escape is refused as well, since
    // HasExpressions() looks only at the first character.
    if (HasExpressions(it.value()))
      throw SceneError(file + ": field \"params." + it.key() + "\": a default is a plain value, not an expression");
  }
}

// Starts from a copy of the defaults and overwrites what is given; a null given leaves them all.
json TemplateParams::Bind(const json& declared, const json* given, const std::string& templateName,
                          const std::string& where) {
  json values = declared.is_object() ? declared : json::object();
  if (!given) return values;
  if (!given->is_object())
    throw SceneError(where + ", field \"with\": expected an object of the template's parameters");
  for (auto it = given->begin(); it != given->end(); ++it) {
    if (!values.contains(it.key())) {
      std::string known;
      for (auto d = values.begin(); d != values.end(); ++d) known += (known.empty() ? "" : ", ") + d.key();
      throw SceneError(where + ", field \"with." + it.key() + "\": template \"" + templateName +
                       "\" has no parameter \"" + it.key() + "\"" +
                       (known.empty() ? " (it has none)" : " (its parameters: " + known + ")"));
    }
    // Keys are never added to values, so one found there is also in declared, which this const
    // lookup requires.
    const json& d = declared[it.key()];
    if (!SameKind(d, it.value()))
      throw SceneError(where + ", field \"with." + it.key() + "\": expected " + KindOf(d) + ", as the default " +
                       d.dump() + " of template \"" + templateName + "\", not " + it.value().dump());
    // Replaces the default whole: an object given here is not merged with the default's keys.
    values[it.key()] = it.value();
  }
  return values;
}

bool TemplateParams::HasExpressions(const json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    return !s.empty() && s[0] == '$';
  }
  if (j.is_array() || j.is_object())
    for (const json& x : j)
      if (HasExpressions(x)) return true;
  return false;
}

// Lowers the caller's budget, so passing the same variable to several calls makes them share one
// limit.
void TemplateParams::Substitute(json& body, const json& values, const std::string& file, const std::string& path,
                                size_t& budget) {
  SubstituteAt(body, values, file, path, budget);
}

}  // namespace engine
