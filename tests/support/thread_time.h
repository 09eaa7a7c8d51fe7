// The calling thread's processor time, for tests that must act at one point of a page's
// work however loaded the machine is: a thread that waits for the processor does not count.
#pragma once

#include <time.h>

#include <chrono>

namespace fenwolde::test {

// The time on a processor-time clock: the calling thread's (the default) or one that
// pthread_getcpuclockid gave for another thread.
inline std::chrono::nanoseconds ProcessorTime(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

inline std::chrono::nanoseconds ThreadProcessorTime() { return ProcessorTime(CLOCK_THREAD_CPUTIME_ID); }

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
  static int Query() {
    const std::chrono::nanoseconds now = ThreadProcessorTime();
    if (lastAsk.count() >= 0 && now - lastAsk >= kGap) pressed = true;
    lastAsk = now;
    return pressed ? 2 : 0;
  }
};

}  // namespace fenwolde::test
