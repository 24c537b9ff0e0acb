/*
 * Plays out adverts by timetable alone: each request becomes a command stamped with the caller's
 * time, and the worker turns it into notices due at computed times. Poll sends a tick, waits until
 * the worker has caught up, then applies the notices that fell due to views_ and returns them. The
 * requesting side keeps its own picture in views_, while the worker's side keeps sims_ and
 * schedule_. The two meet only in the queues and counters guarded by mutex_. Without threads the
 * same command code runs inside Send.
 */
#include "engine/platform/SimulatedAdvertProvider.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Project.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
// Overwrites only the knobs named in `j`, so the others keep the value they came in with. An
// unknown key throws, which catches a misspelt knob; "comment" is let through for notes.
void ReadKnobs(SimulatedAdvertProvider::Knobs& k, const nlohmann::json& j, const std::string& source) {
  if (!j.is_object()) throw std::runtime_error(source + ": the advert knobs must be a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    auto number = [&](float& out) {
      if (!it->is_number()) throw std::runtime_error(source + ": \"" + key + "\" must be a number");
      out = it->get<float>();
    };
    auto flag = [&](bool& out) {
      if (!it->is_boolean()) throw std::runtime_error(source + ": \"" + key + "\" must be true or false");
      out = it->get<bool>();
    };
    if (key == "loadLatency")
      number(k.loadLatency);
    else if (key == "noFill")
      flag(k.noFill);
    else if (key == "failToShow")
      flag(k.failToShow);
    else if (key == "closeEarlyAfter")
      number(k.closeEarlyAfter);
    else if (key == "rewardAfterClose")
      flag(k.rewardAfterClose);
    else if (key == "duplicateReward")
      flag(k.duplicateReward);
    else if (key == "videoLength")
      number(k.videoLength);
    else if (key == "interstitialLength")
      number(k.interstitialLength);
    else if (key == "autoCloseAfter")
      number(k.autoCloseAfter);
    else if (key == "comment")
      continue;
    else
      throw std::runtime_error(source + ": unknown advert knob \"" + key + "\"");
  }
  // Checked on the merged result, after every key is read. closeEarlyAfter and autoCloseAfter are
  // not checked because a negative value switches them off.
  if (k.loadLatency < 0 || k.videoLength <= 0 || k.interstitialLength <= 0)
    throw std::runtime_error(source + ": loadLatency must not be negative, the lengths must be above 0");
}
}  // namespace

SimulatedAdvertProvider::Knobs SimulatedAdvertProvider::Knobs::FromSettings() {
  Knobs k;
  const nlohmann::json& settings = Project::Settings();
  if (settings.is_object() && settings.contains("adverts") && settings["adverts"].is_object() &&
      settings["adverts"].contains("simulator"))
    ReadKnobs(k, settings["adverts"]["simulator"], "assets/project.json adverts.simulator");
  // Read second, so the variable wins knob by knob: {"noFill": true} here leaves a loadLatency
  // from the project settings as it was. An empty variable counts as unset.
  if (const char* env = std::getenv("RETROGRADE_ADVERTS"); env && *env) k.Read(env, "RETROGRADE_ADVERTS");
  return k;
}

void SimulatedAdvertProvider::Knobs::Read(const std::string& jsonText, const std::string& source) {
  // With exceptions off, bad JSON comes back as a discarded value, so the error thrown can name
  // its source.
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(source + ": not valid JSON");
  ReadKnobs(*this, j, source);
}

SimulatedAdvertProvider::SimulatedAdvertProvider() : SimulatedAdvertProvider(Knobs()) {}

SimulatedAdvertProvider::SimulatedAdvertProvider(Knobs knobs) : knobs_(knobs) {
  // Without threads each request is worked off as it is sent (Send), which is what the worker
  // has done by the next Poll anyway.
  if (Platform::kThreads) worker_ = std::thread([this] { Work(); });
}

SimulatedAdvertProvider::~SimulatedAdvertProvider() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, or the worker could test its condition, miss the change and sleep
    // through the wake-up. Commands still queued are dropped, since Work looks at stop_ first.
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

double SimulatedAdvertProvider::Now() { return Time::unscaledTime(); }

float SimulatedAdvertProvider::LengthOf(AdvertKind kind) const {
  return kind == AdvertKind::Rewarded ? knobs_.videoLength : knobs_.interstitialLength;
}

// Nothing is sent to the worker yet; its side of the advert is made by Load.
int SimulatedAdvertProvider::Create(AdvertKind kind, const std::string&) {
  const int handle = nextHandle_++;
  views_[handle].kind = kind;
  return handle;
}

