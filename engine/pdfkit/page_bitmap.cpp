#include "engine/pdfkit/page_bitmap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/bmp_layout.h"

namespace pdfkit {
namespace {

static_assert(SplashBitmap::kHeaderSize == platform::bmp::kHeaderBytes);

// Raster-layout bytes per row before padding to the row pad; -1 for a width no row
// can hold.
int64_t RowBytes(int width, SplashColorMode mode) {
  if (width <= 0) return -1;
  switch (mode) {
    case splashModeMono1:
      return (int64_t{width} + 7) / 8;
    case splashModeMono8:
      return width;
    default:
      return width > 715827882 ? -1 : int64_t{width} * 3;
  }
}

int BitsPerPixel(SplashColorMode mode) {
  switch (mode) {
    case splashModeMono1:
      return 1;
    case splashModeMono8:
      return 8;
    default:
      return 24;
  }
}

int64_t PaddedRowFor(int rowSize) { return (int64_t{rowSize < 0 ? -rowSize : rowSize} + 3) / 4 * 4; }

std::unique_ptr<uint8_t[]> Allocate(int64_t bytes) {
  if (bytes <= 0) return nullptr;
  uint8_t* p = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
  if (!p) throw std::bad_alloc();
  return std::unique_ptr<uint8_t[]>(p);
}

}  // namespace

SplashBitmap::SplashBitmap(int width, int height, int rowPad, SplashColorMode mode, bool withAlpha,
                           bool topDown)
    : mode_(mode), rowPad_(rowPad), topDown_(topDown) {
  const RowLayout layout = Layout(width, height);
  width_ = width;
  height_ = height;
  rowSize_ = layout.rowSize;
  capacity_ = layout.imageBytes + kHeaderSize + kSpareBytes;
  bmpBuffer_ = platform::MakeLargeBuffer(size_t(capacity_));
  PlaceRows();
  if (withAlpha) {
    const int64_t alphaBytes = int64_t{width} * height;
    if (alphaBytes > INT_MAX) throw std::bad_alloc();
    alpha_ = Allocate(alphaBytes);
  }
}

SplashBitmap::SplashBitmap(platform::LargeBuffer buffer, int width, int height, int64_t capacity)
    : bmpBuffer_(std::move(buffer)), capacity_(capacity), mode_(splashModeBGR8), rowPad_(1), topDown_(true) {
  const RowLayout layout = Layout(width, height);
  width_ = width;
  height_ = height;
  rowSize_ = layout.rowSize;
  PlaceRows();
  bmpMarker = kConvertedMarker;
}

std::unique_ptr<SplashBitmap> SplashBitmap::AdoptPageRows(platform::LargeBuffer rows, int width, int height,
                                                          const RowStep& finishRow,
                                                          const std::function<void()>& stepsDone,
                                                          size_t keepBytes) {
  const size_t stride = size_t(BmpStride(width));
  const size_t pixelBytes = size_t(width) * 3;
  const ptrdiff_t count = height > 0 ? height : 0;
  if (stride < size_t(kHeaderSize))
    throw std::invalid_argument("rows too short to make room for the headers");
  uint8_t* block = rows.get();

  // Rows i and j = height - 1 - i change places, each moving kHeaderSize bytes further
  // on. Row j lands on row i's place and the first kHeaderSize bytes of row i + 1, which
  // are kept aside until row i + 1's turn; row i, through a spare row, lands on row j's
  // place and the head of row j + 1, which has moved already. The step reads from the
  // drawn rows (and the kept head) and writes the moved ones. Row 0 alone would reach
  // past the block: it waits in its spare row until the block has grown, by then
  // without what the steps held (stepsDone), so that the block can grow where it is
  // rather than be copied.
  constexpr int kHeadPixels = kHeaderSize / 3;
  static_assert(kHeadPixels * 3 == kHeaderSize, "the kept head is whole pixels");
  auto finish = [&](ptrdiff_t y, const uint8_t* headFrom, const uint8_t* from, uint8_t* to) {
    finishRow(int(y), 0, kHeadPixels, headFrom, to);
    finishRow(int(y), kHeadPixels, width - kHeadPixels, from + kHeaderSize, to + kHeaderSize);
    std::memset(to + pixelBytes, 0, stride - pixelBytes);
  };
  std::vector<uint8_t> top(stride);
  std::vector<uint8_t> upper(stride);
  std::vector<uint8_t> lower(stride);
  uint8_t head[kHeaderSize];
  for (ptrdiff_t i = 0, j = count - 1; i <= j; ++i, --j) {
    uint8_t* const moving = i == 0 ? top.data() : upper.data();
    const uint8_t* const source = block + i * stride;
    finish(i, i > 0 ? head : source, source, moving);
    if (i + 1 < j) std::memcpy(head, block + (i + 1) * stride, kHeaderSize);
    if (i < j) {
      uint8_t* const place = block + kHeaderSize + i * stride;
      const uint8_t* const lowerSource = block + j * stride;
      if (j > i + 1) {
        finish(j, lowerSource, lowerSource, place);
      } else {  // the place overlaps the row's own start
        finish(j, lowerSource, lowerSource, lower.data());
        std::memcpy(place, lower.data(), stride);
      }
    }
    if (i > 0) std::memcpy(block + kHeaderSize + j * stride, moving, stride);
  }
  if (stepsDone) stepsDone();
  const size_t imageBytes = kHeaderSize + size_t(count) * stride;
  const size_t blockBytes = std::max(imageBytes, keepBytes);
  platform::ResizeLargeBuffer(rows, blockBytes);
  if (count > 0) std::memcpy(rows.get() + kHeaderSize + (count - 1) * stride, top.data(), stride);
  return std::unique_ptr<SplashBitmap>(new SplashBitmap(std::move(rows), width, height, int64_t(blockBytes)));
}

SplashBitmap::RowLayout SplashBitmap::Layout(int width, int height) const {
  int64_t rowSize = RowBytes(width, mode_);
  if (rowSize > 0 && rowPad_ > 1) rowSize = (rowSize + rowPad_ - 1) / rowPad_ * rowPad_;
  const int checkedRowSize = rowSize > INT_MAX ? -1 : static_cast<int>(rowSize);
  // The image size goes into 32-bit header fields and PageBmpSize(); a raster whose
  // BMP image cannot be described there is as impossible as one memory cannot hold.
  const int64_t imageBytes = int64_t{height > 0 ? height : 0} * PaddedRowFor(checkedRowSize);
  if (imageBytes > INT_MAX - kHeaderSize) throw std::bad_alloc();
  return {checkedRowSize, imageBytes};
}

void SplashBitmap::PlaceRows() {
  data_ = bmpBuffer_.get() + kHeaderSize;
  writeBmpHeaders(bmpBuffer_.get(), BitsPerPixel(mode_), width_, height_, rowSize_);
  if (!topDown_ && rowSize_ > 0 && height_ > 0) {
    data_ += int64_t{rowSize_} * (height_ - 1);
    rowSize_ = -rowSize_;
  }
}

bool SplashBitmap::Resize(int width, int height) {
  if (alpha_) return false;
  const RowLayout layout = Layout(width, height);
  // Nothing reads the spare room, so a larger page may use it.
  if (layout.imageBytes + kHeaderSize > capacity_) return false;
  width_ = width;
  height_ = height;
  rowSize_ = layout.rowSize;
  PlaceRows();
  bmpMarker = 0;
  return true;
}

SplashBitmap::~SplashBitmap() = default;

void SplashBitmap::writeBmpHeaders(uint8_t* destination, int bitsPerPixel, int width, int height,
                                   int rowSize) {
  const uint32_t imageBytes = static_cast<uint32_t>(int64_t{height} * PaddedRowFor(rowSize));
  platform::bmp::WriteFileHeader(destination, kHeaderSize + imageBytes, kHeaderSize);
  platform::bmp::WriteInfoHeader(destination + platform::bmp::kFileHeaderBytes,
                                 {.width = static_cast<uint32_t>(width),
                                  .height = static_cast<uint32_t>(height),
                                  .bitCount = static_cast<uint32_t>(bitsPerPixel),
                                  .imageBytes = imageBytes});
}

int SplashBitmap::PageBmpSize() const {
  return kHeaderSize + static_cast<int>(int64_t{height_} * PaddedRowFor(rowSize_));
}

uint8_t* SplashBitmap::PageBmpImage() {
  if (bmpMarker == kConvertedMarker) return bmpBuffer_.get();
  const size_t len = AbsRowSize();
  const size_t padded = PaddedRow();
  uint8_t* rows = bmpBuffer_.get() + kHeaderSize;
  std::vector<uint8_t> spare(padded);

  // Spread the rows to the padded stride, last row first, so that no row is overwritten
  // before it has moved.
  if (padded > len && height_ > 0) {
    for (int i = height_ - 1; i > 0; --i) std::memmove(rows + i * padded, rows + i * len, len);
    // The padding would otherwise keep bytes of other rows, or of memory never written
    // after the last one, and they end up in files.
    for (int i = 0; i < height_; ++i) std::memset(rows + i * padded + len, 0, padded - len);
  }
  bmpMarker = kConvertedMarker;
  data_ = rows;
  // BMP rows run bottom-up.
  for (int i = 0; i < height_ / 2; ++i) {
    uint8_t* top = rows + size_t(i) * padded;
    uint8_t* bottom = rows + size_t(height_ - 1 - i) * padded;
    std::memcpy(spare.data(), top, padded);
    std::memcpy(top, bottom, padded);
    std::memcpy(bottom, spare.data(), padded);
  }
  return bmpBuffer_.get();
}

void SplashBitmap::readPixel(int x, int y, SplashColorPtr pixel) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const uint8_t* row = data_ + int64_t{y} * rowSize_;
  switch (mode_) {
    case splashModeMono1:
      pixel[0] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      break;
    case splashModeMono8:
      pixel[0] = row[x];
      break;
    case splashModeRGB8:
      std::memcpy(pixel, row + 3 * x, 3);
      break;
    default:
      pixel[0] = row[3 * x + 2];
      pixel[1] = row[3 * x + 1];
      pixel[2] = row[3 * x];
      break;
  }
}

}  // namespace pdfkit
