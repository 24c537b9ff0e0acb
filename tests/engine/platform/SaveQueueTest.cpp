// The queue that writes the player's files off the frame: a file asked for twice before its turn
// is written once, with the later contents, and what the page leaving the screen wrote at once
// still reaches the next Collect, so that a failed save is still said.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "engine/platform/SaveQueue.h"
#include "support/GameProcess.h"
#include "support/TestWorld.h"

namespace save_queue_test {

using engine::SaveQueue;
using testing_support::ReadText;
using testing_support::TempDir;

TEST(SaveQueueTest, AFileAskedForTwiceWhileTheDiskIsBusyIsWrittenOnceWithTheLaterContents) {
  TempDir dir;
  std::promise<void> disk;
  SaveQueue q;
  q.HoldWritesUntil(disk.get_future().share());
  q.Write({{dir.file("a"), "first", false}});
  q.Write({{dir.file("b"), "one", false}, {dir.file("b"), "two", false}});
  q.Write({{dir.file("b"), "three", false}});
  EXPECT_TRUE(q.busy());
  EXPECT_TRUE(q.Collect(false).empty()) << "the frame does not wait for the disk";
  disk.set_value();
  const std::vector<SaveQueue::Outcome> done = q.Collect(true);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(done[0].ok && done[1].ok);
  EXPECT_EQ(ReadText(dir.file("b")), "three");
  EXPECT_FALSE(q.busy());
}

TEST(SaveQueueTest, WhatThePageLeavingWroteAtOnceIsStillCollectedWithItsFailures) {
  TempDir dir;
  SaveQueue q;
  q.Write({{dir.file("kept"), "x", false}, {dir.file("no/such/folder/file"), "y", false}});
  SaveQueue::FinishAll();
  EXPECT_FALSE(q.busy());
  EXPECT_EQ(ReadText(dir.file("kept")), "x");
  const std::vector<SaveQueue::Outcome> done = q.Collect(false);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(done[0].ok);
  EXPECT_FALSE(done[1].ok) << "a save that failed is told to the frame after";
  EXPECT_FALSE(done[1].why.empty());
  EXPECT_TRUE(q.Collect(false).empty()) << "and told once";
}

}  // namespace save_queue_test