void SimulatedAdvertProvider::Send(Op op, int advert, AdvertKind kind) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The time is taken here, so what a command leads to does not depend on when the worker gets
    // to it.
    inbox_.push_back({op, advert, kind, Now()});
    ++issued_;
    if (!Platform::kThreads) WorkOff();
  }
  requestedSincePoll_ = true;
  wake_.notify_one();
}

void SimulatedAdvertProvider::Load(int advert) {
  auto it = views_.find(advert);
  if (it == views_.end() || it->second.state == AdvertState::Showing) return;
  it->second.state = AdvertState::Loading;
  Send(Op::Load, advert, it->second.kind);
}

void SimulatedAdvertProvider::Show(int advert) {
  auto it = views_.find(advert);
  if (it == views_.end() || it->second.state != AdvertState::Loaded) return;
  // Changed at once, not when the worker answers, so a second Show before the next Poll is
  // ignored.
  it->second.state = AdvertState::Showing;
  it->second.shownAt = Now();
  it->second.completed = false;
  Send(Op::Show, advert, it->second.kind);
}

// The state stays Showing until Poll receives the Closed notice.
void SimulatedAdvertProvider::Close(int advert) {
  auto it = views_.find(advert);
  if (it == views_.end() || it->second.state != AdvertState::Showing) return;
  Send(Op::Close, advert, it->second.kind);
}

void SimulatedAdvertProvider::Release(int advert) {
  if (views_.erase(advert) == 0) return;
  Send(Op::Release, advert);
}

AdvertState SimulatedAdvertProvider::state(int advert) const {
  auto it = views_.find(advert);
  return it == views_.end() ? AdvertState::Idle : it->second.state;
}

AdvertProvider::Showing SimulatedAdvertProvider::showing() const {
  Showing out;
  for (const auto& [handle, view] : views_) {
    if (view.state != AdvertState::Showing) continue;
    out.advert = handle;
    out.kind = view.kind;
    out.completed = view.completed;
    // A 30-second video shown at 100 has 18 seconds left at 112; once it is over the value stays
    // at 0.
    out.remaining = std::max(0.0f, LengthOf(view.kind) - static_cast<float>(Now() - view.shownAt));
  }
  return out;
}

std::vector<AdvertNotice> SimulatedAdvertProvider::Poll() {
  // Every notice belongs to an advert loading or showing, or answers a request made since the last
  // poll; with neither, nothing can be due and the wait for the worker is skipped (it would
  // otherwise cost a round trip between threads every frame).
  bool pending = requestedSincePoll_;
  for (const auto& [handle, view] : views_)
    if (view.state == AdvertState::Loading || view.state == AdvertState::Showing) pending = true;
  if (!pending) return {};
  Send(Op::Tick, 0);
  // Cleared after the tick, because Send sets it; the other way round, every later Poll would
  // count as pending.
  requestedSincePoll_ = false;
  std::vector<AdvertNotice> notices;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The tick is counted in issued_, so equal counts mean its notices are already in outbox_.
    done_.wait(lock, [this] { return processed_ == issued_; });
    notices.swap(outbox_);
  }
  for (const AdvertNotice& n : notices) {
    auto it = views_.find(n.advert);
    // An advert released meanwhile has no view to update, though its notice is still returned.
    if (it == views_.end()) continue;
    View& v = it->second;
    switch (n.kind) {
      case AdvertNotice::Kind::Loaded: v.state = AdvertState::Loaded; break;
      case AdvertNotice::Kind::FailedToLoad: v.state = AdvertState::Failed; break;
      case AdvertNotice::Kind::Completed: v.completed = true; break;
      case AdvertNotice::Kind::FailedToShow:
      case AdvertNotice::Kind::Closed: v.state = AdvertState::Closed; break;
      case AdvertNotice::Kind::Opened:
      case AdvertNotice::Kind::Rewarded: break;
    }
  }
  return notices;
}

// ---- the worker ----

void SimulatedAdvertProvider::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !inbox_.empty(); });
    if (stop_) return;
    WorkOff();
    done_.notify_all();
  }
}

// The caller holds mutex_. Each command is counted only after Process, so Poll cannot wake before
// its notices are there.
void SimulatedAdvertProvider::WorkOff() {
  while (!inbox_.empty()) {
    Command c = inbox_.front();
    inbox_.pop_front();
    Process(c);
    ++processed_;
  }
}

void SimulatedAdvertProvider::Schedule(double due, int advert, AdvertNotice::Kind kind) {
  schedule_.push_back({due, order_++, {advert, kind}});
}

