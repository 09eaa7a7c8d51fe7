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
  std::string failure;  // empty, or why nothing was measured or the end came too late
};

// The wall time after a stop beyond which a stopped thread counts as running on: far above
// the few milliseconds a stopped page takes, also beside eight busy processes (25 ms at
// worst) or under a sanitizer, and far below a Stop that waits before it acts or never
// acts (the pages the Stop tests stop run for minutes: slow-page.pdf takes about three
// minutes of processor time on either road). It bounds the processor time too, which
// cannot outrun the wall.
constexpr std::chrono::seconds kStoppedEndWall{5};

// A time in seconds to a tenth, as the failures below give it.
inline std::string Seconds(std::chrono::nanoseconds time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(time).count());
  return text;
}

// Empty when a stopped thread ended `wall` after the stop, within kStoppedEndWall;
// otherwise a failure that says how late it was.
inline std::string LateEnd(std::chrono::nanoseconds wall) {
  if (wall <= kStoppedEndWall) return {};
  return "the stopped thread ended " + Seconds(wall) + " after the stop, past its ceiling of " +
         Seconds(kStoppedEndWall);
}

// Waits, calling `pause` between reads, until `ended` holds, for the thread of `clock`
// stopped at after.stoppedAt (its processor time then in after.workAtStop; an unmarked
// clock measures the wall alone); fills in the processor time and the wall time from the
// stop to its end, and a failure when that end came past kStoppedEndWall. The processor
// time is as last read before `ended` held, so the thread's very last moments may go
// uncounted; a thread that measures itself at its end does better. A thread that has not
// ended kStoppedEndWall after the stop ends the process, saying so on stderr: it can be
// neither joined nor left running with what the test lent it.
inline void WaitForEndAfterStop(const ThreadClock& clock, WorkAfterStop& after,
                                const std::function<bool()>& ended, const std::function<void()>& pause) {
  for (;;) {
    // Read before asking `ended`, so that the last read comes from a thread still running.
    const ClockReading now = clock.Worked();
    if (now.Read()) after.work = now.time - after.workAtStop;
    after.wall = std::chrono::steady_clock::now() - after.stoppedAt;
    if (ended()) {
      const std::string late = LateEnd(after.wall);
      if (!late.empty()) after.failure += (after.failure.empty() ? "" : "; ") + late;
      return;
    }
    if (after.wall > kStoppedEndWall) {
      const std::string work =
          clock.Marked() ? ", and has worked " + Seconds(after.work) + " of processor time" : "";
      std::fflush(stdout);
      std::fprintf(
          stderr,
          "A stopped thread runs on: it has not ended %s after the stop, past its ceiling of %s%s. It "
          "can be neither joined nor left running with what the test lent it, so the process ends "
          "here.\n",
          Seconds(after.wall).c_str(), Seconds(kStoppedEndWall).c_str(), work.c_str());
      std::_Exit(1);
    }
    pause();
  }
}

// Presses `stop` and waits for the end of the thread of `clock` (see WaitForEndAfterStop):
// its processor time and the wall time from the press to its end.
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
  WaitForEndAfterStop(clock, after, ended, pause);
  return after;
}

}  // namespace fenwolde::test
