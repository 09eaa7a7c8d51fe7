#include "engine/image_job.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "engine/image_writer.h"
#include "engine/output_path.h"
#include "engine/page_renderer.h"
#include "imagekit/image.h"
#include "platform/utf8_text.h"

namespace engine {
namespace {

// The resolution steps of the pixel budget.
constexpr int kDpiStep = 10;

// What the cancel query answers to stop the conversion.
constexpr int kCancelAnswer = 2;

// Whether the page image, a width x height raster of 3 bytes a pixel as the kit's image
// holds it, stays below the budget. Either side alone at the budget fails first, so the
// product cannot overflow.
bool WithinPixelBudget(long long width, long long height) {
  if (width == 0 || height == 0) return true;
  if (width >= kPixelBudgetBytes || height >= kPixelBudgetBytes) return false;
  return imagekit::Image::PixelBytesFor(width, height, 24) < uint64_t(kPixelBudgetBytes);
}

// dpi lowered by the factor step / larger, rounded, at least 1.
int ProportionalDpi(int dpi, int step, int larger) {
  return std::max(1, int((static_cast<long long>(dpi) * step + larger / 2) / larger));
}

// A base name or page name names a file in the output folder, never a folder elsewhere.
bool IsPlainFileName(std::string_view name) { return name.find('/') == std::string_view::npos; }

}  // namespace

PageFit FitPixelBudget(CPageRenderer& renderer, int page, int dpiX, int dpiY) {
  PageFit fit;
  fit.dpiX = dpiX;
  fit.dpiY = dpiY;
  fit.requestedWidth = fit.width = renderer.GetPageWidth(page);
  fit.requestedHeight = fit.height = renderer.GetPageHeight(page);
  // A page measuring beyond int at the resolution asked for has no target any raster or
  // file could have.
  if (fit.requestedWidth == INT_MAX || fit.requestedHeight == INT_MAX) return fit;
  // The larger resolution steps down by 10; the other follows in the same proportion, so
  // the page keeps its shape.
  const int larger = std::max(dpiX, dpiY);
  int step = larger;
  while (!WithinPixelBudget(fit.width, fit.height)) {
    if (step <= kDpiStep) return fit;
    step -= kDpiStep;
    fit.dpiX = ProportionalDpi(dpiX, step, larger);
    fit.dpiY = ProportionalDpi(dpiY, step, larger);
    renderer.SetRenderOption(RenderOption::Resolution, fit.dpiX, fit.dpiY);
    fit.width = renderer.GetPageWidth(page);
    fit.height = renderer.GetPageHeight(page);
  }
  fit.fits = true;
  return fit;
}

CImageJob::CImageJob()
    : renderer_(std::make_unique<CPageRenderer>()), mergeWriter_(std::make_unique<CImageWriter>()) {}

// The renderer goes first (it closes the document), then the merge writer, whose
// destruction finishes a merged TIFF file.
CImageJob::~CImageJob() {
  renderer_.reset();
  mergeWriter_.reset();
}

bool CImageJob::SetOutputFolder(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  std::optional<std::string> folder = FullPath(text, IMG_MAX_PATH);
  if (!folder) return false;
  if (folder->back() != '/') folder->push_back('/');
  if (platform::Utf8Length(*folder) > IMG_MAX_PATH) return false;
  settings_.outputFolder = std::move(*folder);
  return true;
}

bool CImageJob::SetOutputName(const char* text) {
  if (text == nullptr || *text == '\0') return true;
  const std::string name(text);
  if (platform::Utf8Length(name) > IMG_MAX_NAME || !IsPlainFileName(name)) return false;
  settings_.outputName = name;
  return true;
}

void CImageJob::SetZoom(int value) { settings_.zoom = std::clamp(value, 10, 200); }
void CImageJob::SetDpiX(int value) { settings_.dpiX = std::clamp(value, 72, 600); }
void CImageJob::SetDpiY(int value) { settings_.dpiY = std::clamp(value, 72, 600); }

void CImageJob::SetFormat(int value) {
  settings_.format = value >= IMG_FMT_BMP && value <= IMG_FMT_JPC ? value : IMG_FMT_BMP;
}

void CImageJob::SetOutputWidth(int value) {
  if (value > 0) settings_.outputWidth = value;
}

void CImageJob::SetOutputHeight(int value) {
  if (value > 0) settings_.outputHeight = value;
}

void CImageJob::SetReserved40(int value, void* pointer) {
  if (value == 0) return;
  settings_.reserved40Value = value;
  settings_.reserved40Pointer = pointer;
}

void CImageJob::SetCancelNotify(CancelNotify notify) {
  if (notify != nullptr) settings_.cancelNotify = notify;
}

void CImageJob::SetCancelQuery(CancelQuery query) {
  if (query != nullptr) settings_.cancelQuery = query;
}

bool CImageJob::SetTextStamp(TextStamp given) {
  if (platform::Utf8Length(given.text) > IMG_MAX_STAMP_TEXT) return false;
  if (platform::Utf8Length(given.fontFace) > IMG_MAX_FONT_FACE) return false;
  given.on = 1;
  if (given.text.empty()) given.text = std::move(settings_.stamp.text);
  if (given.fontFace.empty()) given.fontFace = TextStamp().fontFace;
  settings_.stamp = std::move(given);
  return true;
}

int CImageJob::Open(const char* path, const char* ownerPassword, const char* userPassword) {
  const std::optional<std::string> fullPath = FullPath(path, IMG_MAX_PATH);
  if (!fullPath || !FileExists(*fullPath)) return IMG_ERR_FILE_OPEN;

  const std::size_t slash = fullPath->rfind('/');
  const std::string fileName = fullPath->substr(slash + 1);
  if (settings_.outputFolder.empty()) settings_.outputFolder = fullPath->substr(0, slash + 1);
  if (settings_.outputName.empty()) settings_.outputName = fileName.substr(0, fileName.rfind('.'));

  switch (renderer_->Open(fullPath->c_str(), ownerPassword, userPassword)) {
    case OpenResult::Opened:
      document_ = platform::IdentifyFile(*fullPath);
      return IMG_OK;
    case OpenResult::PasswordRefused:
      return IMG_ERR_PASSWORD;
    case OpenResult::Failed:
      break;
  }
  return IMG_ERR_DAMAGED;
}

void CImageJob::Close() {
  renderer_->Close();
  document_.reset();
}

int CImageJob::GetPageCount() const { return renderer_->GetPageCount(); }

std::string CImageJob::OutputFilePath(int page, const char* name) const {
  const char* extension = GetFormatExtension(settings_.format);
  const bool merged = settings_.format == IMG_FMT_TIF && settings_.multiPageTiff;
  std::string path;
  if (!merged && name != nullptr && !IsPlainFileName(name)) return std::string();
  if (merged || (name != nullptr && *name != '\0')) {
    path = settings_.outputFolder + (merged ? settings_.outputName : std::string(name)) + "." + extension;
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "_%03d.", page);
    path = settings_.outputFolder + settings_.outputName + number + extension;
  }
  return platform::Utf8Length(path) > IMG_MAX_PATH ? std::string() : path;
}

