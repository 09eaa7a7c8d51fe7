// The two engines on two threads at once, as the window uses them when it probes a file
// through the image interface while a worker still runs a text job: both share poppler's
// process-wide set-up, and neither may crash nor change what the other writes.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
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
using fenwolde::test::ReadFileBytes;
using fenwolde::test::ScopedEnvironment;
using fenwolde::test::TempDir;

// The text of a few pages of a long manual.
int RunTextJob(const std::string& textFile) {
  TxtJob* job = TxtCreateJob();
  if (!job) return -1;
  TxtSetOption(job, TXT_OPT_INPUT_FILE, CorpusPath("deb-R-intro.pdf").c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, textFile.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_PAGE_RANGE, nullptr, 2, 4);
  const int code = TxtRunJob(job);
  TxtFreeJob(job);
  return code;
}

// Opens a paper with text, figures and embedded fonts, writes its first page as
// folder/name.png and closes it again.
int ConvertImagePage(const std::string& folder, const std::string& name) {
  const ImgHandle handle = ImgLoadDocument(CorpusPath("pdfjs-tracemonkey.pdf").c_str(), nullptr, nullptr);
  if (handle <= 0) return static_cast<int>(handle);
  ImgSetOption(handle, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
  ImgSetOption(handle, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
  const int code = ImgConvertPage(handle, 1, name.c_str());
  ImgCloseDocument(handle);
  return code;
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

  ASSERT_EQ(RunTextJob(dir.File("alone.txt")), TXT_EXIT_OK);
  ASSERT_EQ(ConvertImagePage(dir.path(), "alone"), IMG_OK);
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
      imageCodes.push_back(ConvertImagePage(dir.path(), "beside" + std::to_string(imagesDone.load())));
      ++imagesDone;
    }
  });
  std::vector<int> textCodes;
  for (int run = 0; run < kTextJobs || imagesDone < kLeastImages; ++run) {
    textCodes.push_back(RunTextJob(dir.File("beside" + std::to_string(run) + ".txt")));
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
