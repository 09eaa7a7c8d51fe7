/*
 * Implements the C interface over CImageJob objects. Each call first looks its handle up in a
 * process-wide table guarded by a mutex, then runs the job's member inside Trap, so an exception
 * becomes that call's failure code. ImgLoadDocument registers a job only after Open succeeds.
 * ImgCloseDocument takes the job out of the table before closing it, so any later use of that
 * handle gets IMG_ERR_HANDLE.
 */
#include "engine/image_api.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "engine/image_job.h"
#include "platform/utf8_text.h"

namespace {

using engine::CImageJob;

// The jobs whose handles are open. A handle is the job's address; only handles in this
// table are used, so a closed or made-up handle is refused instead of followed.
class HandleTable {
 public:
  // Ownership passes from the unique_ptr to the table's raw pointer, and the returned handle is
  // that pointer's address.
  ImgHandle Add(std::unique_ptr<CImageJob> job) {
    std::lock_guard lock(mutex_);
    CImageJob* raw = job.release();
    jobs_.insert(raw);
    return reinterpret_cast<ImgHandle>(raw);
  }

  CImageJob* Find(ImgHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(reinterpret_cast<CImageJob*>(handle));
    return it == jobs_.end() ? nullptr : *it;
  }

  // Hands ownership back to the caller; from then on Find no longer accepts this handle.
  std::unique_ptr<CImageJob> Remove(ImgHandle handle) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(reinterpret_cast<CImageJob*>(handle));
    if (it == jobs_.end()) return nullptr;
    std::unique_ptr<CImageJob> job(*it);
    jobs_.erase(it);
    return job;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<CImageJob*> jobs_;
};

// A function-local static is built on first use, so the table exists before any handle is added.
HandleTable& OpenJobs() {
  static HandleTable table;
  return table;
}

// Runs body and turns any exception into failure; nothing throws across the interface.
template <typename Body>
auto Trap(int failure, Body body) noexcept -> decltype(body()) {
  // The int failure is converted to the body's return type, which is ImgHandle for
  // ImgLoadDocument.
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// A null text counts as not too long, since callers treat null as empty; the length is counted in
// UTF-8 characters, not bytes.
bool TooLong(const char* text, std::size_t limit) {
  return text != nullptr && platform::Utf8Length(text) > limit;
}

}  // namespace

ImgHandle ImgLoadDocument(const char* pdfPath, const char* ownerPassword, const char* userPassword) {
  // Checked before any job is allocated, so a refused password leaves nothing behind.
  if (TooLong(ownerPassword, IMG_MAX_PASSWORD) || TooLong(userPassword, IMG_MAX_PASSWORD)) {
    return IMG_ERR_PASSWORD;
  }
  // An exception thrown while building or opening the job reports IMG_ERR_DAMAGED.
  return Trap(IMG_ERR_DAMAGED, [&]() -> ImgHandle {
    auto job = std::make_unique<CImageJob>();
    const int result =
        job->Open(pdfPath, ownerPassword ? ownerPassword : "", userPassword ? userPassword : "");
    // Returning here destroys the unopened job through its unique_ptr, so a failed open never gets
    // a handle.
    if (result != IMG_OK) return result;
    return OpenJobs().Add(std::move(job));
  });
}

int ImgConvertPage(ImgHandle h, int page, const char* name) {
  CImageJob* job = OpenJobs().Find(h);
  if (job == nullptr) return IMG_ERR_HANDLE;
  return Trap(IMG_ERR_PAGE, [&] { return job->ConvertPage(page, name); });
}

int ImgCloseDocument(ImgHandle h) {
  // Removing first means a second close of the same handle gets IMG_ERR_HANDLE, whatever Close
  // does.
  std::unique_ptr<CImageJob> job = OpenJobs().Remove(h);
  if (!job) return IMG_ERR_HANDLE;
  // An exception during Close still reports IMG_OK; the unique_ptr frees the job either way.
  return Trap(IMG_OK, [&] {
    job->Close();
    job.reset();
    return IMG_OK;
  });
}

int ImgSetOption(ImgHandle h, int id, const char* text, ImgOptionValue value, void* pointer) {
  CImageJob* job = OpenJobs().Find(h);
  if (job == nullptr) return IMG_ERR_HANDLE;
  // Options hold ints; a wider value saturates rather than wrapping to something else.
  const int number = static_cast<int>(std::clamp<ImgOptionValue>(value, INT_MIN, INT_MAX));
  return Trap(IMG_ERR_OPTION, [&] {
    switch (id) {
      case IMG_OPT_OUTPUT_FOLDER:
        // The text options return straight from the switch, so their setters' false becomes
        // IMG_ERR_OPTION.
        return job->SetOutputFolder(text) ? IMG_OK : IMG_ERR_OPTION;
      case IMG_OPT_OUTPUT_NAME:
        return job->SetOutputName(text) ? IMG_OK : IMG_ERR_OPTION;
      case IMG_OPT_ZOOM:
        job->SetZoom(number);
        break;
      case IMG_OPT_BACKGROUND_COLOR:
        job->SetBackgroundColor(number);
        break;
      case IMG_OPT_FORMAT:
        job->SetFormat(number);
        break;
      case IMG_OPT_COLOR_BITS:
        job->SetColorBits(number);
        break;
      case IMG_OPT_DPI_X:
        job->SetDpiX(number);
        break;
      case IMG_OPT_DPI_Y:
        job->SetDpiY(number);
        break;
      case IMG_OPT_QUALITY:
        job->SetQuality(number);
        break;
      case IMG_OPT_TIFF_COMPRESSION:
        job->SetTiffCompression(number);
        break;
      case IMG_OPT_MULTIPAGE_TIFF:
        // Tests the unclamped value; every non-zero value turns the flag on.
        job->SetMultiPageTiff(value != 0);
        break;
      case IMG_OPT_GRAYSCALE:
        job->SetGrayscale(value != 0);
        break;
      case IMG_OPT_WIDTH:
        job->SetOutputWidth(number);
        break;
      case IMG_OPT_HEIGHT:
        job->SetOutputHeight(number);
        break;
      case IMG_OPT_ROTATION:
        job->SetRotation(number);
        break;
      case IMG_OPT_RENDER_TEXT:
        job->SetRenderText(number);
        break;
      case IMG_OPT_JPEG_MODE:
        job->SetJpegMode(number);
        break;
      case IMG_OPT_RESERVED_40:
        job->SetReserved40(number, pointer);
        break;
      case IMG_OPT_CANCEL_NOTIFY:
        // value carries the callback's address; 0 becomes a null pointer, which the setter
        // ignores, keeping any earlier callback.
        job->SetCancelNotify(reinterpret_cast<engine::CancelNotify>(value));
        break;
      case IMG_OPT_CANCEL_QUERY:
        job->SetCancelQuery(reinterpret_cast<engine::CancelQuery>(value));
        break;
      case IMG_OPT_RESERVED_93:
        job->SetReserved93(value != 0);
        break;
      // An unknown id changes nothing.
      default:
        return IMG_ERR_OPTION;
    }
    return IMG_OK;
  });
}

int ImgGetPageCount(ImgHandle h) {
  CImageJob* job = OpenJobs().Find(h);
  if (job == nullptr) return IMG_ERR_HANDLE;
  // An exception is reported as 0 pages, not as an error code.
  return Trap(0, [&] { return job->GetPageCount(); });
}

int ImgSetTextStamp(ImgHandle h, const char* text, const char* fontName, int size, int colour, int weight,
                    int italic, int underline, int position, int dx, int dy, int textWidth, int textHeight) {
  CImageJob* job = OpenJobs().Find(h);
  if (job == nullptr) return IMG_ERR_HANDLE;
  return Trap(IMG_ERR_OPTION, [&] {
    // Null texts become empty, which SetTextStamp reads as keeping the earlier text and using the
    // default face.
    engine::TextStamp given{.text = text != nullptr ? text : "",
                            .fontFace = fontName != nullptr ? fontName : "",
                            .size = size,
                            .colour = colour,
                            .weight = weight,
                            .italic = italic,
                            .underline = underline,
                            .position = position,
                            .dx = dx,
                            .dy = dy,
                            .textWidth = textWidth,
                            .textHeight = textHeight};
    return job->SetTextStamp(std::move(given)) ? IMG_OK : IMG_ERR_OPTION;
  });
}
