#include "platform/large_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

void* AllocateLargeBuffer(size_t bytes) {
  void* p = nullptr;
  if (bytes >= kHugePage) {
    if (posix_memalign(&p, kHugePage, bytes) != 0) throw std::bad_alloc();
    // Only the whole huge pages: a huge page over the end would be resident in full
    // while the block uses a part of it. Only advice, so a refusal is ignored.
    madvise(p, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
    return p;
  }
  p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void FreeLargeBuffer(void* p) { std::free(p); }

}  // namespace platform
