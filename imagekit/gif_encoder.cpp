// GIF through giflib. giflib compresses with LZW itself; the uncompressed and
// run-length codings are code streams built here and handed to giflib block by block
// (EGifPutCode), so both stay ordinary GIF files that any LZW decoder reads.
#include <gif_lib.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {
namespace {

constexpr int kMaxCodeWidth = 12;
// Well below 4096 entries: a clear before the table is full keeps every decoder in
// step without relying on how it treats a full table.
constexpr int kClearAtEntry = 4090;

int WriteToStream(GifFileType* gif, const GifByteType* data, int size) {
  return int(std::fwrite(data, 1, size_t(size), static_cast<std::FILE*>(gif->UserData)));
}

struct GifCloser {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct MapFreer {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

// Packs codes of varying width, least significant bit first, into the 255-byte
// sub-blocks of a GIF image and hands each full block to giflib. Borrows gif.
class CodeStreamWriter {
 public:
  CodeStreamWriter(GifFileType* gif, int codeSize) : gif_(gif), codeSize_(codeSize) {}

  void Put(int code, int width) {
    bits_ |= uint32_t(code) << bitCount_;
    bitCount_ += width;
    while (bitCount_ >= 8) {
      AddByte(uint8_t(bits_));
      bits_ >>= 8;
      bitCount_ -= 8;
    }
  }

  // Writes the last partial byte and block and the block terminator.
  bool Finish() {
    if (bitCount_ > 0) AddByte(uint8_t(bits_));
    bits_ = 0;
    bitCount_ = 0;
    if (fill_ > 0) FlushBlock();
    return ok_ && EGifPutCodeNext(gif_, nullptr) == GIF_OK;
  }

 private:
  void AddByte(uint8_t byte) {
    block_[1 + fill_++] = byte;
    if (fill_ == 255) FlushBlock();
  }

  void FlushBlock() {
    block_[0] = uint8_t(fill_);
    const int result =
        first_ ? EGifPutCode(gif_, codeSize_, block_.data()) : EGifPutCodeNext(gif_, block_.data());
    ok_ = ok_ && result == GIF_OK;
    first_ = false;
    fill_ = 0;
  }

  GifFileType* gif_;
  int codeSize_;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  std::array<GifByteType, 256> block_{};
  int fill_ = 0;
  bool first_ = true;
  bool ok_ = true;
};

// Every pixel its own code, with a clear code before the decoder's table would grow
// enough to widen the codes: each code keeps codeSize + 1 bits.
class UncompressedCoder {
 public:
  UncompressedCoder(CodeStreamWriter& out, int codeSize)
      : out_(out), width_(codeSize + 1), clear_(1 << codeSize), codesPerClear_((1 << codeSize) - 2) {
    out_.Put(clear_, width_);
  }

  void Pixel(uint8_t index) {
    if (sinceClear_ == codesPerClear_) {
      out_.Put(clear_, width_);
      sinceClear_ = 0;
    }
    out_.Put(index, width_);
    ++sinceClear_;
  }

  void End() { out_.Put(clear_ + 1, width_); }

 private:
  CodeStreamWriter& out_;
  int width_;
  int clear_;
  int codesPerClear_;
  int sinceClear_ = 0;
};

// Codes only runs of one colour. It follows the decoder's string table as the decoder
// builds it (each code after the first adds the previous string plus the first pixel of
// the current one), remembers which entries are runs of one colour, and sends each run
// as the longest known run codes, growing the known runs by one pixel with every code.
class RunLengthCoder {
 public:
  RunLengthCoder(CodeStreamWriter& out, int codeSize)
      : out_(out),
        codeSize_(codeSize),
        clear_(1 << codeSize),
        width_(codeSize + 1),
        runs_(size_t(1) << codeSize) {
    Clear();
  }

  void Pixel(uint8_t index) {
    if (runLength_ > 0 && index == runPixel_) {
      ++runLength_;
      return;
    }
    SendRun();
    runPixel_ = index;
    runLength_ = 1;
  }

  void End() {
    SendRun();
    out_.Put(clear_ + 1, width_);
  }

 private:
  void Clear() {
    out_.Put(clear_, width_);  // the decoder still reads at the current width
    width_ = codeSize_ + 1;
    nextCode_ = clear_ + 2;
    afterClear_ = true;
    previousIsRun_ = false;
    for (auto& lengths : runs_) lengths.clear();
  }

