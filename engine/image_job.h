// The object behind one image handle: the settings of one open document and the
// conversion of its pages into image files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/image_api.h"
#include "engine/text_stamp.h"
#include "imagekit/image.h"
#include "platform/file_identity.h"

namespace engine {

class CPageRenderer;
class CImageWriter;

using CancelNotify = void (*)(int);
using CancelQuery = int (*)();

// Every setting of one job, with the defaults of a new job. The setters of CImageJob keep
// the invariants noted here.
struct ImageJobSettings {
  TextStamp stamp;
  int jpegMode = 0;
  std::string outputName;    // filled by Open; at most IMG_MAX_NAME characters
  std::string outputFolder;  // filled by Open; full path ending in '/', at most IMG_MAX_PATH
  int zoom = 100;            // 10..200
  int format = IMG_FMT_JPG;  // 1..12
  int backgroundColor = 0xFFFFFF;
  int quality = 75;
  int dpiX = 72;  // 72..600
  int dpiY = 72;  // 72..600
  int colorBits = 24;
  bool grayscale = false;
  bool reserved93 = false;
  int tiffCompression = IMG_TIFF_AUTO;
  bool multiPageTiff = false;
  int rotation = 0;
  int outputWidth = 0;   // 0 (not set) or positive
  int outputHeight = 0;  // 0 (not set) or positive
  int renderText = 1;
  int reserved40Value = 0;
  void* reserved40Pointer = nullptr;
  CancelQuery cancelQuery = nullptr;
  CancelNotify cancelNotify = nullptr;
};

// The outcome of fitting a page into the pixel budget (FitPixelBudget).
struct PageFit {
  bool fits = false;
  int dpiX = 0;  // the resolution the page is rendered at: the requested one, or lowered
  int dpiY = 0;
  int requestedWidth = 0;  // the page in pixels at the requested resolution
  int requestedHeight = 0;
  int width = 0;  // the page in pixels at dpiX, dpiY
  int height = 0;
};

// Largest raster a page may need: 3 bytes a pixel, rows padded to 4 bytes, below the
// kit's image limit, since the page is handed on as a kit image.
inline constexpr long long kPixelBudgetBytes = static_cast<long long>(imagekit::Image::kMaxMemory);

// Measures page at the renderer's current zoom and at dpiX, dpiY and, while the 24-bit raster
// would take kPixelBudgetBytes or more, lowers the larger resolution by 10 and the other in
// the same proportion (the page keeps its shape), and measures again. Fails once the larger
// resolution is 10 or less and the page still does not fit, and at once for a page that
// measures beyond int. The renderer keeps the resolution of the last measure.
PageFit FitPixelBudget(CPageRenderer& renderer, int page, int dpiX, int dpiY);

// One open document and its conversion settings. Owns its page renderer (and with it the
// document) and the writer that collects a merged TIFF file, which is complete once the job
// is destroyed. One thread at a time; nothing throws across the image interface, which traps
// exceptions from these members.
class CImageJob {
 public:
  CImageJob();
  ~CImageJob();
  CImageJob(const CImageJob&) = delete;
  CImageJob& operator=(const CImageJob&) = delete;

  // Setters, one per option. Texts: null or empty leaves the earlier value; false (nothing
  // changed) for a text whose stored form would be longer than its field, or a base name
  // holding a '/' (it would lead out of the output folder).
  bool SetOutputFolder(const char* text);
  bool SetOutputName(const char* text);
  void SetZoom(int value);
  void SetFormat(int value);
  void SetColorBits(int value) { settings_.colorBits = value; }
  void SetDpiX(int value);
  void SetDpiY(int value);
  void SetOutputWidth(int value);
  void SetOutputHeight(int value);
  void SetTiffCompression(int value) { settings_.tiffCompression = value; }
  void SetQuality(int value) { settings_.quality = value; }
  void SetMultiPageTiff(bool on) { settings_.multiPageTiff = on; }
  void SetGrayscale(bool on) { settings_.grayscale = on; }
  void SetReserved93(bool on) { settings_.reserved93 = on; }
  void SetBackgroundColor(int value) { settings_.backgroundColor = value; }
  void SetReserved40(int value, void* pointer);
  void SetCancelNotify(CancelNotify notify);
  void SetCancelQuery(CancelQuery query);
  void SetRotation(int value) { settings_.rotation = value; }
  void SetJpegMode(int value) { settings_.jpegMode = value; }
  void SetRenderText(int value) { settings_.renderText = value; }
  // As ImgSetTextStamp, from the values given there (a null text or face as empty): turns
  // the watermark on, keeps the earlier text for an empty one and takes "Arial" for an
  // empty face. False (nothing changed) for a text or face longer than its field.
  bool SetTextStamp(TextStamp given);

  // Opens the document: IMG_OK, IMG_ERR_FILE_OPEN, IMG_ERR_DAMAGED or IMG_ERR_PASSWORD.
  // Fills an empty output folder with the PDF's folder and an empty base name with the
  // PDF's file name without extension. Passwords may be null.
  int Open(const char* path, const char* ownerPassword, const char* userPassword);
  // Closes the document; the renderer stays.
  void Close();
  int GetPageCount() const;
  // Converts one 1-based page into one file: IMG_OK, IMG_ERR_PAGE, IMG_ERR_WRITE or
  // IMG_ERR_CANCELLED (see ImgConvertPage). A name holding a '/', a file path longer than
  // IMG_MAX_PATH, or a file path that leads to the open document itself gives IMG_ERR_WRITE
  // before anything is rendered.
  int ConvertPage(int page, const char* name);

  const ImageJobSettings& settings() const { return settings_; }

 private:
  // The file a page goes to, or "" when it would be longer than IMG_MAX_PATH or name is not a
  // plain file name.
  std::string OutputFilePath(int page, const char* name) const;
  // Hands the page image and every setting to writer and saves: IMG_OK once the file was
  // written, IMG_ERR_PAGE when the output size cannot be made, IMG_ERR_WRITE otherwise.
  // turned: the raster was turned a quarter by the page's own rotation, so its width runs at
  // DPI y and its height at DPI x.
  int WritePage(CImageWriter& writer, const std::string& path, unsigned char* image, int imageSize,
                bool turned, int targetWidth, int targetHeight);
  // The end of a page the cancel query stopped: tells a set cancel notify (0) and returns
  // IMG_ERR_CANCELLED.
  int Cancelled() const;

  ImageJobSettings settings_;
  // The open document's file, which no page may replace; none while nothing is open.
  std::optional<platform::FileIdentity> document_;
  std::unique_ptr<CPageRenderer> renderer_;
  std::unique_ptr<CImageWriter> mergeWriter_;
};

}  // namespace engine
