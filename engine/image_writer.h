// The image writer: turns one rendered page (a BMP image in memory) into one output
// file in one of the twelve IMG_FMT_ formats.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/image_constants.h"
#include "engine/text_stamp.h"

namespace imagekit {
class Image;
enum class Jpeg2000Kind;
}  // namespace imagekit

namespace platform {
class StagedFile;
}  // namespace platform

namespace engine {

class TiffImage;

// Left edge x and bottom row y (counted from the top) of the watermark's text box on
// an image of width x height, by the stamp's position and offsets.
struct StampOrigin {
  int x = 0;
  int y = 0;
};
StampOrigin StampOriginFor(const TextStamp& stamp, int width, int height);

// Normalises a rotation angle: negative a -> 360 - (|a| mod 360); 360 or more -> a mod 360.
int NormaliseRotation(int angle);

// One page writer: constructed, Setup, setters, Save, destroyed. The image job also
// keeps one long-lived merge writer per document that appends every page to one
// merged TIFF file; that file is complete once the writer is destroyed.
//
// Not thread-safe: one thread at a time (the thread converting the page). The page
// image passed to Setup is borrowed, not copied: it must stay valid until Save returns,
// the resolution setters write the resolution fields of its information header, and
// Save works on its 24-bit rows in place (a watermark is drawn into them).
class CImageWriter {
 public:
  CImageWriter();
  ~CImageWriter();  // closes the merged TIFF file when one is open
  CImageWriter(const CImageWriter&) = delete;
  CImageWriter& operator=(const CImageWriter&) = delete;

  // Takes the page: width and height of the page raster, the requested IMG_BITS_ depth
  // and grey flag (the depth rules fix the output depth per format), the format, the
  // output path (copied when not null; at most 259 characters), the page BMP image (14-byte
  // file header, 40-byte information header, 24-bit rows bottom-up) and its size, the
  // merged-TIFF flag and the size the page has at the requested resolution. reserved and
  // background are accepted and have no effect. Re-applies the stored DPI to the new page
  // header.
  void Setup(int width, int height, int colorBits, bool grey, bool reserved, int background, int format,
             const char* path, unsigned char* image, int imageSize, bool multiPage, int targetWidth,
             int targetHeight);
  void AttachBmpImage(unsigned char* image, int imageSize);
  // 2 for 1 bit, 16 for 4, 256 for 8, 0 otherwise.
  static int PaletteColorCount(int bits);

  // Without an attached page nothing happens. Values below 72 become 72; the page
  // header gets the pixels per metre (platform::PixelsPerMetre).
  void SetDpiX(int dpi);
  void SetDpiY(int dpi);
  void SetQuality(int quality);  // clamped to 1..100
  void SetTiffCompression(int code);
  void SetOutputSize(int width, int height);  // each side kept only when above 0
  void SetRotation(int angle);                // normalised with NormaliseRotation
  // Takes a copy of the watermark and turns it on.
  void SetTextStamp(const TextStamp& stamp);
  void SetJpegMode(int mode);

  // Writes the page with the encoder of the format (codes outside 1..12 write BMP).
  // True when the file was written completely, false when the page could not be
  // imported or the file could not be written. A page file is written under a temporary
  // name, only through the file made there, and renamed over path once complete, so a
  // failed page leaves whatever file stood there before; so does a page whose temporary
  // name was given to something else meanwhile. A merged TIFF file takes its name with
  // its first complete page; a merged page that fails to be written is left out. One
  // written in full whose file then fails to take its name stays in the file: Save is
  // false for it, and the next page is appended after it and tries the name again, so
  // the file that takes it holds that page too.
  bool Save(const char* path);
  // Whether the last Save failed because the output size asked for (SetOutputSize) gives an
  // image beyond the kit's image limit; nothing was written then.
  bool OutputSizeRefused() const { return outputSizeRefused_; }

  // Asked once a page is written in full and right before it is kept: before a page file
  // is renamed over its name, before the merged file takes its name with its first page,
  // and once a later merged page has been appended. Answering true leaves the page out as
  // a failed one is left out (the merged file keeps the pages before it) and Save returns
  // false with StoppedBeforeKept() set. Empty: every written page is kept.
  void SetStopQuery(std::function<bool()> query) { stopQuery_ = std::move(query); }
  // Whether the stop query left out the page of the last Save.
  bool StoppedBeforeKept() const { return stoppedBeforeKept_; }

  // The twelve encoders Save dispatches to: each writes the page into the open, empty
  // file fd (borrowed: written through a stream of its own and left open). True when the
  // page was written completely; whoever made the file removes it otherwise. SaveTif
  // writes a one-page file.
  bool SaveBmp(int fd);
  bool SaveEmf(int fd);
  bool SaveWmf(int fd);
  bool SaveJpg(int fd);
  bool SavePng(int fd);
  bool SaveGif(int fd);
  bool SaveTif(int fd);
  bool SavePcx(int fd);
  bool SaveTga(int fd);
  bool SaveJp2(int fd);
  bool SaveRas(int fd);
  bool SaveJpc(int fd);

  // Steps shared by the encoders: rotation and watermark, then the colour step
  // (ReduceColors), then the resize rules.
  void ReduceColors(imagekit::Image& image) const;
  void ApplyRotation(imagekit::Image& image) const;
  void DrawTextStamp(imagekit::Image& image) const;
  // False when an output size was asked for and the kit cannot make an image that large
  // (the image is unchanged then).
  bool ApplyOutputSize(imagekit::Image& image) const;

