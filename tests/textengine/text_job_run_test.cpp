// Running text jobs: stopping them through the cancel query (and the text file that
// leaves), and passwords typed as UTF-8.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/silent_step_stop.h"
#include "support/stop_during_call.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::FixturePath;
using fenwolde::test::StopButton;
using fenwolde::test::StopInASilentStep;

using test::Job;
using test::NewJob;

// The page the job has reached, and the page from which the cancel query says stop.
std::atomic<int> g_stopAtPage{0};
int g_page = 0;
int StopAtPage() { return g_page >= g_stopAtPage ? 2 : 0; }

TEST(TextJobRun, StopsBetweenPagesAndOtherAnswersGoOn) {
  const std::string pdf = FixturePath("hundred-pages.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  fenwolde::test::TempDir dir;
  const std::string text = dir.File("pages.txt");
  Job job = NewJob(pdf, text);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_PAGE_OUT, nullptr, reinterpret_cast<intptr_t>(&g_page), 0), 1);
  ASSERT_EQ(
      TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&StopAtPage), 0), 1);

  // Pages 1 to 3 were written when the stop came: the partial text goes, and a text file
  // an earlier run left keeps its bytes.
  for (const bool earlierFile : {false, true}) {
    if (earlierFile) std::ofstream(text, std::ios::binary) << "earlier text\n";
    g_page = 0;
    g_stopAtPage = 3;
    EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_CANCELLED);
    EXPECT_EQ(g_page, 3);
    EXPECT_EQ(std::filesystem::exists(text), earlierFile);
    if (earlierFile) {
      EXPECT_EQ(fenwolde::test::ReadFileBytes(text), "earlier text\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), earlierFile ? 1 : 0)
        << "a temporary file was left";
  }

  // Any answer but 2 lets the job run to its end (a page number it never reaches), and its
  // text replaces the earlier one.
  g_page = 0;
  g_stopAtPage = 101;
  EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_OK);
  EXPECT_EQ(g_page, 100);
  EXPECT_NE(fenwolde::test::ReadFileBytes(text).find("100"), std::string::npos);
}

TEST(TextJobRun, Utf8PasswordsOpenLatin1EncryptedDocuments) {
  fenwolde::test::TempDir dir;
  struct Case {
    int id;
    const char* password;
    int result;
  };
  const Case cases[] = {
      {TXT_OPT_USER_PASSWORD, "p\xc3\xa4ssw\xc3\xb6rd", TXT_EXIT_OK},     // "pässwörd" typed as UTF-8
      {TXT_OPT_USER_PASSWORD, "p\xe4ssw\xf6rd", TXT_EXIT_OK},             // its stored Latin-1 bytes
      {TXT_OPT_OWNER_PASSWORD, "\xc3\xb6wner\xe2\x82\xac", TXT_EXIT_OK},  // "öwner€", € is A0 there
      {TXT_OPT_USER_PASSWORD, "p\xc3\xa4sswort", TXT_EXIT_OPEN},
  };
  for (const char* name : {"latin1-rc4-r2.pdf", "latin1-rc4-r3.pdf"}) {
    const std::string pdf = FixturePath(name);
    FENWOLDE_REQUIRE_FILE(pdf);
    for (const Case& c : cases) {
      Job job = NewJob(pdf, dir.File("out.txt"));
      ASSERT_EQ(TxtSetOption(job.get(), c.id, c.password, 0, 0), 1);
      EXPECT_EQ(TxtRunJob(job.get()), c.result) << name << " " << c.password;
    }
  }
}

// The Stop button, with the asks counted.
std::atomic<int> g_asks{0};
int AskTheStopButton() {
  ++g_asks;
  return StopButton::Query();
}

