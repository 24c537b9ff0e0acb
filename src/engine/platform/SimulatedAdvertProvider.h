// An advertising service that shows no real adverts, for desktop builds and tests. Each advert
// goes idle -> loading -> loaded -> showing -> closed. Its knobs make it behave like a network
// on a bad day: load latency, no fill, a failure to show, a viewer who closes early, a reward
// that comes before or after the close, and (to test the game's guard) a reward sent twice.
//
// It works on a thread of its own, as an SDK does (in the browser, on the main thread as each
// request is made); its notices are queued to the main thread.
// Time is the main thread's unscaled game time, stamped on every request, and each Poll waits
// until the worker has caught up with every request made before it: what the main thread sees
// depends only on what it asked and when, so a headless run stays deterministic.
//
// Knobs come from the project settings ("adverts": {"simulator": {...}} in assets/project.json)
// and, over them, from the environment variable RETROGRADE_ADVERTS holding a JSON object of the
// same keys, e.g. RETROGRADE_ADVERTS='{"noFill": true}'.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AdvertProvider.h"

namespace engine {

class SimulatedAdvertProvider : public AdvertProvider {
 public:
  struct Knobs {
    float loadLatency = 1.0f;       // seconds from a load to its answer
    bool noFill = false;            // every load fails
    bool failToShow = false;        // every show fails
    float closeEarlyAfter = -1.0f;  // the viewer closes a video after this many seconds (< 0: never)
    bool rewardAfterClose = false;  // the reward comes with the close instead of at the video's end
    bool duplicateReward = false;   // a faulty network sends each reward twice
    float videoLength = 5.0f;       // seconds of a rewarded video
    float interstitialLength = 3.0f;
    float autoCloseAfter = 2.0f;  // an ended advert closes itself after this (< 0: never)

    // The project's knobs with the environment's over them; a bad value is an error naming it.
    static Knobs FromSettings();
    // Reads the keys of a JSON object over these knobs (throws std::runtime_error naming the key).
    void Read(const std::string& jsonText, const std::string& source);
  };

  SimulatedAdvertProvider();
  explicit SimulatedAdvertProvider(Knobs knobs);
  ~SimulatedAdvertProvider() override;

  const Knobs& knobs() const { return knobs_; }

  void Initialize() override {}
  int Create(AdvertKind kind, const std::string& unitId) override;
  void Load(int advert) override;
  void Show(int advert) override;
  void Close(int advert) override;
  void Release(int advert) override;
  AdvertState state(int advert) const override;
  Showing showing() const override;
  std::vector<AdvertNotice> Poll() override;

 private:
  enum class Op { Load, Show, Close, Release, Tick };
  struct Command {
    Op op;
    int advert;
    AdvertKind kind;
    double time;
  };
  struct Scheduled {
    double due;
    uint64_t order;
    AdvertNotice notice;
  };
  // The worker's side of one advert.
  struct Sim {
    AdvertKind kind = AdvertKind::Interstitial;
    bool showing = false;
    bool completed = false;
    double shownAt = 0;
  };
  // The main thread's side of one advert.
  struct View {
    AdvertKind kind = AdvertKind::Interstitial;
    AdvertState state = AdvertState::Idle;
    double shownAt = 0;
    bool completed = false;
  };

  void Send(Op op, int advert, AdvertKind kind = AdvertKind::Interstitial);
  void Work();
  // Processes every queued request, under mutex_ (the worker, or Send where there are no threads).
  void WorkOff();
  void Process(const Command& c);
  void Schedule(double due, int advert, AdvertNotice::Kind kind);
  void Cancel(int advert, double after);
  void Deliver(double upTo);
  float LengthOf(AdvertKind kind) const;
  static double Now();

  Knobs knobs_;
  // Main thread only.
  std::map<int, View> views_;
  int nextHandle_ = 1;
  bool requestedSincePoll_ = false;
  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Command> inbox_;
  std::vector<AdvertNotice> outbox_;
  uint64_t issued_ = 0, processed_ = 0;
  bool stop_ = false;
  // Worker only.
  std::map<int, Sim> sims_;
  std::vector<Scheduled> schedule_;
  uint64_t order_ = 0;
  std::thread worker_;
};

}  // namespace engine