  void SendRun() {
    int left = runLength_;
    while (left > 0) {
      // The longest run of this colour the table holds that fits; a single pixel is its
      // own root code.
      int length = 1;
      int code = runPixel_;
      const auto& known = runs_[runPixel_];
      if (auto it = known.upper_bound(left); it != known.begin()) {
        --it;
        length = it->first;
        code = it->second;
      }
      // The entry the decoder is about to make, sent before it exists (the LZW
      // "KwKwK" case): the previous run plus one more pixel.
      if (!afterClear_ && previousIsRun_ && previousPixel_ == runPixel_ && previousLength_ + 1 <= left &&
          previousLength_ + 1 > length) {
        length = previousLength_ + 1;
        code = nextCode_;
      }
      Send(code, length);
      left -= length;
    }
    runLength_ = 0;
  }

  void Send(int code, int length) {
    out_.Put(code, width_);
    if (!afterClear_) {
      if (previousIsRun_ && previousPixel_ == runPixel_)
        runs_[runPixel_].emplace(previousLength_ + 1, nextCode_);
      ++nextCode_;
      if (nextCode_ == (1 << width_) && width_ < kMaxCodeWidth) ++width_;
    }
    afterClear_ = false;
    previousIsRun_ = true;
    previousPixel_ = runPixel_;
    previousLength_ = length;
    if (nextCode_ >= kClearAtEntry) Clear();
  }

  CodeStreamWriter& out_;
  int codeSize_;
  int clear_;
  int width_;
  int nextCode_ = 0;
  bool afterClear_ = true;
  bool previousIsRun_ = false;
  uint8_t previousPixel_ = 0;
  int previousLength_ = 0;
  std::vector<std::map<int, int>> runs_;  // per colour: run length -> code
  uint8_t runPixel_ = 0;
  int runLength_ = 0;
};

template <typename Coder>
bool WriteOwnCodeStream(const Image& image, GifFileType* gif, int codeSize, std::vector<uint8_t>& row) {
  CodeStreamWriter out(gif, codeSize);
  Coder coder(out, codeSize);
  for (int top = 0; top < image.Height(); ++top) {
    UnpackIndices(image, StoredRowFromTop(image, top), row.data());
    for (uint8_t index : row) coder.Pixel(index);
  }
  coder.End();
  return out.Finish();
}

bool WriteLzw(const Image& image, GifFileType* gif, std::vector<uint8_t>& row) {
  for (int top = 0; top < image.Height(); ++top) {
    UnpackIndices(image, StoredRowFromTop(image, top), row.data());
    if (EGifPutLine(gif, row.data(), image.Width()) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

bool WriteGif(const Image& image, std::FILE* out, GifCoding coding) {
  if (!image.IsValid() || image.Bpp() > 8 || image.Width() > 65535 || image.Height() > 65535) return false;
  const int colours = 1 << image.Bpp();
  std::vector<GifColorType> table;
  for (const PaletteEntry& e : image.Palette()) table.push_back(GifColorType{e.red, e.green, e.blue});
  std::unique_ptr<ColorMapObject, MapFreer> map(GifMakeMapObject(colours, table.data()));
  if (!map) return false;

  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(out, WriteToStream, &error));
  if (!gif) return false;
  if (EGifPutScreenDesc(gif.get(), image.Width(), image.Height(), image.Bpp(), 0, map.get()) != GIF_OK ||
      EGifPutImageDesc(gif.get(), 0, 0, image.Width(), image.Height(), false, nullptr) != GIF_OK) {
    return false;
  }
  // LZW's smallest code size is 2, also for two colours.
  const int codeSize = image.Bpp() < 2 ? 2 : image.Bpp();
  std::vector<uint8_t> row(size_t(image.Width()));
  bool written = false;
  switch (coding) {
    case GifCoding::Lzw:
      written = WriteLzw(image, gif.get(), row);
      break;
    case GifCoding::Uncompressed:
      written = WriteOwnCodeStream<UncompressedCoder>(image, gif.get(), codeSize, row);
      break;
    case GifCoding::RunLength:
      written = WriteOwnCodeStream<RunLengthCoder>(image, gif.get(), codeSize, row);
      break;
  }
  // Closing writes the trailer; the stream is ours, so giflib does not close it.
  written = EGifCloseFile(gif.release(), &error) == GIF_OK && written;
  return written && FinishStream(out);
}

}  // namespace imagekit
