// Threads' processor time, for tests that must act at one point of a page's work however
// loaded the machine is: a thread that waits for the processor does not count. The tests
// of Stop and the Stop benchmark share it, so it does without GoogleTest.
#pragma once

#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

// The processor time one thread has worked since it marked itself, read from any thread:
// Mark() runs on the thread measured (first thing in its work), Worked() anywhere.
class ThreadClock {
 public:
  void Mark() {
    clockid_t clock{};
    const int error = pthread_getcpuclockid(pthread_self(), &clock);
    const ClockReading start = error == 0 ? ProcessorTime(clock) : ClockReading{.error = error};
    clock_ = clock;
    start_ = start.time.count();
    error_ = start.error;
    marked_ = true;
  }
  bool Marked() const { return marked_; }
  // Zero before Mark(); a failed read once the thread has ended (its clock is gone with it)
  // or when Mark() found no clock.
  ClockReading Worked() const {
    if (!marked_) return {};
    if (error_ != 0) return {.error = error_};
    ClockReading now = ProcessorTime(clock_);
    now.time -= std::chrono::nanoseconds(start_.load());
    return now;
  }

 private:
  std::atomic<clockid_t> clock_{};
  std::atomic<long long> start_{0};
  std::atomic<int> error_{0};
  std::atomic<bool> marked_{false};
};

// Waits, calling `pause` between reads (a short sleep, or a turn of an event loop), until
// the thread of `clock` has worked `amount` since Mark(). Empty when it has; otherwise
// why not: its clock could not be read (as once the thread has ended), or it did not
// work that long within a minute.
inline std::string WaitUntilWorked(const ThreadClock& clock, std::chrono::nanoseconds amount,
                                   const std::function<void()>& pause) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (;;) {
    const ClockReading worked = clock.Worked();
    if (!worked.Read()) return "the thread's processor clock could not be read: " + worked.Failure();
    if (worked.time >= amount) return {};
    if (std::chrono::steady_clock::now() > giveUp)
      return "the thread did not work " + std::to_string(amount.count() / 1000000) +
             " ms of processor time within a minute";
    pause();
  }
}

// A thread's work from a stop to its end: its processor time since Mark() just before the
// stop, its processor time from then to the last read before its end, and the wall time
// from just before the stop until it had ended.
struct WorkAfterStop {
  std::chrono::nanoseconds workAtStop{0};
  std::chrono::nanoseconds work{0};
  std::chrono::nanoseconds wall{0};
  std::chrono::steady_clock::time_point stoppedAt;
  std::string failure;  // empty, or why nothing was measured
};

// The limits beyond which a stopped thread counts as running on: far above the few
// milliseconds a stopped page takes, also on a loaded machine or under a sanitizer, and
// far below the pages the Stop tests stop (slow-page.pdf takes about three minutes of
// processor time on either road).
constexpr std::chrono::seconds kRunOnWork{20};
constexpr std::chrono::seconds kRunOnWall{60};

// Presses `stop` and waits, calling `pause` between reads, until `ended` holds; returns
// the thread's processor time and the wall time from the press to its end. The processor
// time is as last read before `ended` held, so the thread's very last moments may go
// uncounted; a thread that measures itself at its end does better. A thread that runs on
// past kRunOnWork or kRunOnWall ends the process, saying so on stderr: it can be neither
// joined nor left running with what the test lent it.
inline WorkAfterStop StopAndWaitForEnd(const ThreadClock& clock, const std::function<void()>& stop,
                                       const std::function<bool()>& ended,
                                       const std::function<void()>& pause) {
  WorkAfterStop after;
  const ClockReading atStop = clock.Worked();
  after.stoppedAt = std::chrono::steady_clock::now();
  stop();
  if (!atStop.Read())
    after.failure = "the thread's processor clock could not be read at the stop: " + atStop.Failure();
  after.workAtStop = atStop.time;
  for (;;) {
    // Read before asking `ended`, so that the last read comes from a thread still running.
    const ClockReading now = clock.Worked();
    if (now.Read() && atStop.Read()) after.work = now.time - atStop.time;
    after.wall = std::chrono::steady_clock::now() - after.stoppedAt;
    if (ended()) return after;
    if (after.work > kRunOnWork || after.wall > kRunOnWall) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "A stopped thread runs on: it has worked %.1f s of processor time in %.1f s since the "
                   "stop. It can be neither joined nor left running with what the test lent it, so the "
                   "process ends here.\n",
                   std::chrono::duration<double>(after.work).count(),
                   std::chrono::duration<double>(after.wall).count());
      std::_Exit(1);
    }
    pause();
  }
}

}  // namespace fenwolde::test
