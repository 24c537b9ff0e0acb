/*
 * Keeps named reset functions in the order they were registered and runs them after the clock's
 * own reset, which is built in.
 */
#include "engine/core/ProcessState.h"

#include <utility>

#include "engine/core/Time.h"

namespace engine {
namespace {

struct Entry {
  std::string name;
  std::function<void()> reset;
};

std::vector<Entry>& Entries() {
  // Built on first use, so registrations from other files' static initialisers find it ready.
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

bool ProcessState::Register(std::string name, std::function<void()> reset) {
  Entries().push_back({std::move(name), std::move(reset)});
  return true;
}

void ProcessState::ResetAll() {
  Time::Reset();
  for (auto& e : Entries()) e.reset();
}

std::vector<std::string> ProcessState::Names() {
  std::vector<std::string> names{"Time"};
  for (auto& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace engine
