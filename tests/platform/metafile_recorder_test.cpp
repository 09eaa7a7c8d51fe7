/*
 * Tests the metafile recorder by drawing one small page, a white rectangle and a 24-bit bitmap,
 * into enhanced and classic metafiles. The tests then walk the written bytes record by record
 * against each format's layout and hand the files to outside converters to show they are readable.
 * DrawPage drives the recorder the same way for every test, and CheckEmfStructure returns each
 * enhanced record's offset so that tests can inspect single fields. Further tests cover failure:
 * no file descriptor, a device whose writes fail, coordinates past 16 bits, and the global screen
 * metrics.
 */
#include "platform/metafile_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/screen_metrics.h"
#include "support/open_file.h"
#include "support/temp_dir.h"

namespace {

using platform::MetafileRecorder;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// Both formats store little-endian values: U16 puts the low byte first (bytes 01 02 give 0x0201),
// and U32 joins two such halves the same way.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
int32_t I32(const std::vector<uint8_t>& b, size_t at) { return int32_t(U32(b, at)); }

// A width x height 24-bit bitmap: information header and rows (blue, green, red).
struct TestBitmap {
  std::vector<uint8_t> info = std::vector<uint8_t>(40, 0);
  std::vector<uint8_t> bits;
  TestBitmap(int width, int height) {
    // Each row is padded to a multiple of 4 bytes: a width of 10 gives 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes of which 30 carry pixels.
    const int rowBytes = ((24 * width + 31) / 32) * 4;
    // The header fields are the size (40) at 0, the width at 4, the height at 8, the planes at 12
    // and the bit count at 14; the zero fill leaves the compression uncompressed.
    info[0] = 40;
    for (int i = 0; i < 4; ++i) {
      info[4 + i] = uint8_t(width >> (8 * i));
      info[8 + i] = uint8_t(height >> (8 * i));
    }
    info[12] = 1;
    info[14] = 24;
    bits.assign(size_t(rowBytes) * height, 0);
    // With a positive height the rows run bottom-up, so the first row in memory is the bottom row,
    // and byte 3x+2 is red.
    for (int x = 0; x < width; ++x) bits[3 * x + 2] = 255;  // bottom row red
  }
};

// Draws what the page writer draws: a white background rectangle and the bitmap.
bool DrawPage(MetafileRecorder& r, int width, int height) {
  const TestBitmap bitmap(width, height);
  const auto pen = r.CreatePen(platform::kPenSolid, 1, 0xFFFFFF);
  const auto brush = r.CreateSolidBrush(0xFFFFFF);
  const auto oldPen = r.SelectObject(pen);
  const auto oldBrush = r.SelectObject(brush);
  // A fresh recorder has the stock black pen and white brush selected, and SelectObject returns
  // the object it replaces.
  EXPECT_EQ(oldPen, platform::kStockBlackPen);
  EXPECT_EQ(oldBrush, platform::kStockWhiteBrush);
  r.Rectangle(0, 0, width, height);
  // Selecting the old objects back must return the custom ones, which proves they were selected,
  // and it also frees them before they are deleted.
  EXPECT_EQ(r.SelectObject(oldPen), pen);
  EXPECT_EQ(r.SelectObject(oldBrush), brush);
  EXPECT_TRUE(r.DeleteObject(pen));
  EXPECT_TRUE(r.DeleteObject(brush));
  EXPECT_EQ(r.SetStretchBltMode(platform::kStretchColorOnColor), 1);
  r.StretchDIBits(0, 0, width, height, 0, 0, width, height, bitmap.bits.data(), bitmap.bits.size(),
                  bitmap.info.data(), bitmap.info.size(), platform::kDibRgbColors, platform::kRopSourceCopy);
  // Close's result shows whether every write reached the file, which the /dev/full test relies on.
  return r.Close();
}

// Walks every record of an enhanced metafile against the format's rules; returns the
// records by type (offset of each) and fails the test on any breach.
std::multimap<uint32_t, size_t> CheckEmfStructure(const std::vector<uint8_t>& f) {
  std::multimap<uint32_t, size_t> records;
  EXPECT_GE(f.size(), 108u);
  // Stops here so that the fixed header offsets read below stay inside the buffer.
  if (f.size() < 108) return records;
  EXPECT_EQ(U32(f, 0), 1u) << "first record is the header";
  EXPECT_EQ(U32(f, 40), 0x464D4520u) << "signature";
  EXPECT_EQ(U32(f, 44), 0x10000u) << "version";
  EXPECT_EQ(U32(f, 48), f.size()) << "nBytes";
  // Fixed record sizes of the types the recorder writes; 0 = variable.
  const std::map<uint32_t, uint32_t> known = {{1, 0},   {14, 20}, {21, 12}, {37, 12}, {38, 28},
                                              {39, 24}, {40, 12}, {43, 24}, {81, 0}};
  size_t at = 0;
  uint32_t count = 0;
  while (at < f.size()) {
    EXPECT_LE(at + 8, f.size()) << "record header at " << at;
    // Both breaks stop the walk when a record would run past the end, or when a size under 8 would
    // keep the loop from moving on.
    if (at + 8 > f.size()) break;
    const uint32_t type = U32(f, at);
    const uint32_t size = U32(f, at + 4);
    EXPECT_TRUE(known.count(type)) << "type " << type;
    EXPECT_EQ(size % 4, 0u) << "type " << type;
    EXPECT_GE(size, 8u);
    if (known.count(type) && known.at(type) != 0) {
      EXPECT_EQ(size, known.at(type)) << "type " << type;
    }
    EXPECT_LE(at + size, f.size());
    if (size < 8 || at + size > f.size()) break;
    if (type == 81) {  // StretchDIBits: bitmap parts inside the record
      // These offsets count from the start of the record: the bitmap header must come before the
      // pixels, and the pixels must end the record.
      const uint32_t offBmi = U32(f, at + 48), cbBmi = U32(f, at + 52);
      const uint32_t offBits = U32(f, at + 56), cbBits = U32(f, at + 60);
      EXPECT_LE(offBmi + cbBmi, offBits);
      EXPECT_EQ(offBits + cbBits, size);
      EXPECT_EQ(U32(f, at + offBmi), 40u) << "BITMAPINFOHEADER";
    }
    records.emplace(type, at);
    ++count;
    at += size;
  }
  EXPECT_EQ(at, f.size());
  EXPECT_EQ(U32(f, 52), count) << "nRecords";
  // The end-of-file record is a fixed 20 bytes, so the last record starts 20 bytes before the end.
  EXPECT_EQ(U32(f, f.size() - 20), 14u) << "last record is EOF";
  return records;
}

TEST(MetafileRecorder, EnhancedMetafileIsWellFormed) {
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("page.emf");
  const platform::ScreenMetrics screen;  // reference screen
  const fenwolde::test::OpenFile file(path);
  // The string is built with an explicit length of 9, so both embedded NUL characters reach the
  // recorder.
  auto r = MetafileRecorder::CreateEnhanced(file.fd(), {0, 0, 26458, 39722}, std::string("quilmar\0\0", 9),
                                            screen);
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(DrawPage(*r, 10, 15));
  const auto f = ReadFile(path);
  const auto records = CheckEmfStructure(f);

  EXPECT_EQ(I32(f, 24), 0);
  EXPECT_EQ(I32(f, 32), 26458) << "frame right";
  EXPECT_EQ(I32(f, 36), 39722) << "frame bottom";
  // The bounds are inclusive, so a 10 x 15 page gives right 9 and bottom 14.
  EXPECT_EQ(I32(f, 16), 9) << "bounds right (inclusive)";
  EXPECT_EQ(I32(f, 20), 14) << "bounds bottom (inclusive)";
  EXPECT_EQ(U16(f, 56), 3u) << "handle table: reserved entry, pen, brush";
  EXPECT_EQ(U32(f, 60), 9u) << "description characters";
  const size_t desc = U32(f, 64);
  const char expected[] = "quilmar\0";
  // The description is stored as 16-bit units: each one must equal the matching byte of the 9-byte
  // literal, terminator included.
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(U16(f, desc + 2 * i), uint32_t(uint8_t(expected[i]))) << i;
  EXPECT_EQ(I32(f, 72), 1920);
  EXPECT_EQ(I32(f, 76), 1080);
  EXPECT_EQ(I32(f, 80), 508);
  EXPECT_EQ(I32(f, 84), 286);
  // This is the 508 mm screen width given in micrometres, 508 * 1000.
  EXPECT_EQ(I32(f, 100), 508000) << "micrometres";

  ASSERT_EQ(records.count(43), 1u);
  const size_t rect = records.find(43)->second;
  // In the Rectangle record the box starts at offset 8 as left, top, right and bottom, so right
  // sits at +16 and bottom at +20.
  EXPECT_EQ(I32(f, rect + 8), 0);
  EXPECT_EQ(I32(f, rect + 16), 10);
  EXPECT_EQ(I32(f, rect + 20), 15);
  ASSERT_EQ(records.count(81), 1u);
  const size_t blt = records.find(81)->second;
  EXPECT_EQ(I32(f, blt + 72), 10) << "cxDest";
  EXPECT_EQ(I32(f, blt + 76), 15) << "cyDest";
  EXPECT_EQ(U32(f, blt + 68), platform::kRopSourceCopy);
  ASSERT_EQ(records.count(38), 1u);
  EXPECT_EQ(U32(f, records.find(38)->second + 24), 0xFFFFFFu) << "white pen";
  // The four selections are the custom pen and brush, then the stock pen and brush restored.
  EXPECT_EQ(records.count(37), 4u) << "select pen, brush, then the stock ones";
  EXPECT_EQ(records.count(40), 2u);

  // An independent renderer reads it.
  int status = -1;
  const std::string svg = dir.File("page.svg");
  fenwolde::test::RunCommand("emf2svg-conv -i '" + path + "' -o '" + svg + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  const auto out = ReadFile(svg);
  const std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("<rect"), std::string::npos) << text;
  EXPECT_NE(text.find("<image width=\"10.0000\" height=\"15.0000\""), std::string::npos) << text;
}

TEST(MetafileRecorder, ClassicMetafileIsWellFormedAndReadable) {
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("page.wmf");
  const fenwolde::test::OpenFile file(path);
  auto r = MetafileRecorder::CreateClassic(file.fd());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(DrawPage(*r, 10, 15));
  const auto f = ReadFile(path);
  ASSERT_GE(f.size(), 18u);
  // The classic header is 9 words (18 bytes): its type, its header size, its version, its total
  // size in words at offset 6, and its largest record at offset 12.
  EXPECT_EQ(U16(f, 0), 1u) << "disk metafile";
  EXPECT_EQ(U16(f, 2), 9u) << "header words";
  EXPECT_EQ(U16(f, 4), 0x300u);
  EXPECT_EQ(U32(f, 6) * 2, f.size()) << "size in words";
  const uint32_t maxRecord = U32(f, 12);
  size_t at = 18;
  uint32_t largest = 0;
  std::vector<uint32_t> functions;
  while (at + 6 <= f.size()) {
    const uint32_t words = U32(f, at);
    // Each record begins with its size in words and then a 16-bit function code; a size under 3
    // could not hold those two fields and would stall the walk.
    ASSERT_GE(words, 3u);
    functions.push_back(U16(f, at + 4));
    largest = std::max(largest, words);
    at += size_t(words) * 2;
  }
  EXPECT_EQ(at, f.size());
  // The header's largest-record field must match the largest record actually found.
  EXPECT_EQ(largest, maxRecord);
  ASSERT_FALSE(functions.empty());
  EXPECT_EQ(functions.back(), 0u) << "ends with EOF";
  EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x0F43u), 1) << "one StretchDIB";
  EXPECT_EQ(std::count(functions.begin(), functions.end(), 0x041Bu), 1) << "one Rectangle";
  // The object table must have room for at least the pen and the brush.
  EXPECT_GE(U16(f, 10), 2u) << "object table";

  int status = -1;
  const std::string svg = dir.File("page.svg");
  const std::string log = fenwolde::test::RunCommand("wmf2svg -o '" + svg + "' '" + path + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
  const auto out = ReadFile(svg);
  EXPECT_NE(std::string(out.begin(), out.end()).find("<svg"), std::string::npos);

  // Rendered, the bitmap stands the right way up: its bottom row (red) at the bottom.
  const std::string png = dir.File("page.png");
  fenwolde::test::RunCommand("wmf2gd -o '" + png + "' '" + path + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  // Returns ImageMagick's text for one pixel of the rendered image.
  auto pixel = [&](int x, int y) {
    return fenwolde::test::RunCommand("convert '" + png + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                                      std::to_string(y) + "}]' info:");
  };
  // Only the bitmap's bottom row is red and every other row is zero (black), so red low in the
  // image and black near the top show the rows were not flipped.
  EXPECT_EQ(pixel(3, 15), "srgba(255,0,0,1)");
  EXPECT_EQ(pixel(3, 2), "srgba(0,0,0,1)");
}

TEST(MetafileRecorder, ClassicCoordinatesBeyondSixteenBitsFail) {
  fenwolde::test::TempDir dir;
  const fenwolde::test::OpenFile file(dir.File("wide.wmf"));
  auto r = MetafileRecorder::CreateClassic(file.fd());
  ASSERT_NE(r, nullptr);
  // 40000 does not fit a signed 16-bit coordinate, so Rectangle fails, and Close then reports the
  // failure as well.
  EXPECT_FALSE(r->Rectangle(0, 0, 40000, 10));
  EXPECT_FALSE(r->Close());
}

// No recorder without an open file; a failed write fails Close.
TEST(MetafileRecorder, UnopenedOrFullFilesFail) {
  EXPECT_EQ(MetafileRecorder::CreateClassic(-1), nullptr);
  EXPECT_EQ(MetafileRecorder::CreateEnhanced(-1, {}, "", platform::ScreenMetrics{}), nullptr);
  // /dev/full opens normally but fails every write, so the recorder is created and only Close
  // fails.
  const fenwolde::test::OpenFile full("/dev/full");
  for (const bool enhanced : {false, true}) {
    auto r = enhanced ? MetafileRecorder::CreateEnhanced(full.fd(), {}, "", platform::ScreenMetrics{})
                      : MetafileRecorder::CreateClassic(full.fd());
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(DrawPage(*r, 10, 15)) << enhanced;
  }
}

TEST(ScreenMetrics, ReferenceScreenUnlessSet) {
  EXPECT_EQ(platform::GetScreenMetrics(), (platform::ScreenMetrics{1920, 1080, 508, 286}));
  platform::SetScreenMetrics({2560, 1440, 600, 340});
  EXPECT_EQ(platform::GetScreenMetrics(), (platform::ScreenMetrics{2560, 1440, 600, 340}));
  // An all-zero setting brings back the default-constructed reference metrics, so the test ends
  // with the global value it began with.
  platform::SetScreenMetrics({0, 0, 0, 0});
  EXPECT_EQ(platform::GetScreenMetrics(), platform::ScreenMetrics{});
}

}  // namespace
