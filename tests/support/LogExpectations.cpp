/*
 * Turns an error logged during a test into a test failure unless a live ExpectLoggedError covers
 * it. A gtest listener adds a log sink when a test starts and removes it when the test ends; the
 * sink compares each error line with a shared table, which expectations enter on construction and
 * leave on destruction. One mutex guards that table.
 */
#include "support/LogExpectations.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace testing_support {
namespace {

struct Expectations {
  std::mutex mutex;
  std::map<int, std::pair<std::string, int>> active;  // id -> fragment, lines matched
  int nextId = 1;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
Expectations& E() {
  static Expectations e;
  return e;
}

// Watches the log from the start of each test to its end.
class UnexpectedErrors : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    sink_ = engine::Log::AddSink([](engine::LogLevel level, const std::string& text) {
      if (level != engine::LogLevel::Error) return;
      {
        std::lock_guard lock(E().mutex);
        bool expected = false;
        // The loop goes on after a match, so one line counts for each expectation it fits: "a.json
        // is damaged" counts for both "a.json" and "damaged".
        for (auto& [id, e] : E().active)
          if (text.find(e.first) != std::string::npos) {
            ++e.second;
            expected = true;
          }
        if (expected) return;
      }
      ADD_FAILURE() << "an error was logged that the test did not expect (declare it with "
                       "testing_support::ExpectLoggedError):\n  "
                    << text;
    });
  }
  void OnTestEnd(const ::testing::TestInfo&) override { engine::Log::RemoveSink(sink_); }
  int sink_ = 0;
};

// The initialiser runs for its side effect, before main; gtest takes ownership of the listener.
const bool g_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedErrors);
  return true;
}();

}  // namespace

ExpectLoggedError::ExpectLoggedError(std::string fragment, Need need) : fragment_(std::move(fragment)), need_(need) {
  std::lock_guard lock(E().mutex);
  id_ = E().nextId++;
  E().active[id_] = {fragment_, 0};
}

ExpectLoggedError::~ExpectLoggedError() {
  int matched = 0;
  {
    std::lock_guard lock(E().mutex);
    // The count must be read before the entry is erased.
    matched = E().active[id_].second;
    E().active.erase(id_);
  }
  if (need_ == kMustAppear) {
    EXPECT_GT(matched, 0) << "an error containing \"" << fragment_ << "\" was expected but not logged";
  }
}

int ExpectLoggedError::count() const {
  std::lock_guard lock(E().mutex);
  auto it = E().active.find(id_);
  return it == E().active.end() ? 0 : it->second.second;
}

}  // namespace testing_support
