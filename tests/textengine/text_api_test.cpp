/*
 * Builds TxtJob objects through TxtCreateJob, TxtSetOption and TxtFreeJob, then checks both the
 * stored fields and the argument vector that BuildDriverArguments makes from them. TxtSetOption
 * returns 1 when it accepts a value and 0 when it refuses one, and a refused call leaves the job
 * unchanged. The vector starts with an empty entry and the two paths, followed by range, password,
 * mode and page-break options in a fixed order. A new job asks for layout mode. The last tests run
 * jobs end to end with TxtRunJob.
 */
#include "textengine/text_api.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/text_job.h"

namespace textengine {
namespace {

// Lets unique_ptr release jobs through TxtFreeJob, so a failed ASSERT still frees the job.
struct JobDeleter {
  void operator()(TxtJob* job) const { TxtFreeJob(job); }
};
using Job = std::unique_ptr<TxtJob, JobDeleter>;

// Paths are set by default because the argument vector and runs need them; the files need not
// exist for tests that only build arguments.
Job NewJob(bool withPaths = true) {
  Job job(TxtCreateJob());
  if (withPaths) {
    EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, "in.pdf", 0, 0), 1);
    EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_OUTPUT_FILE, "out.txt", 0, 0), 1);
  }
  return job;
}

using Args = std::vector<std::string>;

// A fresh job already adds -layout, so layout is the default mode.
TEST(TextJob, NewJobHandsTheDriverFourEntries) {
  Job job = NewJob();
  EXPECT_EQ(BuildDriverArguments(*job), (Args{"", "in.pdf", "out.txt", "-layout"}));
}

// The order is fixed whatever the call order: range, then the owner password before the user
// password (though user was set first), then mode, then -nopgbrk.
TEST(TextJob, FullJobHandsTheDriverThirteenEntriesInOrder) {
  Job job = NewJob();
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_USER_PASSWORD, "user", 0, 0), 1);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_OWNER_PASSWORD, "owner", 0, 0), 1);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_RANGE, nullptr, 2, 9), 1);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_MODE, nullptr, TXT_MODE_RAW, 0), 1);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_BREAKS, nullptr, 0, 0), 1);
  EXPECT_EQ(BuildDriverArguments(*job), (Args{"", "in.pdf", "out.txt", "-f", "2", "-l", "9", "-opw", "owner",
                                              "-upw", "user", "-raw", "-nopgbrk"}));
}

// Each option appears only once set; plain mode drops -layout, and any nonzero page-breaks value,
// such as 2, keeps breaks on.
TEST(TextJob, VectorCarriesOnlyWhatIsSet) {
  struct Case {
    const char* what;
    int id;
    const char* text;
    int a, b;
    Args tail;  // the entries after input and output
  };
  const Case cases[] = {
      {"owner password only", TXT_OPT_OWNER_PASSWORD, "o", 0, 0, {"-opw", "o", "-layout"}},
      {"user password only", TXT_OPT_USER_PASSWORD, "u", 0, 0, {"-upw", "u", "-layout"}},
      {"first page only", TXT_OPT_PAGE_RANGE, nullptr, 4, 0, {"-f", "4", "-layout"}},
      {"last page only", TXT_OPT_PAGE_RANGE, nullptr, 0, 6, {"-l", "6", "-layout"}},
      {"plain mode", TXT_OPT_MODE, nullptr, TXT_MODE_PLAIN, 0, {}},
      {"page breaks 2 are on", TXT_OPT_PAGE_BREAKS, nullptr, 2, 0, {"-layout"}},
      {"page breaks off", TXT_OPT_PAGE_BREAKS, nullptr, 0, 0, {"-layout", "-nopgbrk"}},
  };
  for (const Case& c : cases) {
    Job job = NewJob();
    EXPECT_EQ(TxtSetOption(job.get(), c.id, c.text, c.a, c.b), 1) << c.what;
    Args expected = {"", "in.pdf", "out.txt"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(BuildDriverArguments(*job), expected) << c.what;
  }
}

// Starts from stored values to show how a range merges: a bound of zero or below keeps the stored
// one, and a last page below a set first page becomes the first, e.g. stored first 5 with last 3
// gives 5, 5.
TEST(TextJob, PageRangeRules) {
  struct Case {
    int startFirst, startLast;
    int a, b;
    int first, last;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},   // nothing set, still accepted
      {0, 0, 5, 3, 5, 5},   // last below first becomes first
      {5, 0, 0, 3, 5, 5},   // the same against an earlier first page
      {2, 0, -1, 7, 2, 7},  // a negative first page keeps the stored one
      {2, 8, 3, -4, 3, 8},  // a negative last page keeps the stored one
      {0, 0, 0, 4, 0, 4},   // last page alone; no first page to compare with
      {0, 0, 6, 0, 6, 0},   // first page alone
  };
  for (const Case& c : cases) {
    Job job = NewJob();
    job->firstPage = c.startFirst;
    job->lastPage = c.startLast;
    EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_RANGE, nullptr, c.a, c.b), 1);
    EXPECT_EQ(job->firstPage, c.first) << c.a << "," << c.b;
    EXPECT_EQ(job->lastPage, c.last) << c.a << "," << c.b;
  }
}

