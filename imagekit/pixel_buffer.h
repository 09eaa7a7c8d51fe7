// Memory for image pixels.
#pragma once

#include <cstddef>
#include <vector>

namespace imagekit {

// Raw blocks for PixelAllocator; FreePixelMemory takes only what AllocatePixelMemory gave.
void* AllocatePixelMemory(size_t bytes);  // throws std::bad_alloc
void FreePixelMemory(void* p);

// Allocates pixel buffers. Page-sized images are allocated on 2 MiB boundaries and
// marked for transparent huge pages: every kit operation builds a new raster, and with
// small pages the kernel's first-touch faults cost more than the operation itself.
// Stateless; any thread. Throws std::bad_alloc like std::allocator.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}

  T* allocate(size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
  void deallocate(T* p, size_t) { FreePixelMemory(p); }

  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelBuffer = std::vector<unsigned char, PixelAllocator<unsigned char>>;

}  // namespace imagekit
