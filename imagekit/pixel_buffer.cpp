/*
 * Hands pixel memory requests to the platform's large-buffer allocator and returns blocks to it.
 */
#include "imagekit/pixel_buffer.h"

#include "platform/large_buffer.h"

namespace imagekit {

void* AllocatePixelMemory(size_t bytes) { return platform::AllocateLargeBuffer(bytes); }

void FreePixelMemory(void* p) { platform::FreeLargeBuffer(p); }

}  // namespace imagekit
