// The two engines on two threads at once, as their interfaces allow a caller to use them: a
// text job on one thread, image handles on another. Both share poppler's process-wide
// set-up and the colour profiles poppler makes once for the whole process, and neither may
// crash nor change what the other writes. The ThreadSanitizer build runs these tests too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/image_api.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "textengine/text_api.h"

namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::FixturePath;
using fenwolde::test::ReadFileBytes;
using fenwolde::test::ScopedEnvironment;
using fenwolde::test::TempDir;

// The text of pages first..last of `pdf`.
int RunTextJob(const std::string& pdf, int first, int last, const std::string& textFile) {
  TxtJob* job = TxtCreateJob();
  if (!job) return -1;
  TxtSetOption(job, TXT_OPT_INPUT_FILE, pdf.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, textFile.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_PAGE_RANGE, nullptr, first, last);
  const int code = TxtRunJob(job);
  TxtFreeJob(job);
  return code;
}

// Opens `pdf`, writes its first page as folder/name.png and closes it again.
int ConvertImagePage(const std::string& pdf, const std::string& folder, const std::string& name) {
  const ImgHandle handle = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
  if (handle <= 0) return static_cast<int>(handle);
  ImgSetOption(handle, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
  ImgSetOption(handle, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
  const int code = ImgConvertPage(handle, 1, name.c_str());
  ImgCloseDocument(handle);
  return code;
}

// Both engines' first pages in a process, begun at one instant. Poppler makes its colour
// profiles (sRGB and XYZ) for the whole process on the first page drawn, unless the set-up
// hold has made them before, so both threads would reach that point together. One small
// document on both sides brings them there at the same moment. Each round runs in a fresh process
// of its own (the death-test style that starts the test binary anew), and the files are
// compared with ones written alone only after the two threads, so no round is warmed up.
// Only ThreadSanitizer sees two threads making the profiles. With the set-up call removed,
// 87 of 160 rounds caught the race under load, so a run of 16 rounds misses it about once
// in 300,000 runs, and the lane runs this test four times.
TEST(EnginesTogether, FirstPagesOfBothEnginesBegunAtOneInstant) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string pdf = FixturePath("three-pages.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  constexpr int kRounds = 16;
  for (int round = 0; round < kRounds; ++round) {
    EXPECT_EXIT(
        {
          bool same = false;
          {
            TempDir dir;
            std::latch start(2);
            int textCode = -1;
            int imageCode = -1;
            std::thread text([&] {
              start.arrive_and_wait();
              textCode = RunTextJob(pdf, 1, 1, dir.File("together.txt"));
            });
            std::thread image([&] {
              start.arrive_and_wait();
              imageCode = ConvertImagePage(pdf, dir.path(), "together");
            });
            text.join();
            image.join();
            same = textCode == TXT_EXIT_OK && imageCode == IMG_OK &&
                   RunTextJob(pdf, 1, 1, dir.File("alone.txt")) == TXT_EXIT_OK &&
                   ConvertImagePage(pdf, dir.path(), "alone") == IMG_OK &&
                   ReadFileBytes(dir.File("together.txt")) == ReadFileBytes(dir.File("alone.txt")) &&
                   ReadFileBytes(dir.File("together.png")) == ReadFileBytes(dir.File("alone.png"));
          }
          std::_Exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "round " << round;
  }
}

TEST(EnginesTogether, TextJobsBesideImageHandlesWriteWhatEachWritesAlone) {
  TempDir dir;
  // A text encoding of its own makes every text job change the shared set-up, while the
  // image side reads the same file for its drawing switches.
  {
    std::ofstream config(dir.File("xpdfrc"));
    config << "textEncoding Latin1\n";
  }
  ScopedEnvironment environment;
  environment.Set("HOME", dir.path());
  // The text of a few pages of a long manual; a paper with text, figures and embedded fonts.
  const std::string manual = CorpusPath("deb-R-intro.pdf");
  const std::string paper = CorpusPath("pdfjs-tracemonkey.pdf");
  auto textJob = [&](const std::string& textFile) { return RunTextJob(manual, 2, 4, textFile); };
  auto imagePage = [&](const std::string& name) { return ConvertImagePage(paper, dir.path(), name); };

  ASSERT_EQ(textJob(dir.File("alone.txt")), TXT_EXIT_OK);
  ASSERT_EQ(imagePage("alone"), IMG_OK);
  const std::string aloneText = ReadFileBytes(dir.File("alone.txt"));
  const std::string aloneImage = ReadFileBytes(dir.File("alone.png"));
  ASSERT_FALSE(aloneText.empty());

  // Each side goes on until the other has finished its share, so the two overlap
  // throughout: image handles come and go inside text jobs and the other way round.
  constexpr int kTextJobs = 6;
  constexpr int kLeastImages = 3;
  std::atomic<bool> textDone{false};
  std::atomic<int> imagesDone{0};
  std::vector<int> imageCodes;
  std::thread images([&] {
    while (imagesDone < kLeastImages || !textDone) {
      imageCodes.push_back(imagePage("beside" + std::to_string(imagesDone.load())));
      ++imagesDone;
    }
  });
  std::vector<int> textCodes;
  for (int run = 0; run < kTextJobs || imagesDone < kLeastImages; ++run) {
    textCodes.push_back(textJob(dir.File("beside" + std::to_string(run) + ".txt")));
  }
  textDone = true;
  images.join();

  for (std::size_t run = 0; run < textCodes.size(); ++run) {
    ASSERT_EQ(textCodes[run], TXT_EXIT_OK) << "text job " << run;
    EXPECT_TRUE(ReadFileBytes(dir.File("beside" + std::to_string(run) + ".txt")) == aloneText)
        << "text job " << run;
  }
  for (std::size_t page = 0; page < imageCodes.size(); ++page) {
    ASSERT_EQ(imageCodes[page], IMG_OK) << "image " << page;
    EXPECT_TRUE(ReadFileBytes(dir.File("beside" + std::to_string(page) + ".png")) == aloneImage)
        << "image " << page;
  }
}

}  // namespace
