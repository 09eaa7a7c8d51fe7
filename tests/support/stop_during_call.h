// An engine call stopped from another thread while it works, as the window's Stop button
// stops its worker, and measured on what a loaded machine cannot stretch: the processor
// time the stopped thread still spends. Shared by the engines' Stop tests and the Stop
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

// Runs `call` on a thread of its own, calls `stop` on this thread once that thread has
// worked `workBeforeStop` of processor time, and waits for the call's return. With no
// work before it, `stop` may do nothing (the stop was asked for before the call began)
// and all of the call counts as after the stop. Fails (saying why in `failure`) when the
// call returned before it was stopped; a call that runs on after the stop ends the
// process (StopAndWaitForEnd).
inline StoppedCall StopDuringCall(const std::function<int()>& call, const std::function<void()>& stop,
                                  std::chrono::milliseconds workBeforeStop) {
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
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  const bool workFirst = workBeforeStop.count() > 0;
  if (workFirst) {
    const std::string notWorked = WaitUntilWorked(clock, workBeforeStop, pause);
    if (!notWorked.empty() || returned) {
      worker.join();
      run.failure = returned ? "the call returned (" + std::to_string(run.result) + ") before it was stopped"
                             : notWorked;
      return run;
    }
  }
  const WorkAfterStop after = StopAndWaitForEnd(
      clock, stop, [&] { return returned.load(); }, pause);
  worker.join();
  run.wallAfterStop = returnedAt - after.stoppedAt;
  if (workFirst && !after.failure.empty()) {
    run.failure = after.failure;
  } else if (!workAtReturn.Read()) {
    run.failure = "the call's processor clock could not be read at its return: " + workAtReturn.Failure();
  } else {
    run.workAfterStop = workAtReturn.time - (workFirst ? after.workAtStop : std::chrono::nanoseconds(0));
  }
  return run;
}

}  // namespace fenwolde::test
