#include "engine/platform/SaveQueue.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/platform/Platform.h"
#include "engine/platform/PreferencesFiles.h"

namespace engine {

namespace {

// Without threads a batch waits for the Collect that runs it on the main thread.
constexpr std::launch kLaunch = Platform::kThreads ? std::launch::async : std::launch::deferred;

std::vector<SaveQueue::Outcome> WriteAll(std::vector<SaveQueue::File> files, std::shared_future<void> gate) {
  if (gate.valid()) gate.wait();
  std::vector<SaveQueue::Outcome> out;
  for (SaveQueue::File& f : files) {
    if (f.makeFolder) PreferencesFiles::MakeFolder(PreferencesFiles::FolderOf(f.path));
    PreferencesFiles::Replaced r = PreferencesFiles::Replace(f.path, f.contents);
    out.push_back({f.path, r.ok, std::move(r.why), std::move(r.unflushed)});
  }
  return out;
}

// The queues alive, for FinishAll; made and ended on the main thread only.
std::vector<SaveQueue*>& LiveQueues() {
  static std::vector<SaveQueue*> live;
  return live;
}

}  // namespace

SaveQueue::SaveQueue() { LiveQueues().push_back(this); }

SaveQueue::~SaveQueue() {
  Collect(true);
  std::erase(LiveQueues(), this);
}

void SaveQueue::FinishAll() {
  for (SaveQueue* q : LiveQueues()) {
    std::vector<Outcome> done = q->Collect(true);
    q->finished_.insert(q->finished_.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
  }
}

void SaveQueue::Write(std::vector<File> files) {
  for (File& f : files) {
    auto same = std::find_if(next_.begin(), next_.end(), [&](const File& n) { return n.path == f.path; });
    if (same != next_.end()) next_.erase(same);
    next_.push_back(std::move(f));
  }
  if (!running_.valid()) StartNext();
}

void SaveQueue::StartNext() {
  if (next_.empty()) return;
  running_ = std::async(kLaunch, WriteAll, std::exchange(next_, {}), gate_);
}

std::vector<SaveQueue::Outcome> SaveQueue::Collect(bool wait) {
  std::vector<Outcome> out = std::exchange(finished_, {});
  while (running_.valid()) {
    // A deferred batch (no threads) is written here, on the calling thread.
    const auto status = running_.wait_for(std::chrono::seconds(0));
    if (!wait && status == std::future_status::timeout) break;
    std::vector<Outcome> done = running_.get();
    // The browser keeps the files only once they are copied to its storage.
    for (const Outcome& o : done)
      if (o.ok) {
        Platform::PersistFiles(PreferencesFiles::FolderOf(o.path));
        break;
      }
    out.insert(out.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
    StartNext();
    if (!wait) break;
  }
  return out;
}

}  // namespace engine
