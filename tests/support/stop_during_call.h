// An engine call stopped from another thread while it works, as the window's Stop button
// stops its worker, and measured on the processor time the stopped thread still spends,
// which a loaded machine cannot stretch, and on the wall time to its return, bounded by a
// ceiling far above what load adds. Shared by the engines' Stop tests and the Stop
// benchmark, so it does without GoogleTest.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/thread_time.h"

namespace fenwolde::test {

// The Stop button as the engines' cancel queries see it (they take no argument): Query
// answers 2, stop, once Press() has run. One stopped call at a time in the process.
struct StopButton {
  static inline std::atomic<int> answer{0};
  static int Query() { return answer.load(); }
  static void Press() { answer = 2; }
  static void Release() { answer = 0; }
};

// A stopped call: its result, and the processor time of its thread and the wall time from
// just before the stop to its return.
struct StoppedCall {
  int result = 0;
  std::chrono::nanoseconds workAfterStop{0};
  std::chrono::nanoseconds wallAfterStop{0};
  std::string failure;  // empty, or why nothing was measured
};

namespace detail {

// Runs `call` on a thread of its own, calls `stop` on this thread once `reach` has waited
// (calling `pause` between looks) until the call got to the point of its stop, and waits
// for the call's return. `reach` answers empty once the call got there, or why it did not.
inline StoppedCall StopDuringCall(
    const std::function<int()>& call, const std::function<void()>& stop,
    const std::function<std::string(const ThreadClock&, const std::function<void()>&)>& reach) {
  StoppedCall run;
  ThreadClock clock;
  std::atomic<bool> returned{false};
  ClockReading workAtReturn;
  std::chrono::steady_clock::time_point returnedAt;
  std::thread worker([&] {
    clock.Mark();
    run.result = call();
    // Read by the thread itself, so that its last moments count too.
    workAtReturn = clock.Worked();
    returnedAt = std::chrono::steady_clock::now();
    returned = true;
  });
  const std::function<void()> pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  const std::string notReached = reach(clock, pause);
  if (returned) {
    worker.join();
    run.failure = "the call returned (" + std::to_string(run.result) + ") before it was stopped";
    return run;
  }
  // Stopped also when it did not get there, so that it can be joined.
  const WorkAfterStop after = StopAndWaitForEnd(
      clock, stop, [&] { return returned.load(); }, pause);
  worker.join();
  run.wallAfterStop = returnedAt - after.stoppedAt;
  const std::string late = LateEnd(run.wallAfterStop);
  if (!notReached.empty()) {
    run.failure = notReached;
  } else if (!late.empty()) {
    run.failure = late;
  } else if (!after.failure.empty()) {
    run.failure = after.failure;
  } else if (!workAtReturn.Read()) {
    run.failure = "the call's processor clock could not be read at its return: " + workAtReturn.Failure();
  } else {
    run.workAfterStop = workAtReturn.time - after.workAtStop;
  }
  return run;
}

}  // namespace detail

// Runs `call` on a thread of its own, calls `stop` on this thread once that thread has
// worked `workBeforeStop` of processor time, and waits for the call's return. Fails
// (saying why in `failure`) when the call returned before it was stopped, when it did not
// work that long (it is stopped all the same), and when it returned past kStoppedEndWall
// after the stop; a call that runs on beyond that ends the process (WaitForEndAfterStop).
inline StoppedCall StopDuringCall(const std::function<int()>& call, const std::function<void()>& stop,
                                  std::chrono::milliseconds workBeforeStop) {
  return detail::StopDuringCall(call, stop, [workBeforeStop](const ThreadClock& clock, const auto& pause) {
    return WaitUntilWorked(clock, workBeforeStop, pause);
  });
}

// The same with `stop` called once `reached` holds (as once the call has asked its cancel
// query); a call that has not got there within a minute fails.
inline StoppedCall StopDuringCall(const std::function<int()>& call, const std::function<void()>& stop,
                                  const std::function<bool()>& reached) {
  return detail::StopDuringCall(call, stop, [&reached](const ThreadClock& clock, const auto& pause) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The clock of a thread that has ended can no longer be read.
    while (!reached() && clock.Worked().Read()) {
      if (std::chrono::steady_clock::now() > giveUp)
        return std::string("the call did not reach its stop within a minute");
      pause();
    }
    return std::string();
  });
}

}  // namespace fenwolde::test
