#include "platform/large_buffer.h"

#include <gtest/gtest.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace platform {
namespace {

// Every size gets a block it can use to the last byte; blocks of huge-page size start on
// a 2 MiB boundary.
TEST(LargeBufferTest, EverySizeIsUsableToItsLastByte) {
  constexpr size_t kHuge = size_t(2) << 20;
  for (size_t bytes : {size_t(0), size_t(1), kHuge - 1, kHuge, kHuge + 1, size_t(1240) * 1754 * 3 + 54}) {
    LargeBuffer buffer = MakeLargeBuffer(bytes);
    ASSERT_NE(buffer, nullptr) << bytes;
    buffer[0] = 1;
    if (bytes > 0) buffer[bytes - 1] = 2;
    if (bytes >= kHuge) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % kHuge, 0u) << bytes;
    }
  }
}

TEST(LargeBufferTest, ASizeNoMemoryHoldsThrowsBadAlloc) {
  for (size_t bytes : {std::numeric_limits<size_t>::max() / 2, std::numeric_limits<size_t>::max() - 4096})
    EXPECT_THROW(MakeLargeBuffer(bytes), std::bad_alloc) << bytes;
}

// A page raster grows by its headers without losing a byte, whether it was mapped for
// itself or came from the heap; a size no memory holds leaves it as it was.
TEST(LargeBufferTest, ResizeKeepsTheContents) {
  for (size_t bytes : {size_t(100), size_t(8) << 20}) {
    LargeBuffer buffer = MakeLargeBuffer(bytes);
    for (size_t i = 0; i < bytes; ++i) buffer[i] = uint8_t(i * 7);
    ResizeLargeBuffer(buffer, bytes + 54);
    buffer[bytes + 53] = 1;
    for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(buffer[i], uint8_t(i * 7)) << bytes << " at " << i;
    uint8_t* before = buffer.get();
    EXPECT_THROW(ResizeLargeBuffer(buffer, std::numeric_limits<size_t>::max() / 2), std::bad_alloc);
    EXPECT_EQ(buffer.get(), before);
    EXPECT_EQ(buffer[bytes - 1], uint8_t((bytes - 1) * 7));
  }
}

// What the page raster relies on: a block said to follow another can, once freed, be
// grown over without the first one moving. Separately mapped blocks never follow.
TEST(LargeBufferTest, ABlockFollowingInTheHeapIsRoomToGrowInto) {
  constexpr size_t kBytes = 64 << 10;  // heap-sized
  for (int attempt = 0; attempt < 4; ++attempt) {
    LargeBuffer first(static_cast<uint8_t*>(std::malloc(kBytes)));
    uint8_t* second = static_cast<uint8_t*>(std::malloc(kBytes));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(FollowsInHeap(second, first.get()));
    if (!FollowsInHeap(first.get(), second)) {
      std::free(second);
      continue;
    }
    const size_t reach = size_t(second - first.get()) + kBytes;
    std::free(second);
    uint8_t* const before = first.get();
    ResizeLargeBuffer(first, reach);
    EXPECT_EQ(first.get(), before);
  }
  LargeBuffer mappedFirst = MakeLargeBuffer(size_t(64) << 20);
  LargeBuffer mappedSecond = MakeLargeBuffer(size_t(64) << 20);
  EXPECT_FALSE(FollowsInHeap(mappedFirst.get(), mappedSecond.get()));
  EXPECT_FALSE(FollowsInHeap(mappedSecond.get(), mappedFirst.get()));
  EXPECT_FALSE(FollowsInHeap(nullptr, mappedFirst.get()));
}

#ifdef __GLIBC__
// A block up to the preferred size comes from the heap, not from pages mapped for it (which
// mallinfo2 counts apart). 20 MiB: above what the tests before have freed, below glibc's
// 32 MiB limit.
TEST(LargeBufferTest, BlocksUpToThePreferredSizeComeFromTheHeap) {
  PreferHeapFor(size_t(24) << 20);
  const size_t mappedBefore = mallinfo2().hblkhd;
  void* block = std::malloc(size_t(20) << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
  std::free(block);
}
#endif

}  // namespace
}  // namespace platform
