#include "engine/core/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace engine {

#if defined(__cpp_lib_to_chars)
std::to_chars_result ToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }
std::to_chars_result ToChars(char* first, char* last, double value) { return std::to_chars(first, last, value); }
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result ToChars(char* first, char* last, float value) {
  return charconv_detail::ShortestToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value) {
  return charconv_detail::ShortestToChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return charconv_detail::StrtodFromChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return charconv_detail::StrtodFromChars(first, last, value);
}
#endif

namespace charconv_detail {
namespace {

template <typename T>
T ReadBack(const char* text) {
  if constexpr (std::is_same_v<T, float>)
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// The decimal digits (no point, no trailing zeros) and exponent of `value` in scientific form
// d.ddd x 10^exponent, with `digits` digits at most.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal Parse(const char* sci) {  // "d.ddde+XX" as printf writes it, without a sign
  Decimal d;
  const char* p = sci;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  if (*p == 'e') d.exponent = std::atoi(p + 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// `d` moved by one unit in its last digit (of `places` digits), up or down.
Decimal Step(Decimal d, size_t places, bool up) {
  d.digits.resize(places, '0');
  if (up) {
    size_t i = places;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      ++d.exponent;
    } else {
      ++d.digits[i - 1];
    }
  } else {
    size_t i = places;
    while (i > 0 && d.digits[i - 1] == '0') d.digits[--i] = '9';
    if (i == 0) return {};  // below zero: no such neighbour
    --d.digits[i - 1];
    if (d.digits[0] == '0') {  // 1000 down to 0999: one digit fewer, one lower in exponent
      d.digits.erase(d.digits.begin());
      d.digits.push_back('9');
      --d.exponent;
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string Scientific(const Decimal& d) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += "." + d.digits.substr(1);
  const int e = d.exponent;
  s += e < 0 ? "e-" : "e+";
  const std::string ex = std::to_string(e < 0 ? -e : e);
  if (ex.size() < 2) s += '0';
  return s + ex;
}

// A whole number is written with its exact digits, as long as the shortest digits padded with
// zeros would be.
std::string Fixed(const Decimal& d, double magnitude) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= n - 1) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", magnitude);
    return buf;
  }
  if (e >= 0) return d.digits.substr(0, static_cast<size_t>(e + 1)) + "." + d.digits.substr(static_cast<size_t>(e + 1));
  return "0." + std::string(static_cast<size_t>(-e - 1), '0') + d.digits;
}

// The powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPow10 = 22;

// A float's digits without the C library, whose printf and strtof are slow in the browser (its
// long double is done in software): a whole number of digits below 2^53 times an exact power of
// ten is one correctly rounded double operation, which then rounds to the float the text reads as,
// unless it landed exactly halfway between two floats. Out of that range, or that close to a
// tie, these say nothing and the C library decides.
std::optional<float> ExactFloat(const Decimal& d) {
  if (d.digits.empty() || d.digits.size() > 15) return std::nullopt;
  uint64_t whole = 0;
  for (char c : d.digits) whole = whole * 10 + static_cast<uint64_t>(c - '0');
  const int scale = d.exponent - static_cast<int>(d.digits.size() - 1);
  if (scale < -kMaxExactPow10 || scale > kMaxExactPow10) return std::nullopt;
  const double x =
      scale >= 0 ? static_cast<double>(whole) * kPow10[scale] : static_cast<double>(whole) / kPow10[-scale];
  const float f = static_cast<float>(x);
  if (!std::isfinite(f)) return std::nullopt;
  for (float next : {std::nextafter(f, 0.0f), std::nextafter(f, std::numeric_limits<float>::infinity())})
    if (std::isfinite(next) && x == (static_cast<double>(f) + static_cast<double>(next)) / 2) return std::nullopt;
  return f;
}

// The `places` digits nearest to a positive float, as printf's "%.*e" rounds them: the float times
// an exact power of ten is one rounding of the double away from its true value, far too little to
// move a digit unless the scaled value lies within a hair of halfway (then the C library decides).
std::optional<Decimal> NearestFloatDigits(float magnitude, int places) {
  const double v = magnitude;
  int exponent = static_cast<int>(std::floor(std::log10(v)));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = places - 1 - exponent;
    if (k < -kMaxExactPow10 || k > kMaxExactPow10) return std::nullopt;
    const double scaled = k >= 0 ? v * kPow10[k] : v / kPow10[-k];
    const double floor = std::floor(scaled);
    if (floor >= kPow10[places]) {  // log10 was one low
      ++exponent;
      continue;
    }
    if (floor < kPow10[places - 1]) {  // one high
      --exponent;
      continue;
    }
    const double fraction = scaled - floor;
    if (std::fabs(fraction - 0.5) < 1e-6) return std::nullopt;
    auto whole = static_cast<uint64_t>(floor) + (fraction > 0.5 ? 1 : 0);
    if (static_cast<double>(whole) == kPow10[places]) {  // 9.99.. rounded up to the next decade
      whole /= 10;
      ++exponent;
    }
    Decimal d;
    d.digits = std::to_string(whole);
    d.exponent = exponent;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }
  return std::nullopt;
}

template <typename T>
bool ReadsBackAs(const Decimal& d, T value) {
  if (d.digits.empty()) return false;
  if constexpr (std::is_same_v<T, float>) {
    if (const std::optional<float> f = ExactFloat(d)) return *f == value;
  }
  return ReadBack<T>(Scientific(d).c_str()) == value;
}

template <typename T>
std::to_chars_result Shortest(char* first, char* last, T value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    const T magnitude = std::fabs(value);
    // The decimal of `places` digits that reads back as the value, if there is one: the nearest,
    // or (just above a power of two, where the values below lie closer together than those
    // above) its neighbour across the value.
    auto withDigits = [&](int places) -> Decimal {
      std::optional<Decimal> fast;
      if constexpr (std::is_same_v<T, float>) fast = NearestFloatDigits(magnitude, places);
      Decimal nearest;
      if (fast) {
        nearest = std::move(*fast);
      } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", places - 1, static_cast<double>(magnitude));
        nearest = Parse(buf);
      }
      if (ReadsBackAs(nearest, magnitude)) return nearest;
      for (bool up : {true, false}) {
        Decimal other = Step(nearest, static_cast<size_t>(places), up);
        if (ReadsBackAs(other, magnitude)) return other;
      }
      return {};
    };
    // A value that reads back from some number of digits reads back from any more, so the fewest
    // are found by halving the range (max_digits10 always reads back).
    int lo = 1, hi = std::numeric_limits<T>::max_digits10;
    Decimal best = withDigits(hi);
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      Decimal found = withDigits(mid);
      if (found.digits.empty()) {
        lo = mid + 1;
      } else {
        best = std::move(found);
        hi = mid;
      }
    }
    const std::string fixed = Fixed(best, static_cast<double>(magnitude)), scientific = Scientific(best);
    text = (value < 0 ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
  }
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word)
    if (p == last || (*p | 0x20) != *word) return false;
  return true;
}

