/*
 * Translates the format list's entry text and the stored image settings into engine codes.
 * FormatFromEntry finds the output format by searching the entry text for file extensions. The
 * other functions turn a JPEG mode and option, a colour text or a TIFF compression index into the
 * values the engine takes.
 */
#include "app/engine_options.h"

#include "engine/image_constants.h"
#include "platform/utf8_text.h"

#include <iterator>

namespace app {

FormatChoice FormatFromEntry(std::string_view entry) {
  static constexpr struct {
    const char* extension;
    int code;  // 0: the text road
  } kExtensions[] = {{".tif", IMG_FMT_TIF},
                     {".jpg", IMG_FMT_JPG},
                     {".bmp", IMG_FMT_BMP},
                     {".gif", IMG_FMT_GIF},
                     {".png", IMG_FMT_PNG},
                     {".pcx", IMG_FMT_PCX},
                     {".wmf", IMG_FMT_WMF},
                     {".emf", IMG_FMT_EMF},
                     {".tga", IMG_FMT_TGA},
                     {".jp2", IMG_FMT_JP2},
                     {".ras", IMG_FMT_RAS},
                     {".jpc", IMG_FMT_JPC},
                     {".txt", 0}};
  FormatChoice choice;
  for (const auto& [extension, code] : kExtensions) {
    // The search starts at position 1, so an extension at the very start is not counted. For
    // example, "TIFF (*.tif)" finds ".tif" at index 7. Every row is checked, so with several
    // matches the last image code in table order is kept, and ".txt" sets textRoad alongside any
    // image code.
    const std::size_t at = entry.find(extension, 1);
    if (at == std::string_view::npos) continue;
    if (code == 0)
      choice.textRoad = true;
    else
      choice.formatCode = code;
  }
  return choice;
}

int JpegModeFor(int jmod, int jopt) {
  // Any jmod other than 1 gives progressive; with jmod 1, a jopt of 1 gives optimized and any
  // other value gives baseline.
  if (jmod != 1) return IMG_JPEG_PROGRESSIVE;
  return jopt == 1 ? IMG_JPEG_OPTIMIZED : IMG_JPEG_BASELINE;
}

ColourDepth ColourDepthFor(std::string_view colourText) {
  static constexpr struct {
    const char* text;
    ColourDepth depth;
  } kDepths[] = {{"256 Color", {8, false}},
                 {"256 Grays", {8, true}},
                 {"16 Color", {4, false}},
                 {"16 Grays", {4, true}},
                 {"B&W", {1, false}}};
  // Comparison ignores ASCII case and the first match is taken; text that matches no row gives a
  // default-constructed ColourDepth.
  for (const auto& [text, depth] : kDepths)
    if (platform::EqualNoCaseAscii(colourText, text)) return depth;
  return {};
}

std::string ColourTextFor(const ImageSettings& s, int formatCode) {
  switch (formatCode) {
    case IMG_FMT_BMP:
      return s.bmpc;
    case IMG_FMT_JPG:
      return s.jpgc;
    case IMG_FMT_PNG:
      return s.pngc;
    case IMG_FMT_GIF:
      return s.gifc;
    case IMG_FMT_TIF:
      return s.tifc;
    case IMG_FMT_PCX:
      return s.pcxc;
    case IMG_FMT_TGA:
      return s.tgac;
    case IMG_FMT_JP2:
      return s.jp2c;
    case IMG_FMT_RAS:
      return s.rasc;
    case IMG_FMT_JPC:
      return s.jpcc;
    // WMF, EMF and any unknown code have no colour text.
    default:
      return {};
  }
}

int TiffCompressionCode(int compressIndex) {
  static constexpr int kCodes[] = {IMG_TIFF_NONE,     IMG_TIFF_LZW,    IMG_TIFF_RLE,   IMG_TIFF_JPEG,
                                   IMG_TIFF_PACKBITS, IMG_TIFF_CCITT3, IMG_TIFF_CCITT4};
  // An index outside 0..6, such as -1 for no selection, falls back to JPEG compression; otherwise
  // the index follows table order, so 1 gives LZW.
  if (compressIndex < 0 || compressIndex >= static_cast<int>(std::size(kCodes))) return IMG_TIFF_JPEG;
  return kCodes[compressIndex];
}

}  // namespace app
