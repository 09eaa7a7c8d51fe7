#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

void* AllocateLargeBuffer(size_t bytes) {
  void* p;
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    p = std::aligned_alloc(kHugePage, rounded);
    if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);  // only advice: ignore a refusal
  } else {
    p = std::malloc(bytes == 0 ? 1 : bytes);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void FreeLargeBuffer(void* p) { std::free(p); }

}  // namespace platform
