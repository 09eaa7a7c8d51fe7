// A Stop pressed on another thread while a page draws for minutes, as the window's Stop
// button presses it while its worker converts.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/image_api.h"
#include "support/stop_during_call.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using fenwolde::test::FixturePath;
using fenwolde::test::StopButton;
using fenwolde::test::TempDir;

std::atomic<int> g_stopNotified{-1};
void StopNotify(int value) { g_stopNotified = value; }

// The page ends within a second of its own processor time after the Stop, and within the
// ceiling on the wall time that StopDuringCall keeps (a loaded machine's wait for the
// processor stays far below it); it is reported cancelled and writes nothing.
TEST(ImageApi, StopDuringALongPageWritesNothing) {
  const std::string path = FixturePath("slow-page.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  TempDir dir;
  StopButton::Release();
  g_stopNotified = -1;
  const ImgHandle h = ImgLoadDocument(path.c_str(), nullptr, nullptr);
  ASSERT_GT(h, 0);
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
  ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
  ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&StopButton::Query),
               nullptr);
  ImgSetOption(h, IMG_OPT_CANCEL_NOTIFY, nullptr, reinterpret_cast<ImgOptionValue>(&StopNotify), nullptr);

  // Well inside the page: opening it takes a few milliseconds, drawing it about three
  // minutes of processor time.
  const fenwolde::test::StoppedCall run = fenwolde::test::StopDuringCall(
      [h] { return ImgConvertPage(h, 1, nullptr); }, &StopButton::Press, std::chrono::milliseconds(200));
  ASSERT_EQ(run.failure, "");
  EXPECT_EQ(run.result, IMG_ERR_CANCELLED);
  EXPECT_EQ(g_stopNotified.load(), 0);
  EXPECT_LT(run.workAfterStop, std::chrono::seconds(1));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
}

}  // namespace