// The length of the longest prefix of [p, last) that is a number in the general format.
size_t MatchNumber(const char* p, const char* last) {
  const char* start = p;
  if (p != last && *p == '-') ++p;
  if (StartsWithNoCase(p, last, "infinity")) return static_cast<size_t>(p + 8 - start);
  if (StartsWithNoCase(p, last, "inf")) return static_cast<size_t>(p + 3 - start);
  if (StartsWithNoCase(p, last, "nan")) {
    p += 3;
    // nan(chars): letters, digits and underscores in brackets, else the plain "nan".
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    return static_cast<size_t>(p - start);
  }
  size_t digits = 0;
  while (p != last && IsDigit(*p)) ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (p != last && (*p | 0x20) == 'e') {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  return static_cast<size_t>(p - start);
}

template <typename T>
std::from_chars_result Strtod(const char* first, const char* last, T& value) {
  const size_t n = MatchNumber(first, last);
  if (n == 0) return {first, std::errc::invalid_argument};
  const std::string text(first, n);
  errno = 0;
  const T v = ReadBack<T>(text.c_str());
  if (errno == ERANGE && (std::isinf(v) || v == 0)) return {first + n, std::errc::result_out_of_range};
  value = v;
  return {first + n, std::errc()};
}

}  // namespace

std::to_chars_result ShortestToChars(char* first, char* last, float value) { return Shortest(first, last, value); }
std::to_chars_result ShortestToChars(char* first, char* last, double value) { return Shortest(first, last, value); }
std::from_chars_result StrtodFromChars(const char* first, const char* last, float& value) {
  return Strtod(first, last, value);
}
std::from_chars_result StrtodFromChars(const char* first, const char* last, double& value) {
  return Strtod(first, last, value);
}

}  // namespace charconv_detail
}  // namespace engine
