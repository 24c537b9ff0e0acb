// A designer-wired list of calls ("when this happens, call Play on that audio source"): each entry
// names a target object or component, a method and an optional fixed argument. Code can add
// listeners too (and remove them by the handle AddListener returns). Invoke runs the wired calls
// in order, then the code listeners.
//
// In files: [{"target": "doorId", "method": "SetActive", "arg": false}, ...]. A target naming an
// object calls the first of its components that has the method; "SetActive" is the object's own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MethodArg.h"
#include "engine/core/Object.h"

namespace engine {

class EventList {
 public:
  struct Call {
    Ref<Object> target;
    std::string method;
    MethodArg arg;  // empty: the argument given to Invoke is passed on
  };

  // Returns a handle for RemoveListener.
  int AddListener(std::function<void(const MethodArg&)> listener) {
    listeners_.push_back(std::move(listener));
    listenerIds_.push_back(++lastListenerId_);
    return lastListenerId_;
  }
  void RemoveListener(int handle) {
    for (size_t i = 0; i < listenerIds_.size(); ++i)
      if (listenerIds_[i] == handle) {
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
        listenerIds_.erase(listenerIds_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  }
  void AddCall(Call call) { calls_.push_back(std::move(call)); }
  void RemoveAllListeners() {
    listeners_.clear();
    listenerIds_.clear();
  }
  void Invoke(const MethodArg& arg = {}) const;

  std::vector<Call>& calls() { return calls_; }
  const std::vector<Call>& calls() const { return calls_; }
  size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<Call> calls_;
  std::vector<std::function<void(const MethodArg&)>> listeners_;
  std::vector<int> listenerIds_;
  int lastListenerId_ = 0;
};

}  // namespace engine
