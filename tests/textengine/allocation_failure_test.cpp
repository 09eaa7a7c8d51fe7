// Runs the driver with an allocation failing at every stage of a run: each run must
// end with a failure code, release what it made and leave no configuration installed.
//
// This binary's operator new counts allocations and can be told to fail the n-th one;
// until a test arms it, it is plain malloc and free. One allocation fails, not all
// after it, and never one made inside a destructor: poppler's text page allocates in
// its destructor, which cannot report a failure (the process ends), whatever its
// caller does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// poppler is not exception-safe: its constructors and drawing code hold raw pointers
// (PDFDoc owns the stream it is given from its first line on, Page::createGfx's Gfx,
// GlobalParams' tables), so an exception passing through them drops what they held.
// The leak checker ignores what a run with a failing allocation leaves behind.
#endif

#include "GlobalParams.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/extract_text_main.h"
#include "textengine/text_api.h"

namespace {

std::atomic<long> allocationCount{0};
std::atomic<long> failAt{-1};     // -1: never fail
std::atomic<bool> failed{false};  // the armed allocation did fail

// True when a destructor of a shared library (poppler's) is on the stack: the Itanium
// names of destructors end in D0Ev, D1Ev or D2Ev.
bool InLibraryDestructor() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  for (int i = 0; i < count; ++i) {
    Dl_info info;
    if (!dladdr(frames[i], &info) || !info.dli_sname) continue;
    const std::size_t length = std::strlen(info.dli_sname);
    if (length > 4 && info.dli_sname[length - 4] == 'D' && std::strchr("012", info.dli_sname[length - 3]) &&
        std::strcmp(info.dli_sname + length - 2, "Ev") == 0) {
      return true;
    }
  }
  return false;
}

// Turns the leak checker's notice of new allocations off (false) or on again.
void NoticeLeaks(bool on) {
#if defined(__SANITIZE_ADDRESS__)
  on ? __lsan_enable() : __lsan_disable();
#else
  (void)on;
#endif
}

void* Allocate(std::size_t size) {
  const long n = allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (n == failAt.load(std::memory_order_relaxed) && !InLibraryDestructor()) {
    failed = true;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace textengine {
namespace {

TEST(AllocationFailure, EveryStageOfARunFailsCleanly) {
  fenwolde::test::TempDir dir;
  test::TestPdf pdf;
  pdf.pages = {{"Hello", "caf\xe9"}, {"World"}, {"Again"}};
  pdf.info = {{"Title", "A title"}, {"CreationDate", "D:2024"}};
  test::WriteTestPdf(dir.File("doc.pdf"), pdf);
  // Latin1 makes the run change the configuration's text encoding as well.
  std::vector<std::string> args = {"",       "-htmlmeta",         "-layout",           "-enc",
                                   "Latin1", dir.File("doc.pdf"), dir.File("doc.html")};

  // Runs the driver with its n-th allocation failing (-1: none fails);
  // returns its exit code and sets `made` to the allocations the run asked for.
  long made = 0;
  auto run = [&](long n) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    if (n >= 0) NoticeLeaks(false);
    allocationCount = 0;
    failAt = n;
    failed = false;
    const int code = ExtractTextMain(static_cast<int>(argv.size()), argv.data(), nullptr);
    failAt = -1;
    if (n >= 0) NoticeLeaks(true);
    made = allocationCount;
    return code;
  };

  ASSERT_EQ(run(-1), TXT_EXIT_OK);
  const long total = made;
  ASSERT_GT(total, 100);
  const long step = std::max(1L, total / 400);
  // Every one of the first allocations (setting up the configuration and opening the
  // document), then a spread over the pages.
  for (long n = 0; n < total; n += n < 300 ? 1 : step) {
    const int code = run(n);
    if (!failed) {
      EXPECT_EQ(code, TXT_EXIT_OK) << "allocation " << n << " made by a destructor";
      continue;
    }
    EXPECT_TRUE(code == TXT_EXIT_OPEN || code == TXT_EXIT_OUTPUT || code == TXT_EXIT_ARGS)
        << "allocation " << n << " of " << total << " failed; the run ended with " << code;
    EXPECT_EQ(globalParams, nullptr) << "allocation " << n;
  }
  // With memory back, the next run works.
  EXPECT_EQ(run(-1), TXT_EXIT_OK);
}

}  // namespace
}  // namespace textengine
