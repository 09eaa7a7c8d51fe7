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
// only what AllocateLargeBuffer gave.
void* AllocateLargeBuffer(size_t bytes);
void FreeLargeBuffer(void* p);

struct LargeBufferDeleter {
  void operator()(uint8_t* p) const { FreeLargeBuffer(p); }
};
using LargeBuffer = std::unique_ptr<uint8_t[], LargeBufferDeleter>;

inline LargeBuffer MakeLargeBuffer(size_t bytes) {
  return LargeBuffer(static_cast<uint8_t*>(AllocateLargeBuffer(bytes)));
}

}  // namespace platform
