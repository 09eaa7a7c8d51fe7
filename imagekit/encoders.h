// The kit's file encoders. Each writes one image to an open stream and returns true
// only when the whole file was written (a failed write, a full disk included, gives
// false). They never close the stream and never change the image. Any thread may call
// them, one image and stream per call.
// SaveImageFile wraps the stream handling for an open file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "imagekit/image.h"

namespace imagekit {

enum class JpegCoding { Progressive, Baseline, BaselineOptimised };
enum class GifCoding { Lzw, Uncompressed, RunLength };
enum class Jpeg2000Kind { Jp2File, CodeStream };

struct JpegOptions {
  int quality = 75;  // IJG scale 1..100; values outside are clamped
  JpegCoding coding = JpegCoding::Progressive;
};

// Every encoder refuses an empty image. "Grey" below means an 8-bit image whose palette
// is the ramp i -> (i, i, i) (Image::IsGrey).

// The device-independent bitmap's information header (BITMAPINFOHEADER, positive
// height: bottom-up rows) followed by the colour table, as a BMP file and a metafile's
// stretched bitmap both carry it.
std::vector<uint8_t> BitmapInfo(const Image& image);
// 1/4/8 bits with their palette, or 24 bits; pixels per metre from the resolution.
bool WriteBmp(const Image& image, std::FILE* out);
// Grey: one component; anything else three (palette images through their palette).
// JFIF density in dots per inch.
bool WriteJpeg(const Image& image, std::FILE* out, const JpegOptions& options);
// 1/4/8-bit palette, grey, or 24-bit true colour; pHYs in pixels per metre.
bool WritePng(const Image& image, std::FILE* out);
// 1/4/8-bit palette images only (false for 24 bits). GIF keeps no resolution.
bool WriteGif(const Image& image, std::FILE* out, GifCoding coding);
// 1 bit in one plane, 4 bits in four planes, 8 bits with the 256-colour palette at the
// end, 24 bits in three planes; run-length coded; dots per inch in the header.
bool WritePcx(const Image& image, std::FILE* out);
// Grey as a grey image, other palette images as an 8-bit colour-mapped image, 24 bits
// as true colour; uncompressed. Targa keeps no resolution.
bool WriteTga(const Image& image, std::FILE* out);
// Palette images as 8 bits with a colour map (grey gets the ramp), 24 bits as blue,
// green, red. Sun raster keeps no resolution.
bool WriteRas(const Image& image, std::FILE* out);
// Grey: one component; anything else three. rate: target size of the code stream as a
// share of the uncompressed size (0..1]; 1.0 (or more) is lossless and the largest file.
bool WriteJpeg2000(const Image& image, std::FILE* out, Jpeg2000Kind kind, double rate);

// Runs encode on a stream of its own over the open file fd (borrowed, written from its
// position), then flushes and closes that stream. False when no stream can be made, encode
// returns false or throws, or the flush or close fails; whoever made the file removes it
// then, so that no partly written file is left looking complete.
bool SaveImageFile(int fd, const std::function<bool(std::FILE*)>& encode);

}  // namespace imagekit
