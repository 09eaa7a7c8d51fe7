#include "platform/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
}  // namespace platform
