// One check for "this input is refused, and the message names these things": runs a load that
// must throw E and reports, as a gtest assertion, an accepted input or a message missing a name.
//   EXPECT_TRUE(Refused<engine::SceneError>([&] { world.LoadText(text, "bad"); }, {"bad.json", "size"}));
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace testing_support {

template <class E = std::exception, class Load>
::testing::AssertionResult Refused(Load&& load, std::initializer_list<std::string_view> names) {
  try {
    load();
  } catch (const E& e) {
    const std::string what = e.what();
    for (std::string_view name : names)
      if (what.find(name) == std::string::npos)
        return ::testing::AssertionFailure() << "refused, but the message does not name \"" << name << "\": " << what;
    return ::testing::AssertionSuccess() << what;
  }
  return ::testing::AssertionFailure() << "accepted";
}

}  // namespace testing_support
