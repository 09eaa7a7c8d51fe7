// Memory for page-sized buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Blocks of 2 MiB and more start on a 2 MiB boundary, and their whole 2 MiB spans
// are marked for transparent huge pages: a page raster touched for the first time
// otherwise costs one kernel fault per 4 KiB, more than drawing or encoding a text page
// takes. Smaller blocks come from malloc. Throws std::bad_alloc. FreeLargeBuffer takes
// what AllocateLargeBuffer or malloc gave (a raster taken over from a library).
void* AllocateLargeBuffer(size_t bytes);
void FreeLargeBuffer(void* p);

struct LargeBufferDeleter {
  void operator()(uint8_t* p) const { FreeLargeBuffer(p); }
};
using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferDeleter>;

inline LargeBuffer MakeLargeBuffer(size_t bytes) {
  return LargeBuffer(static_cast<uint8_t*>(AllocateLargeBuffer(bytes)));
}

// Gives buffer `bytes` bytes, keeping its contents up to the smaller size; it may move.
// A block of mapped pages (as malloc makes page-sized ones) is remapped, not copied, so
// growing a page raster by a few bytes costs no second raster. Throws std::bad_alloc,
// leaving buffer as it was.
void ResizeLargeBuffer(LargeBuffer& buffer, size_t bytes);

// Lets malloc serve blocks of up to `bytes` from its heap, where a freed block's memory
// is used again as it is, rather than map fresh pages for each (which the kernel faults
// in and zeroes anew): glibc raises its mmap threshold to the size of a mapped block that
// is freed, up to 32 MiB. Costs a map and an unmap, touches no memory.
void PreferHeapFor(size_t bytes);

// True when the malloc block `next` lies directly behind the malloc block `block` in the
// heap, so that block can grow into next's place, once next is freed, without moving.
// False where the allocator does not tell (only glibc's heap lays blocks end to end).
bool FollowsInHeap(const void* block, const void* next);

}  // namespace platform
