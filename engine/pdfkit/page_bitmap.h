// The page raster that becomes a BMP file image in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/large_buffer.h"
#include "splash/SplashTypes.h"

namespace pdfkit {

// A raster held in one buffer that starts with the 54 bytes of a BMP file header and
// BITMAPINFOHEADER, followed by the rows and 102400 spare bytes. Once the page is
// drawn, PageBmpImage() turns the same buffer into a complete bottom-up BMP image
// (rows padded to 4 bytes) without a second page-sized allocation.
//
// Colour modes are poppler's first four: splashModeMono1 (1 bit), splashModeMono8
// (8-bit grey), splashModeRGB8 and splashModeBGR8 (3 bytes a pixel). Only BGR rasters
// are handed on as images.
//
// Owns its buffer and alpha plane. One thread at a time.
// The constructor throws std::bad_alloc when memory runs out or the size cannot be
// held in one allocation.
class SplashBitmap {
 public:
  static constexpr int kHeaderSize = 54;  // the BMP file and information headers
  // 100 KiB after the rows, as the page bitmap has always been laid out: room a later
  // page of a slightly larger size takes without a new allocation (Resize).
  static constexpr int kSpareBytes = 102400;
  static constexpr int kConvertedMarker = 888;

  SplashBitmap(int width, int height, int rowPad, SplashColorMode mode, bool withAlpha, bool topDown);
  ~SplashBitmap();
  SplashBitmap(const SplashBitmap&) = delete;
  SplashBitmap& operator=(const SplashBitmap&) = delete;

  // Writes count pixels of top-down row y, from pixel x on, to `to`, made from the drawn
  // ones at `from` (3 bytes a pixel each; the two never overlap).
  using RowStep = std::function<void(int y, int x, int count, const uint8_t* from, uint8_t* to)>;
  // Makes the BMP image of a finished top-down BGR page out of the rows another raster
  // drew, in their own block: `rows` holds height rows at the BMP's stride (BmpStride),
  // which must be at least kHeaderSize (else std::invalid_argument). The rows are turned
  // bottom-up within the block, each made by finishRow on the way, padding zeroed. Then
  // stepsDone (if any) runs, where the caller releases what finishRow used, and the block
  // grows by the headers, or to keepBytes if that is more (room the caller knows to be
  // free behind it), where it is or remapped as the allocator can: the page never exists
  // twice. The result is converted already (bmpMarker is kConvertedMarker) and has no
  // alpha plane. Throws std::bad_alloc, having released rows, when the block cannot grow.
  static std::unique_ptr<SplashBitmap> AdoptPageRows(platform::LargeBuffer rows, int width, int height,
                                                     const RowStep& finishRow,
                                                     const std::function<void()>& stepsDone = {},
                                                     size_t keepBytes = 0);
  // Bytes a BMP row of a 3-byte raster of this width takes: 3 x width rounded up to 4.
  static int64_t BmpStride(int width) { return (int64_t{width} * 3 + 3) / 4 * 4; }

  // 0 while the rows are in raster layout, kConvertedMarker once converted. The owner
  // sets it back to 0 when it paints a new page into the same raster.
  int bmpMarker = 0;

  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  // Bytes per row in raster layout; negative for a bottom-up raster.
  int getRowSize() const { return rowSize_; }
  SplashColorMode getMode() const { return mode_; }
  // Row 0 of the raster layout (the top row of a top-down raster).
  uint8_t* getDataPtr() { return data_; }
  uint8_t* getAlphaPtr() { return alpha_.get(); }

  // Converts the buffer into the BMP layout on the first call and returns its start;
  // later calls return the same pointer at once. The image is PageBmpSize() bytes and
  // stays valid until the raster is destroyed or reused for another page.
  uint8_t* PageBmpImage();
  // 54 + height x padded row, before and after the conversion.
  int PageBmpSize() const;

  // Lays the raster out anew for width x height (same row pad, mode and orientation)
  // in its present allocation when that holds headers and rows (the spare room may
  // shrink); false, changing nothing, when it does not or the raster has an alpha
  // plane. The rows hold no defined content afterwards; bmpMarker is 0. Throws
  // std::bad_alloc, changing nothing, for a size no BMP image can describe.
  bool Resize(int width, int height);

  // For a writer that fills the BMP layout directly instead of the raster layout:
  // the place of row y (0 = top of the page) in the BMP image, BmpRowBytes() long,
  // padding included. MarkConverted() then tells PageBmpImage() that the rows are
  // already in place.
  uint8_t* BmpRow(int y) { return bmpBuffer_.get() + kHeaderSize + size_t(height_ - 1 - y) * PaddedRow(); }
  int BmpRowBytes() const { return PaddedRow(); }
  void MarkConverted() { bmpMarker = kConvertedMarker; }

  // Colour of a pixel in raster layout as red, green, blue (mode 0: 255 when set,
  // else 0; mode 1: one grey byte). Writes nothing outside the raster.
  void readPixel(int x, int y, SplashColorPtr pixel) const;
  // Alpha byte of a pixel; no range check.
  uint8_t readAlpha(int x, int y) const { return alpha_[static_cast<size_t>(y) * width_ + x]; }

  // Writes the file and information headers for a rows-bottom-up image.
  static void writeBmpHeaders(uint8_t* destination, int bitsPerPixel, int width, int height, int rowSize);

 private:
  struct RowLayout {
    int rowSize;         // raster-layout bytes a row, padded to the row pad; -1 for none
    int64_t imageBytes;  // the rows at the BMP's 4-byte stride
  };
  // A converted BGR raster over buffer, capacity bytes that hold the headers and the rows.
  SplashBitmap(platform::LargeBuffer buffer, int width, int height, int64_t capacity);

  // The layout of a width x height raster; throws bad_alloc for one that no BMP image can
  // describe. Changes nothing.
  RowLayout Layout(int width, int height) const;
  // Points data at the rows and writes the headers for the present layout.
  void PlaceRows();
  int PaddedRow() const { return (AbsRowSize() + 3) / 4 * 4; }
  int AbsRowSize() const { return rowSize_ < 0 ? -rowSize_ : rowSize_; }

  platform::LargeBuffer bmpBuffer_;  // huge pages: kept across pages, faulted in once
  int64_t capacity_ = 0;             // bytes in bmpBuffer_
  int width_ = 0;
  int height_ = 0;
  int rowSize_ = 0;
  SplashColorMode mode_;
  int rowPad_;
  bool topDown_;
  uint8_t* data_;
  std::unique_ptr<uint8_t[]> alpha_;
};

}  // namespace pdfkit
