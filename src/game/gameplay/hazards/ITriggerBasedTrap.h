// A trap that something else springs: an ActivateTrap volume finds it on its object and calls
// Activate.
#pragma once

class ITriggerBasedTrap {
 public:
  virtual ~ITriggerBasedTrap() = default;
  virtual void Activate() = 0;
};
