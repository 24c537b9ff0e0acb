// The advertising service the game shows its adverts through: interstitials (between screens)
// and rewarded videos (a reward for watching to the end). An advert is made for a unit id,
// loaded, shown and released; what happens to it comes back as notices, which Poll hands out on
// the main thread, in order, whatever thread the service works on.
//
// The process has one provider (Get); without one set, it is the simulated provider with the
// knobs of the project's settings (SimulatedAdvertProvider.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AdvertKind { Interstitial, Rewarded };

// As the main thread sees an advert: from the notices delivered so far and its own requests.
enum class AdvertState { Idle, Loading, Loaded, Showing, Closed, Failed };

struct AdvertNotice {
  enum class Kind {
    Loaded,
    FailedToLoad,
    Opened,
    FailedToShow,
    Completed,  // a video was watched to its end
    Rewarded,   // the viewer earned the reward
    Closed,
  };
  int advert = 0;
  Kind kind = Kind::Loaded;
};

const char* AdvertNoticeName(AdvertNotice::Kind kind);

class AdvertProvider {
 public:
  virtual ~AdvertProvider() = default;

  virtual void Initialize() = 0;
  // A new advert of that kind for a unit id; its handle is never 0.
  virtual int Create(AdvertKind kind, const std::string& unitId) = 0;
  virtual void Load(int advert) = 0;
  virtual void Show(int advert) = 0;
  // The viewer closes a showing advert (its close button, the back key).
  virtual void Close(int advert) = 0;
  virtual void Release(int advert) = 0;
  virtual AdvertState state(int advert) const = 0;
  bool IsLoaded(int advert) const { return state(advert) == AdvertState::Loaded; }

  // The advert on screen now, or 0; with its kind and, for the viewer, the seconds left until
  // its end (0 once it has ended) and whether it has been watched to the end.
  struct Showing {
    int advert = 0;
    AdvertKind kind = AdvertKind::Interstitial;
    float remaining = 0.0f;
    bool completed = false;
  };
  virtual Showing showing() const = 0;

  // The notices that have arrived by now, oldest first. Main thread, once a frame.
  virtual std::vector<AdvertNotice> Poll() = 0;

  static AdvertProvider& Get();
  // Replaces the process's provider (tests, another service); null goes back to the default.
  static void Set(std::unique_ptr<AdvertProvider> provider);
  // Bumped by Set: callers holding handles of an earlier provider can tell they are stale.
  static int generation();
};

}  // namespace engine
