// A Stop pressed on another thread while a page draws for minutes, as the window's Stop
// button presses it while its worker converts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/image_api.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using fenwolde::test::FixturePath;
using fenwolde::test::TempDir;

// The Stop flag, as the window sets it.
std::atomic<int> g_stopAnswer{0};
std::atomic<int> g_stopNotified{-1};
int StopQuery() { return g_stopAnswer.load(); }
void StopNotify(int value) { g_stopNotified = value; }

TEST(ImageApi, StopDuringALongPageWritesNothing) {
  const std::string path = FixturePath("slow-page.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  TempDir dir;
  g_stopAnswer = 0;
  g_stopNotified = -1;
  const ImgHandle h = ImgLoadDocument(path.c_str(), nullptr, nullptr);
  ASSERT_GT(h, 0);
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
  ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
  ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&StopQuery), nullptr);
  ImgSetOption(h, IMG_OPT_CANCEL_NOTIFY, nullptr, reinterpret_cast<ImgOptionValue>(&StopNotify), nullptr);

  using Clock = std::chrono::steady_clock;
  std::atomic<int> result{0};
  std::atomic<Clock::rep> returnedAt{0};
  std::thread worker([&] {
    result = ImgConvertPage(h, 1, nullptr);
    returnedAt = Clock::now().time_since_epoch().count();
  });
  // The page draws for minutes; let it get well under way first.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(result.load(), 0) << "the page ended before the stop";
  const Clock::time_point stoppedAt = Clock::now();
  g_stopAnswer = 2;
  worker.join();

  EXPECT_EQ(result.load(), IMG_ERR_CANCELLED);
  EXPECT_EQ(g_stopNotified.load(), 0);
  EXPECT_LT(Clock::time_point(Clock::duration(returnedAt.load())) - stoppedAt, std::chrono::seconds(1));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
}

}  // namespace
