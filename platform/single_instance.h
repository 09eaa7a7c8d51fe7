// Keeps a second copy of the program from running, the counterpart of a named mutex.
#pragma once

#include <string>

namespace platform {

enum class InstanceClaim {
  kFirst,           // this process now holds the lock until it ends
  kAlreadyRunning,  // another live process holds the lock
  kUnavailable,     // no lock could be taken (no runtime folder, file not openable)
};

// Takes an exclusive flock on "<name>.lock" in RuntimeFolder() without waiting. The lock's
// descriptor stays open (and is not inherited by child programs) for the rest of the
// process, so the lock goes away exactly when the process ends. Call it once, from the
// start-up thread. Only kAlreadyRunning means another copy runs; callers treat
// kUnavailable like kFirst.
InstanceClaim ClaimSingleInstance(const std::string& name);

}  // namespace platform
