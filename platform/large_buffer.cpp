#include "platform/large_buffer.h"

#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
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

void ResizeLargeBuffer(LargeBuffer& buffer, size_t bytes) {
  // glibc's realloc moves a mapped block with mremap: the pages change their address,
  // their contents stay where they are.
  void* grown = std::realloc(buffer.get(), bytes == 0 ? 1 : bytes);
  if (grown == nullptr) throw std::bad_alloc();
  (void)buffer.release();
  buffer.reset(static_cast<uint8_t*>(grown));
}

void PreferHeapFor(size_t bytes) {
  // A page more, so that a block of exactly `bytes` lies below the threshold; through a
  // volatile pointer, as the compiler would drop an allocation nothing uses.
  void* volatile block = std::malloc(bytes + 4096);
  std::free(block);
}

bool FollowsInHeap(const void* block, const void* next) {
#ifdef __GLIBC__
  // A heap block's usable size runs into the size word of the chunk behind it; that
  // chunk's own memory starts one word later.
  if (block == nullptr || next == nullptr) return false;
  const uintptr_t end = reinterpret_cast<uintptr_t>(block) + malloc_usable_size(const_cast<void*>(block));
  return end + sizeof(size_t) == reinterpret_cast<uintptr_t>(next);
#else
  (void)block;
  (void)next;
  return false;
#endif
}

}  // namespace platform
