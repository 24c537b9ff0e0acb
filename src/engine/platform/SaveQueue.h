// Saves files of the player's without holding up a frame: a batch of files is written, one after
// another, by the crash-safe save (PreferencesFiles::Replace) on a worker thread, and the outcomes
// are collected later on the main thread, which says what they mean (the worker logs nothing, so a
// trace stays in frame order). Batches asked for while one is being written wait their turn; a
// file asked for twice before its turn is written once, with the later contents.
//
// Where there are no threads (Platform::kThreads false: the browser build without shared memory) a
// batch is written on the main thread when it is collected, in the frame after it was asked for.
// A batch written is handed to Platform::PersistFiles (the browser copies it to its storage).
//
// Collect(wait) with wait true blocks until everything asked for is written: a headless run does
// so every frame, so that its trace is the same however long the disk takes; the destructor does
// so too, so that nothing asked for is lost when the game ends. FinishAll does it for every queue
// when the page leaves the screen (it may get no frame again), keeping the outcomes for the next
// Collect.
#pragma once

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SaveQueue {
 public:
  struct File {
    std::string path;
    std::string contents;
    bool makeFolder = false;  // make the file's folder first if it is missing
  };
  struct Outcome {
    std::string path;
    bool ok = false;
    std::string why;                     // when not ok
    std::vector<std::string> unflushed;  // folders that could not be flushed to disk
  };

  SaveQueue();
  ~SaveQueue();
  SaveQueue(const SaveQueue&) = delete;
  SaveQueue& operator=(const SaveQueue&) = delete;

  void Write(std::vector<File> files);
  // The outcomes of the files written since the last call; with `wait`, of everything asked for.
  std::vector<Outcome> Collect(bool wait);
  // Something asked for is not written yet.
  bool busy() const { return running_.valid() || !next_.empty(); }
  // Writes everything every queue was asked for, now (main thread).
  static void FinishAll();

  // For tests: the worker waits for `gate` before it writes anything (a disk that takes its time).
  void HoldWritesUntil(std::shared_future<void> gate) { gate_ = std::move(gate); }

 private:
  void StartNext();

  std::future<std::vector<Outcome>> running_;
  std::vector<File> next_;
  std::vector<Outcome> finished_;  // written by FinishAll, not yet collected
  std::shared_future<void> gate_;
};

}  // namespace engine
