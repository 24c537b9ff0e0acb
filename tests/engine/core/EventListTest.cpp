// Code listeners of an event list: a removed listener hears nothing more, the others keep their
// order, and removing during a call is safe.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventList.h"

namespace {

TEST(EventListTest, ARemovedListenerHearsNothingMoreAndTheOthersKeepTheirOrder) {
  engine::EventList list;
  std::string heard;
  list.AddListener([&](const engine::MethodArg&) { heard += "a"; });
  const int b = list.AddListener([&](const engine::MethodArg&) { heard += "b"; });
  list.AddListener([&](const engine::MethodArg&) { heard += "c"; });
  list.Invoke();
  list.RemoveListener(b);
  list.RemoveListener(b);  // a second time changes nothing
  list.Invoke();
  EXPECT_EQ(heard, "abcac");
  EXPECT_EQ(list.listenerCount(), 2u);
}

TEST(EventListTest, AListenerMayRemoveItselfWhileItIsCalled) {
  engine::EventList list;
  int calls = 0, self = 0;
  self = list.AddListener([&](const engine::MethodArg&) {
    ++calls;
    list.RemoveListener(self);
  });
  list.Invoke();
  list.Invoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
