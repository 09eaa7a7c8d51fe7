// Memory for image pixels.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace imagekit {

// Raw blocks for PixelAllocator; FreePixelMemory takes only what AllocatePixelMemory gave.
void* AllocatePixelMemory(size_t bytes);  // throws std::bad_alloc
void FreePixelMemory(void* p);

// Allocates pixel buffers. Page-sized images get transparent huge pages (see
// platform/large_buffer.h): every kit operation builds a new raster, and with small
// pages the kernel's first-touch faults cost more than the operation itself.
// Stateless; any thread. Throws std::bad_alloc like std::allocator.
template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}

  T* allocate(size_t n) { return static_cast<T*>(AllocatePixelMemory(n * sizeof(T))); }
  void deallocate(T* p, size_t) { FreePixelMemory(p); }

  // Elements added without a value (resize(n)) stay unset, for rasters that are
  // overwritten at once; assign(n, v) and resize(n, v) still write v.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelBuffer = std::vector<unsigned char, PixelAllocator<unsigned char>>;

}  // namespace imagekit
