// Every test fails on an error logged that it did not expect: a component hook that throws is
// logged and the frame goes on, which is right for players but would hide the fault from a test.
// A test that provokes an error on purpose declares it for as long as the provocation lasts:
//
//   testing_support::ExpectLoggedError damaged("is damaged");  // fails the test if never logged
//
// While it lives, error lines containing the text are expected; it fails the test at its end if
// none was logged, unless it was made with ExpectLoggedError::kMayNotAppear (for inputs that may
// or may not be refused). Warnings and info lines are never failures.
#pragma once

#include <string>

namespace testing_support {

class ExpectLoggedError {
 public:
  enum Need { kMustAppear, kMayNotAppear };
  explicit ExpectLoggedError(std::string fragment, Need need = kMustAppear);
  ~ExpectLoggedError();
  ExpectLoggedError(const ExpectLoggedError&) = delete;
  ExpectLoggedError& operator=(const ExpectLoggedError&) = delete;

  // Error lines matched so far.
  int count() const;

 private:
  int id_;
  std::string fragment_;
  Need need_;
};

}  // namespace testing_support
