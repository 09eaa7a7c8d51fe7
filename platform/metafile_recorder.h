// A small recorder of drawing calls into a Windows enhanced metafile (EMF) or a
// classic Windows metafile (WMF): the calls a page writer needs to paint a background
// rectangle and stretch a device-independent bitmap into the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/screen_metrics.h"

namespace platform {

// Rectangle in the picture's units (pixels of the reference device, or 0.01 mm for
// an enhanced metafile's frame).
struct MetaRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Graphic object handle: created pens and brushes get small positive numbers; stock
// objects carry the top bit (as in an enhanced metafile).
using MetaObject = uint32_t;
constexpr MetaObject kStockWhiteBrush = 0x80000000u;
constexpr MetaObject kStockBlackPen = 0x80000007u;
constexpr MetaObject kNoObject = 0;

constexpr int kPenSolid = 0;                     // PS_SOLID
constexpr int kStretchColorOnColor = 3;          // COLORONCOLOR
constexpr uint32_t kDibRgbColors = 0;            // DIB_RGB_COLORS
constexpr uint32_t kRopSourceCopy = 0x00CC0020;  // SRCCOPY

// Records into an open file as the calls arrive; Close completes the header. The file is
// borrowed: written through a stream of the recorder's own, at its start (the header's
// fields are written back at their fixed offsets), and left open. Whoever made the file
// removes it when Close fails or is never called, so that no partly written picture is
// left.
// A device context starts with the stock black pen and white brush selected.
// One thread at a time.
class MetafileRecorder {
 public:
  // An enhanced metafile: frame in 0.01 mm, description as CreateEnhMetaFile takes it
  // (application name, '\0', picture name, '\0', '\0'), the reference screen's size.
  // Null when no stream can be made over fd.
  static std::unique_ptr<MetafileRecorder> CreateEnhanced(int fd, const MetaRect& frame,
                                                          const std::string& description,
                                                          const ScreenMetrics& reference);
  // A classic metafile (16-bit coordinates, no frame). Null when no stream can be made
  // over fd.
  static std::unique_ptr<MetafileRecorder> CreateClassic(int fd);

  ~MetafileRecorder();  // an unclosed recording is dropped
  MetafileRecorder(const MetafileRecorder&) = delete;
  MetafileRecorder& operator=(const MetafileRecorder&) = delete;

  // colour: Windows colour value (red in the low byte, then green, then blue).
  MetaObject CreatePen(int style, int width, uint32_t colour);
  MetaObject CreateSolidBrush(uint32_t colour);
  // Selects a pen or brush; returns the one of the same kind selected before
  // (kNoObject for an unknown object).
  MetaObject SelectObject(MetaObject object);
  bool DeleteObject(MetaObject object);
  bool Rectangle(int left, int top, int right, int bottom);
  // Returns the previous mode.
  int SetStretchBltMode(int mode);
  // Draws the bitmap's source rectangle into the destination rectangle. bitmapInfo is
  // a BITMAPINFOHEADER with its colour table, bits the rows it describes.
  bool StretchDIBits(int xDest, int yDest, int widthDest, int heightDest, int xSrc, int ySrc, int widthSrc,
                     int heightSrc, const uint8_t* bits, size_t bitsBytes, const uint8_t* bitmapInfo,
                     size_t bitmapInfoBytes, uint32_t usage, uint32_t rop);

  // Writes the end record and the completed header and closes the recorder's stream.
  // False when any call failed to record or a write failed.
  bool Close();

 private:
  enum class Kind { Enhanced, Classic };
  struct ObjectRecord {
    MetaObject handle = kNoObject;
    bool isPen = false;
    uint32_t slot = 0;  // index in the picture's object table
    bool live = false;
  };

  MetafileRecorder(Kind kind, std::FILE* file);
  void Write(const std::vector<uint8_t>& record);
  void AddBounds(int left, int top, int right, int bottom);
  uint32_t AllocateSlot();
  ObjectRecord* Find(MetaObject handle);
  // Classic metafiles cannot name stock objects: an equivalent object is created.
  bool SelectStockInClassic(MetaObject stock);

  Kind kind_;
  std::FILE* file_;  // owned; the stream over the borrowed file
  bool ok_ = true;
  uint32_t records_ = 0;
  uint64_t bytes_ = 0;
  uint32_t largestRecordWords_ = 0;
  std::vector<ObjectRecord> objects_;
  std::vector<bool> slots_;  // object table, true where in use
  uint32_t mostSlots_ = 0;
  MetaObject nextHandle_ = 1;
  MetaObject selectedPen_ = kStockBlackPen;
  MetaObject selectedBrush_ = kStockWhiteBrush;
  int stretchMode_ = 1;  // BLACKONWHITE
  bool hasBounds_ = false;
  MetaRect bounds_;
};

}  // namespace platform