  // Read-only views of the settings the depth rules and setters leave, for tests.
  int dpiX() const { return dpiX_; }
  int rotation() const { return rotation_; }
  int paletteBits() const { return paletteBits_; }
  bool greyFlag() const { return grey_; }

 private:
  // A colour step of the raster pipeline, and a kit encoder's write of the finished image.
  using ColourStep = void (CImageWriter::*)(imagekit::Image&) const;
  using RasterWrite = std::function<bool(const imagekit::Image&, std::FILE*)>;

  // The raster formats' pipeline up to the write: import, rotation and watermark, the
  // colour step, resize and resolution. False when the page cannot be imported or the
  // output size cannot be made (outputSizeRefused_).
  bool PreparePage(imagekit::Image& image, ColourStep colourStep);
  // PreparePage, then write into fd. Returns as the encoders.
  bool SaveRaster(int fd, ColourStep colourStep, const RasterWrite& write);
  bool SaveJpeg2000(int fd, imagekit::Jpeg2000Kind kind);
  // Appends the page to the merged TIFF file, which is staged for path with its first
  // page. Returns as Save.
  bool AppendMergedTif(const char* path);
  // Grey conversion when the grey flag is set (JPEG, JPEG 2000, Sun raster).
  void ApplyGreyStep(imagekit::Image& image) const;
  // With 8 palette bits: grey, or ReduceColors without the grey flag (Targa).
  void ApplyTargaColourStep(imagekit::Image& image) const;
  // The palette depths for TIFF: grey with the grey flag, and always for an 8-bit
  // JPEG-coded page; ReduceColors for every palette depth but that page.
  void ApplyTiffColourStep(imagekit::Image& image) const;
  // The resolution written with a page of width x height pixels that was turned and had
  // the turned size turnedWidth x turnedHeight before the resize rules: the resolutions
  // asked for (exchanged by a quarter turn), scaled by how far the written pixels are from
  // the page at that resolution when the size follows the page (the pixel budget may have
  // lowered it and the kit refused to bring it back), unscaled when an output size chose
  // the pixels.
  struct Resolution {
    int x = 0;
    int y = 0;
  };
  Resolution WrittenResolution(int width, int height, int turnedWidth, int turnedHeight) const;
  // Import of the attached page into image (false: refused, nothing to write).
  bool ImportPage(imagekit::Image& image) const;
  // Grey conversion and ReduceColors for the palette formats (BMP, PNG, GIF, PCX, TIFF).
  void ApplyPaletteColourStep(imagekit::Image& image) const;
  // Rotation and watermark: the steps before the colour step of every raster format.
  void TurnAndStamp(imagekit::Image& image) const;
  // The resize rules, then the resolution of the pixels as they are written; false as
  // ApplyOutputSize.
  bool ResizeAndLabel(imagekit::Image& image) const;
  // The resize rule the output size setting selects: a width with the height following
  // the page's shape, a height with the width following, both, the requested
  // resolution's size (0 x 0), or none.
  enum class SizeRule { kWidth, kHeight, kWidthAndHeight, kRequestedResolution, kNone };
  SizeRule OutputSizeRule() const;
  // Whether one of the resize rules that take an output size applies.
  bool OutputSizeChoosesPixels() const;
  // Width and height the resize rules and metafile frame work with: the bitmap size,
  // exchanged for a quarter-turned page.
  int ReferenceWidth() const;
  int ReferenceHeight() const;
  int TargetWidthAfterRotation() const;
  int TargetHeightAfterRotation() const;
  int TiffCompressionValue() const;
  // The TIFF coding of the settings: compression and JPEG quality.
  void SetTiffCoding();
  bool SaveMetafile(int fd, bool enhanced);
  // The encoder of the format, writing into fd.
  bool SaveInFormat(int fd);
  // Asks the stop query for a written page; true (and stoppedBeforeKept_) when it says stop.
  bool StopBeforeKeeping();

  unsigned char* pageHeader_ = nullptr;  // borrowed: the page image's information header
  std::string outputPath_;
  int format_ = 0;
  int bitmapWidth_ = 0;
  int bitmapHeight_ = 0;
  int dpiX_ = 72;
  int dpiY_ = 72;
  int quality_ = 75;
  int tiffCompression_ = IMG_TIFF_AUTO;
  bool grey_ = false;
  bool multiPage_ = false;
  int targetWidth_ = 0;
  int targetHeight_ = 0;
  int rotation_ = 0;
  int outputWidth_ = 0;
  int outputHeight_ = 0;
  int headerAndPaletteBytes_ = 0;
  int imageBytes_ = 0;
  int rowBytes_ = 0;
  int paletteBits_ = 0;
  std::unique_ptr<platform::StagedFile> mergedStaging_;  // the merged file's name until its first page
  std::FILE* mergedFile_ = nullptr;                      // owned; the stream over mergedStaging_'s file
  std::unique_ptr<TiffImage> tiffImage_;
  TextStamp stamp_;
  int jpegMode_ = 0;
  bool outputSizeRefused_ = false;
  std::function<bool()> stopQuery_;
  bool stoppedBeforeKept_ = false;
};

}  // namespace engine
