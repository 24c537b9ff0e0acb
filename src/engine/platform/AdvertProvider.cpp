/*
 * Holds the one advert service of the process in a function-local slot and fills it on demand. Get
 * builds a simulated provider when the slot is empty, while Set swaps the slot and counts the swap
 * in a generation number. The process reset empties the slot through Set, so the next Get starts
 * with a fresh provider.
 */
#include "engine/platform/AdvertProvider.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/SimulatedAdvertProvider.h"

namespace engine {

namespace {
std::unique_ptr<AdvertProvider>& Slot() {
  static std::unique_ptr<AdvertProvider> provider;
  return provider;
}
int g_generation = 0;
}  // namespace

const char* AdvertNoticeName(AdvertNotice::Kind kind) {
  switch (kind) {
    case AdvertNotice::Kind::Loaded: return "loaded";
    case AdvertNotice::Kind::FailedToLoad: return "failed to load";
    case AdvertNotice::Kind::Opened: return "opened";
    case AdvertNotice::Kind::FailedToShow: return "failed to show";
    case AdvertNotice::Kind::Completed: return "completed";
    case AdvertNotice::Kind::Rewarded: return "rewarded";
    case AdvertNotice::Kind::Closed: return "closed";
  }
  return "unknown";
}

AdvertProvider& AdvertProvider::Get() {
  auto& slot = Slot();
  if (!slot) {
    SimulatedAdvertProvider::Knobs knobs;
    // If the settings throw, the assignment never happens and knobs keeps its defaults, so bad
    // settings cannot stop Get from returning a provider.
    try {
      knobs = SimulatedAdvertProvider::Knobs::FromSettings();
    } catch (const std::exception& e) {
      Log::Error(std::string("adverts: ") + e.what() + "; the simulated adverts use their defaults");
    }
    slot = std::make_unique<SimulatedAdvertProvider>(knobs);
    slot->Initialize();
  }
  return *slot;
}

void AdvertProvider::Set(std::unique_ptr<AdvertProvider> provider) {
  // The assignment destroys the earlier provider before the new one is initialised.
  Slot() = std::move(provider);
  if (Slot()) Slot()->Initialize();
  ++g_generation;
}

int AdvertProvider::generation() { return g_generation; }

}  // namespace engine

// A fresh service: no advert of an earlier run is still loading or on screen.
ENGINE_REGISTER_PROCESS_RESET("adverts", [] { engine::AdvertProvider::Set(nullptr); })