int CImageJob::ConvertPage(int page, const char* name) {
  if (page < 1 || page > renderer_->GetPageCount()) return IMG_ERR_PAGE;
  // A name too long for a path would only be found out after rendering.
  const std::string path = OutputFilePath(page, name);
  if (path.empty()) return IMG_ERR_WRITE;
  // The page would take the document's own name (scan.tif converted to scan.tif), under any
  // spelling or link: writing it would destroy the document.
  if (document_ && platform::IdentifyFile(path) == document_) return IMG_ERR_WRITE;

  // Every page starts again from the job's own values; the budget may lower the
  // resolution in the renderer for this page only.
  renderer_->SetRenderOption(RenderOption::Zoom, settings_.zoom, 0);
  renderer_->SetRenderOption(RenderOption::Resolution, settings_.dpiX, settings_.dpiY);
  renderer_->SetRenderOption(RenderOption::RenderText, settings_.renderText, 0);
  const PageFit fit = FitPixelBudget(*renderer_, page, settings_.dpiX, settings_.dpiY);
  if (!fit.fits) return IMG_ERR_PAGE;
  // A page may draw for minutes; the caller's cancel query can stop it midway.
  const CancelQuery query = settings_.cancelQuery;
  const std::function<bool()> stopAsked =
      query ? std::function<bool()>([query] { return query() == kCancelAnswer; }) : std::function<bool()>();
  renderer_->SetStopQuery(stopAsked);
  if (!renderer_->RenderPage(page)) {
    if (!renderer_->WasStopped()) return IMG_ERR_PAGE;
    return Cancelled();
  }

  int imageSize = 0;
  unsigned char* image = renderer_->GetPageBmp(&imageSize);
  if (image == nullptr) return IMG_ERR_PAGE;

  if (!FolderExists(settings_.outputFolder)) CreateFolderPath(settings_.outputFolder);

  // The target is the page at the requested resolution, in the raster's orientation.
  const bool turned = renderer_->IsRasterTurned();
  const int targetWidth = turned ? fit.requestedHeight : fit.requestedWidth;
  const int targetHeight = turned ? fit.requestedWidth : fit.requestedHeight;

  // Encoding a large page takes a while too: a stop asked for meanwhile keeps the page from
  // its file, and an earlier file of that name keeps its bytes.
  const bool merged = settings_.format == IMG_FMT_TIF && settings_.multiPageTiff;
  CImageWriter pageWriter;
  CImageWriter& writer = merged ? *mergeWriter_ : pageWriter;
  writer.SetStopQuery(stopAsked);
  const int result = WritePage(writer, path, image, imageSize, turned, targetWidth, targetHeight);
  if (writer.StoppedBeforeKept()) return Cancelled();
  if (result != IMG_OK) return result;

  if (settings_.cancelQuery != nullptr && settings_.cancelNotify != nullptr &&
      settings_.cancelQuery() == kCancelAnswer)
    return Cancelled();
  return IMG_OK;
}

