// The imaging kit's error texts (Image::LastError), word for word as callers compare them;
// the bitmap import refuses with the same texts as the image's own creation.
#pragma once

namespace imagekit {

inline constexpr const char* kMessageBadSize = "CxImage::Create : width and height must be greater than zero";
inline constexpr const char* kMessageTooLarge = "CXIMAGE_MAX_MEMORY exceeded";
inline constexpr const char* kMessageNoMemory = "CxImage::Create can't allocate memory";

}  // namespace imagekit