// Only the three known modes change the flags; 4, 0 and -1 are accepted (return 1) yet leave the
// job in plain mode.
TEST(TextJob, ModeRules) {
  struct Case {
    int mode;
    bool layout, raw;
  };
  // Each from a job in plain mode, so that an ignored value shows.
  for (Case c : {Case{TXT_MODE_LAYOUT, true, false}, Case{TXT_MODE_PLAIN, false, false},
                 Case{TXT_MODE_RAW, false, true}, Case{4, false, false}, Case{0, false, false},
                 Case{-1, false, false}}) {
    Job job = NewJob();
    ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_MODE, nullptr, TXT_MODE_PLAIN, 0), 1);
    EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_MODE, nullptr, c.mode, 0), 1) << c.mode;
    EXPECT_EQ(job->layout, c.layout) << c.mode;
    EXPECT_EQ(job->raw, c.raw) << c.mode;
  }
}

// Unknown IDs, empty or null text, and integers that do not fit an int are refused; after each
// case the vector and the password fields must be as before.
TEST(TextJob, RefusedCallsChangeNothing) {
  Job job = NewJob();
  struct Case {
    int id;
    const char* text;
    intptr_t a;
  };
  const Case cases[] = {
      {3320, "x", 1},
      {3329, "x", 1},
      {TXT_OPT_INPUT_FILE, "", 0},
      {TXT_OPT_INPUT_FILE, nullptr, 0},
      {TXT_OPT_OUTPUT_FILE, "", 0},
      {TXT_OPT_OWNER_PASSWORD, "", 0},
      {TXT_OPT_USER_PASSWORD, nullptr, 0},
      {TXT_OPT_PAGE_RANGE, nullptr, intptr_t(INT_MAX) + 1},
      {TXT_OPT_MODE, nullptr, intptr_t(INT_MIN) - 1},
  };
  const Args before = BuildDriverArguments(*job);
  for (const Case& c : cases) {
    EXPECT_EQ(TxtSetOption(job.get(), c.id, c.text, c.a, 0), 0) << c.id;
    EXPECT_EQ(BuildDriverArguments(*job), before) << c.id;
    // No password was ever set on this job, so a password field being set means a refused call
    // stored one.
    EXPECT_FALSE(job->ownerPassword || job->userPassword) << c.id;
  }
  // A null job is refused as well.
  EXPECT_EQ(TxtSetOption(nullptr, TXT_OPT_INPUT_FILE, "x", 0, 0), 0);
}