int CImageJob::Cancelled() const {
  if (settings_.cancelNotify != nullptr) settings_.cancelNotify(0);
  return IMG_ERR_CANCELLED;
}

int CImageJob::WritePage(CImageWriter& writer, const std::string& path, unsigned char* image, int imageSize,
                         bool turned, int targetWidth, int targetHeight) {
  const ImageJobSettings& s = settings_;
  writer.Setup(renderer_->GetRasterWidth(), renderer_->GetRasterHeight(), s.colorBits, s.grayscale,
               s.reserved93, s.backgroundColor, s.format, path.c_str(), image, imageSize, s.multiPageTiff,
               targetWidth, targetHeight);
  writer.SetTiffCompression(s.tiffCompression);
  writer.SetQuality(s.quality);
  // The resolution written describes the raster's own axes.
  writer.SetDpiX(turned ? s.dpiY : s.dpiX);
  writer.SetDpiY(turned ? s.dpiX : s.dpiY);
  if (s.stamp.on == 1) writer.SetTextStamp(s.stamp);
  writer.SetJpegMode(s.jpegMode);
  writer.SetRotation(s.rotation);
  if (s.outputWidth > 0 && s.outputHeight > 0) writer.SetOutputSize(s.outputWidth, s.outputHeight);
  if (writer.Save(path.c_str())) return IMG_OK;
  // An output size the page cannot have is the page's failure, not the file's.
  return writer.OutputSizeRefused() ? IMG_ERR_PAGE : IMG_ERR_WRITE;
}

}  // namespace engine
