// A text job stopped from another thread while one page draws for minutes, as the window's
// Stop button stops its worker: the job ends at once and leaves no text file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "driver_test_support.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::FixturePath;
using test::Job;
using test::NewJob;

// The Stop flag, as the window sets it.
std::atomic<int> g_answer{0};
int AnswerFlag() { return g_answer.load(); }

TEST(TextJobRun, StopsDuringALongPageAndLeavesNoFile) {
  const std::string pdf = FixturePath("slow-page.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  fenwolde::test::TempDir dir;
  const std::string text = dir.File("slow.txt");
  Job job = NewJob(pdf, text);
  g_answer = 0;
  ASSERT_EQ(
      TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&AnswerFlag), 0), 1);

  using Clock = std::chrono::steady_clock;
  std::atomic<int> result{-1};
  std::atomic<Clock::rep> returnedAt{0};
  std::thread worker([&] {
    result = TxtRunJob(job.get());
    returnedAt = Clock::now().time_since_epoch().count();
  });
  // The page draws for minutes; let it get well under way first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(result.load(), -1) << "the job ended before the stop";
  const Clock::time_point stoppedAt = Clock::now();
  g_answer = 2;
  worker.join();

  EXPECT_EQ(result.load(), TXT_EXIT_CANCELLED);
  EXPECT_LT(Clock::time_point(Clock::duration(returnedAt.load())) - stoppedAt, std::chrono::seconds(1));
  EXPECT_FALSE(std::filesystem::exists(text));
}

}  // namespace
}  // namespace textengine
