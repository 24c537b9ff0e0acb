// The browser build writes and reads numbers through the C library (its standard library has no
// floating-point to_chars); its text must be the desktop's, character for character.
#include "engine/core/CharConv.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// The reference text. The shortest form that reads back to the same value takes at most 24
// characters for a double, so 64 leave ample room.
template <typename T>
std::string Standard(T v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Calls the C library path directly, so a desktop build can compare it with the standard one.
template <typename T>
std::string Ours(T v) {
  char buf[64];
  auto [end, ec] = engine::charconv_detail::ShortestToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

// Values are compared as text, which tells -0 from 0 and lets NaN equal NaN; comparing the numbers
// would do neither. The fixed lists hold the extremes, such as the smallest subnormals and the
// largest finite values, and the loops then sweep the ranges between.
TEST(CharConv, ShortestTextIsTheStandardLibrarys) {
  const float floats[] = {0.0f,
                          -0.0f,
                          0.2f,
                          1.0f,
                          -1.5f,
                          100.0f,
                          1e10f,
                          123456792.0f,
                          1e-5f,
                          0.001f,
                          3.4028235e38f,
                          1.17549435e-38f,
                          1e-45f,
                          16777216.0f,
                          8.589973e9f,
                          0.3f,
                          1.0f / 3.0f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float f : floats) EXPECT_EQ(Ours(f), Standard(f)) << Standard(f);
  const double doubles[] = {0.1,
                            0.2,
                            1e23,
                            5e-324,
                            1.7976931348623157e308,
                            9007199254740993.0,
                            2.0 / 3.0,
                            1e21,
                            1e22,
                            123456789012345678.0,
                            0.000123,
                            -42.0};
  for (double d : doubles) EXPECT_EQ(Ours(d), Standard(d)) << Standard(d);

  // Every kind of bit pattern: random ones, and the values just above and below powers of two,
  // where the spacing of neighbours changes.
  std::mt19937_64 rng(24);
  // Shared by all the loops below, so a broken conversion stops after about ten reports and does
  // not flood the log.
  int mismatches = 0;
  for (int i = 0; i < 5000 && mismatches < 10; ++i) {
    const float f = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    const double d = std::bit_cast<double>(rng());
    // Random bits also form NaNs and infinities; these are skipped here, and the float list above
    // has them.
    if (std::isfinite(f) && Ours(f) != Standard(f)) {
      ADD_FAILURE() << Standard(f) << " " << Ours(f);
      ++mismatches;
    }
    if (std::isfinite(d) && Ours(d) != Standard(d)) {
      ADD_FAILURE() << Standard(d) << " " << Ours(d);
      ++mismatches;
    }
  }
  // Runs over every power of two a float can hold, from the smallest subnormal at -149 up to 127.
  // The neighbour below the smallest is zero, which is compared as well.
  for (int e = -149; e < 128 && mismatches < 10; ++e) {
    const float p = std::ldexp(1.0f, e);
    for (float f : {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity())}) {
      if (Ours(f) != Standard(f)) {
        ADD_FAILURE() << Standard(f) << " " << Ours(f);
        ++mismatches;
      }
    }
  }
  // Doubles have some two thousand exponents, so only every fifth is tried.
  for (int e = -1074; e < 1024 && mismatches < 10; e += 5) {
    const double p = std::ldexp(1.0, e);
    for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, std::numeric_limits<double>::infinity())}) {
      if (Ours(d) != Standard(d)) {
        ADD_FAILURE() << Standard(d) << " " << Ours(d);
        ++mismatches;
      }
    }
  }
  // Floats of the sizes a level's positions, speeds and timers have, where the digits are found
  // without the C library: random ones, ones of few decimals (a tie in the last digit is near),
  // and the neighbours of each decade, where the digit count changes.
  std::uniform_real_distribution<float> spread(-2000.0f, 2000.0f);
  for (int i = 0; i < 100000 && mismatches < 10; ++i) {
    // A third of the picks are spread evenly, a third are multiples of 0.001 up to about 33, and a
    // third are scaled by powers of two from -28 to 29 to reach very small and very large sizes.
    const float pick = i % 3 == 0   ? spread(rng)
                       : i % 3 == 1 ? static_cast<float>(i / 3) * 0.001f
                                    : std::ldexp(spread(rng), -30 + i % 60);
    for (float f : {pick, std::nextafter(pick, 0.0f)}) {
      if (Ours(f) != Standard(f)) {
        ADD_FAILURE() << Standard(f) << " " << Ours(f);
        ++mismatches;
      }
    }
  }
  for (int e = -20; e <= 20 && mismatches < 10; ++e) {
    const float p = std::pow(10.0f, static_cast<float>(e));
    // Just below a power of ten the digits are mostly nines, and rounding up there would carry
    // into a new digit; two steps below are tried for that reason.
    for (float f : {p, std::nextafter(p, 0.0f), std::nextafter(p, std::numeric_limits<float>::infinity()),
                    std::nextafter(std::nextafter(p, 0.0f), 0.0f)}) {
      if (Ours(f) != Standard(f)) {
        ADD_FAILURE() << Standard(f) << " " << Ours(f);
        ++mismatches;
      }
    }
  }
  // The text 0.125 needs five characters, so three must give an error and not a shortened number.
  char small[3];
  EXPECT_EQ(engine::charconv_detail::ShortestToChars(small, small + sizeof small, 0.125f).ec,
            std::errc::value_too_large);
}

TEST(CharConv, ReadingMatchesTheStandardLibrary) {
  struct Case {
    const char* text;
    size_t used;  // characters read; 0: refused
  };
  // An exponent without digits is left unread, so 1e stops after the 1, and 0x10 reads as a plain
  // 0. A leading plus or space is refused, although strtod itself accepts both. 1e400 is read to
  // its end but reported as out of range.
  const Case cases[] = {{"0.25", 4}, {"-3", 2}, {"1e5", 3}, {"1e", 1},        {"1e+", 1}, {"2.5E-3x", 6},
                        {".5", 2},   {"5.", 2}, {"inf", 3}, {"-Infinity", 9}, {"nan", 3}, {"0x10", 1},
                        {"+1", 0},   {" 1", 0}, {"", 0},    {".", 0},         {"-", 0},   {"1e400", 5}};
  for (const Case& c : cases) {
    const char* end = c.text + std::char_traits<char>::length(c.text);
    // No case reads as -7, so a call that reports success without storing a value shows up in the
    // comparison.
    double ours = -7, theirs = -7;
    auto a = engine::charconv_detail::StrtodFromChars(c.text, end, ours);
    auto b = std::from_chars(c.text, end, theirs);
    EXPECT_EQ(a.ptr - c.text, b.ptr - c.text) << c.text;
    EXPECT_EQ(a.ec, b.ec) << c.text;
    // Holds the table itself to the standard library, so a wrong count in a row fails too.
    EXPECT_EQ(static_cast<size_t>(b.ptr - c.text), b.ec == std::errc::invalid_argument ? 0 : c.used) << c.text;
    // On an error there is no value to compare, and NaN is unequal even to itself.
    if (a.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(ours, theirs) << c.text;
    }
    float f = 0;
    auto af = engine::charconv_detail::StrtodFromChars(c.text, end, f);
    // Where the number ends depends on the text alone, so float and double must stop at the same
    // character, even for 1e400, which neither can hold.
    EXPECT_EQ(af.ptr, a.ptr) << c.text;
  }
}

}  // namespace
