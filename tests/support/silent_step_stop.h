// A Stop pressed inside a step of a page that runs on without asking the cancel query,
// timed on the asking thread's processor time so that a loaded machine cannot move it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "support/thread_time.h"

namespace fenwolde::test {

// A cancel query (answering 2 for stop) for a Stop pressed while a page runs on without
// asking: the Stop counts as pressed once its thread has worked kGap of processor time
// between two asks, and every ask from then on answers 2. A page that never runs on that
// long between two asks is never stopped. Opening a page, fonts included, takes far less.
struct StopInASilentStep {
  static constexpr std::chrono::milliseconds kGap{600};
  static inline std::chrono::nanoseconds lastAsk{-1};  // negative before the first ask
  static inline bool pressed = false;

  static void Reset() {
    lastAsk = std::chrono::nanoseconds(-1);
    pressed = false;
  }
  // A clock that cannot be read fails the test and stops the run at once.
  static int Query() {
    const ClockReading now = ThreadProcessorTime();
    if (!now.Read()) {
      ADD_FAILURE() << "the thread's processor clock could not be read: " << now.Failure();
      return 2;
    }
    if (lastAsk.count() >= 0 && now.time - lastAsk >= kGap) pressed = true;
    lastAsk = now.time;
    return pressed ? 2 : 0;
  }
};

}  // namespace fenwolde::test