// The job keeps its own copy of each string, and a later set replaces the earlier one; passwords
// are kept at full length here.
TEST(TextJob, TextOptionsReplaceTheirCopy) {
  Job job = NewJob();
  std::string path = "first.pdf";
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, path.c_str(), 0, 0), 1);
  path = "changed";  // the job keeps its own copy
  EXPECT_EQ(job->inputPath, "first.pdf");
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, "second.pdf", 0, 0), 1);
  EXPECT_EQ(job->inputPath, "second.pdf");
  // Long passwords are kept whole; the driver takes up to 127 bytes of them.
  const std::string longPassword(200, 'p');
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_OWNER_PASSWORD, longPassword.c_str(), 0, 0), 1);
  EXPECT_EQ(job->ownerPassword, longPassword);
}

// The target's address travels in the integer argument, which is why that argument is
// pointer-wide; zero clears the target.
TEST(TextJob, PageTargetTravelsAsAPointerWideValue) {
  Job job = NewJob();
  int page = 0;
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_OUT, nullptr, reinterpret_cast<intptr_t>(&page), 0), 1);
  EXPECT_EQ(job->pageNumberOut, &page);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_OUT, nullptr, 0, 0), 1);
  EXPECT_EQ(job->pageNumberOut, nullptr);
}

// TxtRunJob, TxtFreeJob and TxtCheckJob accept a null job. TxtCheckJob returns nonzero while a
// path is missing, and TxtRunJob then returns TXT_EXIT_ARGS before the driver runs, as the empty
// captured error text shows.
TEST(TextJob, RunWithoutJobOrPathsFailsWithoutRunning) {
  EXPECT_EQ(TxtRunJob(nullptr), TXT_EXIT_ARGS);
  TxtFreeJob(nullptr);
  EXPECT_EQ(TxtCheckJob(nullptr), 0);
  Job noPaths = NewJob(false);
  EXPECT_NE(TxtCheckJob(noPaths.get()), 0);
  EXPECT_EQ(TxtRunJob(noPaths.get()), TXT_EXIT_ARGS);
  ASSERT_EQ(TxtSetOption(noPaths.get(), TXT_OPT_INPUT_FILE, "in.pdf", 0, 0), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(TxtRunJob(noPaths.get()), TXT_EXIT_ARGS);
  // Refused before the driver: it would have printed its usage.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Runs pages 3 to 5 in raw mode twice with the same result, then points the output at a missing
// folder and the input at a missing file to get output and open failures.
TEST(TextJob, RunsTheDriverWithTheJobsOptions) {
  fenwolde::test::TempDir dir;
  test::TestPdf pdf;
  pdf.pages = {{"one"}, {"two"}, {"three"}, {"four"}, {"five"}, {"six"}};
  test::WriteTestPdf(dir.File("doc.pdf"), pdf);
  Job job(TxtCreateJob());
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, dir.File("doc.pdf").c_str(), 0, 0), 1);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_OUTPUT_FILE, dir.File("doc.txt").c_str(), 0, 0), 1);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_RANGE, nullptr, 3, 5), 1);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_MODE, nullptr, TXT_MODE_RAW, 0), 1);
  int page = 0;
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_OUT, nullptr, reinterpret_cast<intptr_t>(&page), 0), 1);

  // Run twice: a run leaves the job as it was.
  for (int run = 0; run < 2; ++run) {
    // Reset so that the second run must set the page target again itself.
    page = 0;
    EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_OK);
    EXPECT_EQ(test::ReadFileBytes(dir.File("doc.txt")), "three\n\ffour\n\ffive\n\f");
    EXPECT_EQ(page, 5);
  }

  // The output failure is checked first, while the input is still valid, so only the output can
  // fail.
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_OUTPUT_FILE, dir.File("missing/doc.txt").c_str(), 0, 0), 1);
  EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_OUTPUT);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, dir.File("missing.pdf").c_str(), 0, 0), 1);
  EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_OPEN);
}

}  // namespace
}  // namespace textengine
