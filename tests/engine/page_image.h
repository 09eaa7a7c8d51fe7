// Synthetic page images as the page renderer hands them to the image writer, and
// independent-decoder helpers for the writer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image_writer.h"
#include "support/temp_dir.h"

namespace engine::test {

// A page's BMP image: 14-byte file header, 40-byte information header, 24-bit rows
// bottom-up padded to 4 bytes, no resolution. colour(x, y) gives red, green, blue of
// the pixel at x from the left and y from the top.
struct PageImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;

  struct Rgb {
    uint8_t r, g, b;
  };

  PageImage(int w, int h, const std::function<Rgb(int, int)>& colour) : width(w), height(h) {
    const int rowBytes = ((24 * w + 31) / 32) * 4;
    bytes.assign(54 + size_t(rowBytes) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    bytes[26] = 1;
    bytes[28] = 24;
    put32(34, uint32_t(rowBytes) * h);
    for (int y = 0; y < h; ++y) {
      uint8_t* row = bytes.data() + 54 + size_t(h - 1 - y) * rowBytes;
      for (int x = 0; x < w; ++x) {
        const Rgb c = colour(x, y);
        row[3 * x] = c.b;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.r;
      }
    }
  }

  // The page as top-down RGB bytes, as `convert file rgb:-` prints it.
  std::vector<uint8_t> TopDownRgb() const {
    const int rowBytes = ((24 * width + 31) / 32) * 4;
    std::vector<uint8_t> out;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = bytes.data() + 54 + size_t(height - 1 - y) * rowBytes;
      for (int x = 0; x < width; ++x) out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return out;
  }
};

// Eight colour bars over a horizontal gradient: many colours, every row different.
inline PageImage BarsPage(int width = 64, int height = 48) {
  return PageImage(width, height, [=](int x, int y) {
    const int bar = x * 8 / width;
    const uint8_t r = (bar & 4) ? 255 : 0, g = (bar & 2) ? 255 : 0, b = (bar & 1) ? 255 : 0;
    const uint8_t shade = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
    return PageImage::Rgb{uint8_t(r ^ (shade / 2)), uint8_t(g ^ (shade / 3)), uint8_t(b ^ (shade / 4))};
  });
}

inline PageImage SolidPage(int width, int height, PageImage::Rgb colour) {
  return PageImage(width, height, [=](int, int) { return colour; });
}

// The settings of one page in the order the image job sets them.
struct PageSettings {
  int format = IMG_FMT_BMP;
  int bits = 24;
  int grey = 0;
  int multiPage = 0;
  int targetWidth = 0;  // 0: the page's size
  int targetHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  int rotation = 0;
  int dpiX = 72;
  int dpiY = 72;
  int jpegMode = 0;
  int quality = 75;
  int tiffCompression = IMG_TIFF_AUTO;
};

// Setup, the setters in the job's order, Save; returns Save's result.
inline bool WritePage(CImageWriter& writer, PageImage& page, const std::string& path, const PageSettings& s) {
  writer.Setup(page.width, page.height, s.bits, s.grey, 0, 0xFFFFFF, s.format, path.c_str(),
               page.bytes.data(), int(page.bytes.size()), s.multiPage,
               s.targetWidth ? s.targetWidth : page.width, s.targetHeight ? s.targetHeight : page.height);
  writer.SetOutputSize(s.outputWidth, s.outputHeight);
  if (s.rotation != 0) writer.SetRotation(s.rotation);
  writer.SetDpiX(s.dpiX);
  writer.SetDpiY(s.dpiY);
  writer.SetJpegMode(s.jpegMode);
  writer.SetQuality(s.quality);
  writer.SetTiffCompression(s.tiffCompression);
  return writer.Save(path.c_str());
}

inline bool WritePage(PageImage& page, const std::string& path, const PageSettings& s) {
  CImageWriter writer;
  return WritePage(writer, page, path, s);
}

// ImageMagick's identify with a format string, e.g. "%w %h".
inline std::string Identify(const std::string& path, const std::string& format) {
  return fenwolde::test::RunCommand("identify -format '" + format + "' '" + path + "' 2>/dev/null");
}

// The picture decoded by ImageMagick as top-down RGB bytes (Targa files say which
// corner their rows start from; ImageMagick applies that only when asked).
inline std::vector<uint8_t> DecodeRgb(const std::string& path) {
  const std::string out =
      fenwolde::test::RunCommand("convert '" + path + "' -auto-orient -depth 8 rgb:- 2>/dev/null");
  return std::vector<uint8_t>(out.begin(), out.end());
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace engine::test