// Pages on which poppler never asks its abort check: two gigabytes of operands and not one
// operator (the content stream ends once the query says stop), and a thousand million
// nested forms of two operators each (forms not yet begun are left out once it says stop).
// Without that each run takes minutes; with it, a Stop pressed once the run has asked
// first (before its page) ends it within seconds of its processor time.
TEST(TextJobRun, StopEndsPagesWhosePopplerStepNeverChecks) {
  for (const char* fixture : {"garbage-content.pdf", "nested-small-forms.pdf"}) {
    const std::string pdf = FixturePath(fixture);
    FENWOLDE_REQUIRE_FILE(pdf);
    fenwolde::test::TempDir dir;
    const std::string text = dir.File("page.txt");
    Job job = NewJob(pdf, text);
    ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr,
                           reinterpret_cast<intptr_t>(&AskTheStopButton), 0),
              1);
    g_asks = 0;
    StopButton::Release();
    // A run that goes on past the ceiling on the wall time ends the test process.
    const fenwolde::test::StoppedCall run = fenwolde::test::StopDuringCall(
        [&job] { return TxtRunJob(job.get()); }, &StopButton::Press, [] { return g_asks > 0; });
    ASSERT_EQ(run.failure, "") << fixture;
    EXPECT_EQ(run.result, TXT_EXIT_CANCELLED) << fixture;
    EXPECT_LT(run.workAfterStop, std::chrono::seconds(5)) << fixture;
    EXPECT_GE(g_asks.load(), 2) << fixture;
    EXPECT_FALSE(std::filesystem::exists(text)) << fixture;
  }
}

// A form whose content is operands without an operator, begun before the stop: poppler
// reads it to its end without asking the abort check (about two seconds), so a stop
// pressed meanwhile comes while the page runs on, and the page then ends as if never
// stopped.
// The run is stopped all the same: no text file takes the earlier one's place, and no
// temporary file is left.
TEST(TextJobRun, StopOnAPageThatRunsOnKeepsTheEarlierFile) {
  const std::string pdf = FixturePath("nested-forms.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  fenwolde::test::TempDir dir;
  const std::string text = dir.File("nested.txt");
  std::ofstream(text, std::ios::binary) << "earlier text\n";
  Job job = NewJob(pdf, text);
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr,
                         reinterpret_cast<intptr_t>(&StopInASilentStep::Query), 0),
            1);
  StopInASilentStep::Reset();
  EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_CANCELLED);
  EXPECT_TRUE(StopInASilentStep::pressed) << "the page never ran on";
  EXPECT_EQ(fenwolde::test::ReadFileBytes(text), "earlier text\n");
  EXPECT_EQ(fenwolde::test::NamesIn(dir.path()), std::vector<std::string>{"nested.txt"})
      << "a temporary file was left";
}

// The folder the run writes to and the text a run without a stop writes there.
std::string g_watchedFolder;
std::string g_finishedText;

// Says stop only once a file in the folder holds the finished text: it waits under its
// temporary name, and this is the last question before it takes its name.
int StopOnceTheTextIsFinished() {
  return fenwolde::test::SomeFileHolds(g_watchedFolder, g_finishedText) ? 2 : 0;
}

// A stop asked for after the last page, while the text is written out, still keeps the text
// from its name: the earlier file keeps its bytes.
TEST(TextJobRun, StopAtTheLastQuestionKeepsTheEarlierFile) {
  const std::string pdf = FixturePath("text-and-type3.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  fenwolde::test::TempDir dir;
  const std::string text = dir.File("out.txt");
  Job job = NewJob(pdf, text);
  ASSERT_EQ(TxtRunJob(job.get()), TXT_EXIT_OK);
  g_finishedText = fenwolde::test::ReadFileBytes(text);
  ASSERT_FALSE(g_finishedText.empty());
  g_watchedFolder = dir.path();

  std::ofstream(text, std::ios::binary) << "earlier text\n";
  ASSERT_EQ(TxtSetOption(job.get(), TXT_OPT_CANCEL_QUERY, nullptr,
                         reinterpret_cast<intptr_t>(&StopOnceTheTextIsFinished), 0),
            1);
  EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_CANCELLED);
  EXPECT_EQ(fenwolde::test::ReadFileBytes(text), "earlier text\n");
  EXPECT_EQ(fenwolde::test::NamesIn(dir.path()), std::vector<std::string>{"out.txt"})
      << "a temporary file was left";
}

}  // namespace
}  // namespace textengine
