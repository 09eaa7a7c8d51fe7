// The writer's metafile encoders: the page is drawn into an enhanced or classic
// Windows metafile over a white background, as one stretched device-independent bitmap.
#include <cmath>
#include <string>
#include <vector>

#include "engine/metafile_encoders.h"

#include "engine/image_writer.h"
#include "imagekit/encoders.h"
#include "imagekit/image.h"
#include "imagekit/transform.h"
#include "platform/metafile_recorder.h"
#include "platform/screen_metrics.h"

namespace engine {

namespace {

// Application name, then an empty picture name: the description ends in two nulls.
const std::string kDescription("quilmar\0\0", 9);
constexpr uint32_t kWhite = 0xFFFFFF;

}  // namespace

platform::MetaRect EnhancedMetafileFrame(int width, int height, const platform::ScreenMetrics& screen) {
  // Products in integers, the division in floating point, then cut toward zero.
  const double right = double(int64_t(width) * screen.widthMillimetres * 100) / screen.widthPixels;
  const double bottom = double(int64_t(height) * screen.heightMillimetres * 100) / screen.heightPixels;
  return platform::MetaRect{0, 0, int32_t(std::trunc(right)), int32_t(std::trunc(bottom))};
}

bool CImageWriter::SaveEmf(int fd) { return SaveMetafile(fd, true); }

bool CImageWriter::SaveWmf(int fd) { return SaveMetafile(fd, false); }

bool CImageWriter::SaveMetafile(int fd, bool enhanced) {
  imagekit::Image image;
  if (!ImportPage(image)) return false;
  // Metafiles take no quarter turns: every angle turns freely.
  if (rotation_ != 0) imagekit::RotateFree(image, float(rotation_));
  DrawTextStamp(image);

  // The frame and drawing rectangle follow the page as turned.
  const int w = image.Width();
  const int h = image.Height();
  std::unique_ptr<platform::MetafileRecorder> recorder;
  if (enhanced) {
    const platform::ScreenMetrics screen = platform::GetScreenMetrics();
    recorder = platform::MetafileRecorder::CreateEnhanced(fd, EnhancedMetafileFrame(w, h, screen),
                                                          kDescription, screen);
  } else {
    recorder = platform::MetafileRecorder::CreateClassic(fd);
  }
  if (recorder == nullptr) return false;

  const platform::MetaObject pen = recorder->CreatePen(platform::kPenSolid, 1, kWhite);
  const platform::MetaObject brush = recorder->CreateSolidBrush(kWhite);
  const platform::MetaObject oldPen = recorder->SelectObject(pen);
  const platform::MetaObject oldBrush = recorder->SelectObject(brush);
  recorder->Rectangle(0, 0, w, h);
  recorder->SelectObject(oldPen);
  recorder->SelectObject(oldBrush);
  recorder->DeleteObject(pen);
  recorder->DeleteObject(brush);

  recorder->SetStretchBltMode(platform::kStretchColorOnColor);
  const std::vector<uint8_t> info = imagekit::BitmapInfo(image);
  recorder->StretchDIBits(0, 0, w, h, 0, 0, w, h, image.Bits(), image.ImageBytes(), info.data(), info.size(),
                          platform::kDibRgbColors, platform::kRopSourceCopy);
  return recorder->Close();
}

}  // namespace engine
