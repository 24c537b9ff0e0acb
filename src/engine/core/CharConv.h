// Numbers as text the way std::to_chars and std::from_chars write and read them, for the
// floating-point types too. Every number the game writes (traces, recorded input, preferences)
// and reads (command line, input scripts) goes through here.
//
// Where the standard library has the floating-point overloads (libstdc++ on the desktop), these
// are those overloads. Where it has not (libc++ 13, in the browser build), the text is made with
// the C library: the shortest digits that read back as the same value, laid out fixed or
// scientific, whichever is shorter, exactly as std::to_chars lays them out, so a trace written in
// the browser reads like the desktop's.
//
//   char buf[32];
//   auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, 0.2f);   // "0.2"
//   double d; engine::FromChars(text.data(), text.data() + text.size(), d);
#pragma once

#include <charconv>
#include <system_error>

namespace engine {

// Shortest text that reads back as `value` (as std::to_chars(first, last, value)).
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);
// Reads a number in std::chars_format::general: an optional '-', digits with an optional point
// and exponent, or inf/nan; no leading blanks or '+' (as std::from_chars(first, last, value)).
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

// Whole numbers: the standard library has these everywhere.
template <typename Int>
std::from_chars_result FromChars(const char* first, const char* last, Int& value) {
  return std::from_chars(first, last, value);
}

namespace charconv_detail {
// The C-library versions, built on every platform so that the desktop's tests hold them to the
// standard library's results.
std::to_chars_result ShortestToChars(char* first, char* last, float value);
std::to_chars_result ShortestToChars(char* first, char* last, double value);
std::from_chars_result StrtodFromChars(const char* first, const char* last, float& value);
std::from_chars_result StrtodFromChars(const char* first, const char* last, double& value);
}  // namespace charconv_detail

}  // namespace engine
