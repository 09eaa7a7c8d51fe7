// The batch's tables from settings to engine codes.
#include "app/engine_options.h"

#include "engine/image_constants.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Each case is a filter entry of the save dialog, the engine format code it must give and whether
// it takes the text road. Extensions are matched case-sensitively and only past the entry's first
// character. Tests run in a fixed order in which a later match overrides an earlier one, so
// "Both(*.png;*.tif)" gives PNG. An entry naming no known extension falls back to JPEG, and so
// does the text entry, which only sets the text road.
TEST(EngineOptions, FormatCodeFromTheEntryText) {
  const struct {
    const char* entry;
    int code;
    bool text;
  } cases[] = {
      {"JPEG Files(*.jpg)", IMG_FMT_JPG, false},
      {"JPEG2000 Files(*.jp2)", IMG_FMT_JP2, false},
      {"JPEG2000 Files(*.jpc)", IMG_FMT_JPC, false},
      {"Text Files(*.txt)", IMG_FMT_JPG, true},
      {"TIFF Files(*.tif)", IMG_FMT_TIF, false},
      {"Windows Metafile(*.wmf)", IMG_FMT_WMF, false},
      {"Sun Raster(*.ras)", IMG_FMT_RAS, false},
      {"No extension at all", IMG_FMT_JPG, false},  // JPEG when none is named
      {".png", IMG_FMT_JPG, false},                 // only after the first character
      {"Images(*.PNG)", IMG_FMT_JPG, false},        // case counts
      {"Both(*.png;*.tif)", IMG_FMT_PNG, false},    // the later test wins: .png after .tif
      {"Both(*.jpc;*.bmp)", IMG_FMT_JPC, false},    // .jpc is tested last
      {"Pictures and text(*.gif;*.txt)", IMG_FMT_GIF, true},
  };
  for (const auto& c : cases) {
    const FormatChoice choice = FormatFromEntry(c.entry);
    EXPECT_EQ(choice.formatCode, c.code) << c.entry;
    EXPECT_EQ(choice.textRoad, c.text) << c.entry;
  }
}

// JpegModeFor takes the stored JMod and JOpt: JMod 0 is progressive whatever JOpt holds, and JMod
// 1 is baseline or, with JOpt 1, optimized.
TEST(EngineOptions, JpegModeColourDepthAndTiffCompression) {
  EXPECT_EQ(JpegModeFor(0, 0), IMG_JPEG_PROGRESSIVE);
  EXPECT_EQ(JpegModeFor(0, 1), IMG_JPEG_PROGRESSIVE);  // JOpt counts only with JMod 1
  EXPECT_EQ(JpegModeFor(1, 0), IMG_JPEG_BASELINE);
  EXPECT_EQ(JpegModeFor(1, 1), IMG_JPEG_OPTIMIZED);

  // ColourDepthFor ignores case, as "16 GRAYS" gives 4 grey bits. The empty text and any text it
  // does not know ("Sepia") give 24-bit colour.
  const struct {
    const char* text;
    int bits;
    bool grey;
  } depths[] = {{"True Color", 24, false}, {"256 Color", 8, false}, {"256 grays", 8, true},
                {"16 Color", 4, false},    {"16 GRAYS", 4, true},   {"B&W", 1, false},
                {"", 24, false},           {"Sepia", 24, false}};
  for (const auto& d : depths) {
    EXPECT_EQ(ColourDepthFor(d.text).bits, d.bits) << d.text;
    EXPECT_EQ(ColourDepthFor(d.text).grey, d.grey) << d.text;
  }

  // The index is the position in the TIFF compression list. Both index 3 and index 7 give JPEG,
  // and so does -1, the index of a list with nothing chosen.
  const int codes[] = {IMG_TIFF_NONE,     IMG_TIFF_LZW,    IMG_TIFF_RLE,    IMG_TIFF_JPEG,
                       IMG_TIFF_PACKBITS, IMG_TIFF_CCITT3, IMG_TIFF_CCITT4, IMG_TIFF_JPEG};
  for (int index = 0; index < 8; ++index) EXPECT_EQ(TiffCompressionCode(index), codes[index]) << index;
  EXPECT_EQ(TiffCompressionCode(-1), IMG_TIFF_JPEG);
}

// Each format's colour field holds a distinct one-letter value, so reading the wrong field shows
// as a wrong letter. EMF and WMF have no colour setting and give the empty text.
TEST(EngineOptions, EachFormatHasItsColourSettingAndMetafilesNone) {
  ImageSettings s;
  s.bmpc = "b";
  s.jpgc = "j";
  s.pngc = "p";
  s.gifc = "g";
  s.tifc = "t";
  s.pcxc = "x";
  s.tgac = "a";
  s.jp2c = "2";
  s.rasc = "r";
  s.jpcc = "c";
  const std::pair<int, const char*> expected[] = {{IMG_FMT_BMP, "b"}, {IMG_FMT_EMF, ""},  {IMG_FMT_WMF, ""},
                                                  {IMG_FMT_JPG, "j"}, {IMG_FMT_PNG, "p"}, {IMG_FMT_GIF, "g"},
                                                  {IMG_FMT_TIF, "t"}, {IMG_FMT_PCX, "x"}, {IMG_FMT_TGA, "a"},
                                                  {IMG_FMT_JP2, "2"}, {IMG_FMT_RAS, "r"}, {IMG_FMT_JPC, "c"}};
  for (const auto& [format, text] : expected) EXPECT_EQ(ColourTextFor(s, format), text) << format;
}

}  // namespace
}  // namespace app