// Drops only what is due strictly later than `after`.
void SimulatedAdvertProvider::Cancel(int advert, double after) {
  std::erase_if(schedule_, [&](const Scheduled& s) { return s.notice.advert == advert && s.due > after; });
}

void SimulatedAdvertProvider::Deliver(double upTo) {
  std::stable_sort(schedule_.begin(), schedule_.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // A notice due on a frame's time belongs to that frame, however the frame times added up: the
  // clock is a sum of frame times, a hair off the time a latency or a length was counted to.
  constexpr double kSameMoment = 1e-6;
  auto end =
      std::find_if(schedule_.begin(), schedule_.end(), [&](const Scheduled& s) { return s.due > upTo + kSameMoment; });
  for (auto it = schedule_.begin(); it != end; ++it) {
    // Release cancels an advert's notices together with its entry, so the entry exists here.
    Sim& sim = sims_[it->notice.advert];
    if (it->notice.kind == AdvertNotice::Kind::Closed || it->notice.kind == AdvertNotice::Kind::FailedToShow)
      sim.showing = false;
    if (it->notice.kind == AdvertNotice::Kind::Completed) sim.completed = true;
    outbox_.push_back(it->notice);
  }
  schedule_.erase(schedule_.begin(), end);
}

void SimulatedAdvertProvider::Process(const Command& c) {
  using K = AdvertNotice::Kind;
  const double t = c.time;
  switch (c.op) {
    case Op::Tick: Deliver(t); break;
    case Op::Load:
      // A fresh entry forgets any earlier showing of the same advert.
      sims_[c.advert] = Sim{c.kind};
      Schedule(t + knobs_.loadLatency, c.advert, knobs_.noFill ? K::FailedToLoad : K::Loaded);
      break;
    case Op::Show: {
      Sim& sim = sims_[c.advert];
      if (knobs_.failToShow) {
        Schedule(t, c.advert, K::FailedToShow);
        break;
      }
      sim.showing = true;
      sim.completed = false;
      sim.shownAt = t;
      Schedule(t, c.advert, K::Opened);
      const double length = LengthOf(sim.kind);
      const bool rewarded = sim.kind == AdvertKind::Rewarded;
      // With a length of 30 and closeEarlyAfter 5, the video closes at 5 with no Completed and no
      // reward. A value of 30 or more has no effect.
      if (rewarded && knobs_.closeEarlyAfter >= 0 && knobs_.closeEarlyAfter < length) {
        Schedule(t + knobs_.closeEarlyAfter, c.advert, K::Closed);
        break;
      }
      // Scheduled before the reward: both are due at the same moment, and order_ keeps Completed
      // first.
      Schedule(t + length, c.advert, K::Completed);
      if (rewarded && !knobs_.rewardAfterClose)
        for (int i = knobs_.duplicateReward ? 2 : 1; i > 0; --i) Schedule(t + length, c.advert, K::Rewarded);
      // When negative, the advert stays open until Close. Shown at 100 with length 30 and
      // autoCloseAfter 2, it completes at 130 and closes at 132, where a reward after closing also
      // falls.
      if (knobs_.autoCloseAfter >= 0) {
        Schedule(t + length + knobs_.autoCloseAfter, c.advert, K::Closed);
        if (rewarded && knobs_.rewardAfterClose)
          for (int i = knobs_.duplicateReward ? 2 : 1; i > 0; --i)
            Schedule(t + length + knobs_.autoCloseAfter, c.advert, K::Rewarded);
      }
      break;
    }
    case Op::Close: {
      // What was due by now has happened first (the video may have just ended).
      Deliver(t);
      Sim& sim = sims_[c.advert];
      // The delivery above may already have closed it; a second Closed must not follow.
      if (!sim.showing) break;
      // Takes away the completion, reward and automatic close still to come, so a video closed
      // midway earns nothing.
      Cancel(c.advert, t);
      sim.showing = false;
      // Only scheduled here; the tick of the next Poll delivers it.
      Schedule(t, c.advert, K::Closed);
      if (sim.completed && sim.kind == AdvertKind::Rewarded && knobs_.rewardAfterClose)
        for (int i = knobs_.duplicateReward ? 2 : 1; i > 0; --i) Schedule(t, c.advert, K::Rewarded);
      break;
    }
    case Op::Release:
      // A time below any real one, so every notice of the advert goes.
      Cancel(c.advert, -1e300);
      sims_.erase(c.advert);
      break;
  }
}

}  // namespace engine
