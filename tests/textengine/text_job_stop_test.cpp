// A text job stopped from another thread while one page draws for minutes, as the window's
// Stop button stops its worker: the job ends at once and leaves no text file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "driver_test_support.h"
#include "support/stop_during_call.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::FixturePath;
using fenwolde::test::StopButton;
using test::Job;
using test::NewJob;

// "At once" is within a second of the job's own processor time after the Stop, and within
// the ceiling on the wall time that StopDuringCall keeps (a loaded machine's wait for the
// processor stays far below it).
TEST(TextJobRun, StopsDuringALongPageAndLeavesNoFile) {
  const std::string pdf = FixturePath("slow-page.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  fenwolde::test::TempDir dir;
  const std::string text = dir.File("slow.txt");
  Job job = NewJob(pdf, text);
  StopButton::Release();
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr,
                         reinterpret_cast<intptr_t>(&StopButton::Query), 0),
            1);

  // Well inside the page: opening it takes a few milliseconds, reading it minutes.
  const fenwolde::test::StoppedCall run = fenwolde::test::StopDuringCall(
      [&job] { return TxtRunJob(job.get()); }, &StopButton::Press, std::chrono::milliseconds(200));
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.result, TXT_EXIT_CANCELLED);
  EXPECT_LT(run.workAfterStop, std::chrono::seconds(1));
  EXPECT_FALSE(std::filesystem::exists(text));
}

}  // namespace
}  // namespace textengine
