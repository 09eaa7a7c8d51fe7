// Threads' processor time, for tests that must act at one point of a page's work however
// loaded the machine is: a thread that waits for the processor does not count.
#pragma once

#include <gtest/gtest.h>

#include <errno.h>
#include <time.h>

#include <chrono>
#include <string>
#include <system_error>

namespace fenwolde::test {

// One read of a processor-time clock: its time, or the errno of a read that failed.
struct ClockReading {
  std::chrono::nanoseconds time{0};  // meaningful only when the read succeeded
  int error = 0;

  bool Read() const { return error == 0; }
  // Why the read failed, e.g. "Invalid argument" for the clock of a thread that has ended.
  std::string Failure() const { return std::generic_category().message(error); }
};

// The time on a processor-time clock: the calling thread's or one that
// pthread_getcpuclockid gave for another thread.
inline ClockReading ProcessorTime(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return {.error = errno};
  return {.time = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)};
}

inline ClockReading ThreadProcessorTime() { return ProcessorTime(CLOCK_THREAD_CPUTIME_ID); }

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
