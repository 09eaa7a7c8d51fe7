// The kit's file encoders. Each writes one image to an open stream and returns true
// only when the whole file was written. They never close the stream.
// SaveImageFile wraps the stream handling for a path.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "imagekit/image.h"

namespace imagekit {

enum class JpegCoding { Progressive, Baseline, BaselineOptimised };
enum class GifCoding { Lzw, Uncompressed, RunLength };
enum class Jpeg2000Kind { Jp2File, CodeStream };

struct JpegOptions {
  int quality = 75;  // IJG scale 1..100
  JpegCoding coding = JpegCoding::Progressive;
};

// Each takes 1/4/8-bit palette images and 24-bit images where the format allows and
// converts to the nearest depth the format holds otherwise (documented per encoder).
bool WriteBmp(const Image& image, std::FILE* out);
bool WriteJpeg(const Image& image, std::FILE* out, const JpegOptions& options);  // grey palette -> 1 component
bool WritePng(const Image& image, std::FILE* out);
bool WriteGif(const Image& image, std::FILE* out, GifCoding coding);             // palette images only
bool WritePcx(const Image& image, std::FILE* out);
bool WriteTga(const Image& image, std::FILE* out);
bool WriteRas(const Image& image, std::FILE* out);
// rate: target size of the code stream as a share of the uncompressed size (0..1];
// 1.0 is the largest file.
bool WriteJpeg2000(const Image& image, std::FILE* out, Jpeg2000Kind kind, double rate);

// Opens path with "wb", runs encode, flushes and closes. On any failure the file is
// removed so that no partly written file is left looking complete; returns false.
bool SaveImageFile(const std::string& path, const std::function<bool(std::FILE*)>& encode);

}  // namespace imagekit
