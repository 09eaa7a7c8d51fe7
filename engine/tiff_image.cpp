#include "engine/tiff_image.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/staged_file.h"

namespace engine {

namespace {

constexpr const char* kSaveError = "Error saving TIFF file";
constexpr size_t kFileBufferBytes = size_t(1) << 18;

// Byte sink libtiff writes through (it also reads back and seeks when it links
// directories). Remembers any failed write so that a file is never taken as complete
// after one.
class TiffStream {
 public:
  virtual ~TiffStream() = default;
  virtual tmsize_t Read(void* buffer, tmsize_t size) = 0;
  virtual tmsize_t Write(const void* buffer, tmsize_t size) = 0;
  virtual toff_t Seek(toff_t offset, int whence) = 0;
  virtual toff_t Size() = 0;
  virtual bool Flush() = 0;
  bool failed = false;
  bool discard = false;  // writes are swallowed: the writer is being dropped after a failure
};

// Over a C stream the caller owns. C streams need a seek between a write and a read.
class FileStream final : public TiffStream {
 public:
  explicit FileStream(std::FILE* file) : file_(file), position_(ftello(file)) {
    end_ = fseeko(file_, 0, SEEK_END) == 0 ? ftello(file_) : -1;
    if (fseeko(file_, position_, SEEK_SET) != 0) position_ = -1;
  }
  tmsize_t Read(void* buffer, tmsize_t size) override {
    Switch(false);
    const size_t n = std::fread(buffer, 1, size_t(size), file_);
    if (position_ >= 0) position_ += off_t(n);
    return tmsize_t(n);
  }
  tmsize_t Write(const void* buffer, tmsize_t size) override {
    if (discard) return size;
    Switch(true);
    const size_t n = std::fwrite(buffer, 1, size_t(size), file_);
    if (position_ >= 0) position_ += off_t(n);
    if (end_ >= 0) end_ = std::max(end_, position_);
    if (n != size_t(size)) failed = true;
    return tmsize_t(n);
  }
  toff_t Seek(toff_t offset, int whence) override {
    // libtiff seeks to the end of the file before every strip it writes, which is where
    // the stream already stands; a real seek there would flush the stream per strip.
    if (position_ >= 0 && ((whence == SEEK_SET && off_t(offset) == position_) ||
                           (whence == SEEK_END && offset == 0 && position_ == end_))) {
      return toff_t(position_);
    }
    lastWasWrite_.reset();
    const bool moved = fseeko(file_, off_t(offset), whence) == 0;
    position_ = ftello(file_);
    if (whence == SEEK_END && offset == 0 && moved) end_ = position_;
    return moved ? toff_t(position_) : toff_t(-1);
  }
  toff_t Size() override {
    const off_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    const off_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    lastWasWrite_.reset();
    position_ = ftello(file_);
    return toff_t(size);
  }
  bool Flush() override {
    if (discard) return false;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed = true;
    return !failed;
  }

 private:
  void Switch(bool write) {
    if (lastWasWrite_.has_value() && *lastWasWrite_ != write) fseeko(file_, 0, SEEK_CUR);
    lastWasWrite_ = write;
  }
  std::FILE* file_;
  off_t position_;  // where the stream stands; -1 when unknown
  off_t end_;       // the file's size as far as this stream knows; -1 when unknown
  std::optional<bool> lastWasWrite_;
};

class MemoryStream final : public TiffStream {
 public:
  tmsize_t Read(void* buffer, tmsize_t size) override {
    const size_t n = pos_ < data.size() ? std::min(size_t(size), data.size() - pos_) : 0;
    std::memcpy(buffer, data.data() + pos_, n);
    pos_ += n;
    return tmsize_t(n);
  }
  tmsize_t Write(const void* buffer, tmsize_t size) override {
    try {
      if (pos_ + size_t(size) > data.size()) data.resize(pos_ + size_t(size));
    } catch (const std::bad_alloc&) {
      failed = true;
      return 0;
    }
    std::memcpy(data.data() + pos_, buffer, size_t(size));
    pos_ += size_t(size);
    return size;
  }
  toff_t Seek(toff_t offset, int whence) override {
    int64_t base = whence == SEEK_CUR ? int64_t(pos_) : whence == SEEK_END ? int64_t(data.size()) : 0;
    const int64_t target = base + int64_t(offset);
    if (target < 0) return toff_t(-1);
    pos_ = size_t(target);
    return toff_t(pos_);
  }
  toff_t Size() override { return toff_t(data.size()); }
  bool Flush() override { return !failed; }
  std::vector<uint8_t> data;

 private:
  size_t pos_ = 0;
};

// Classic TIFF fields in the file's byte order.
uint32_t ReadField(const unsigned char* p, int bytes, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint32_t(p[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
  return value;
}

// Ends the directory chain of the classic TIFF file fd at the last directory that lies
// within size bytes: a link written for a page that was then cut off would point past the
// end of the file. False when the chain could not be followed or ended.
bool EndDirectoryChainWithin(int fd, off_t size) {
  unsigned char header[8];
  if (pread(fd, header, 8, 0) != 8) return false;
  const bool bigEndian = header[0] == 'M';
  off_t linkAt = 4;  // where the offset of the next directory is stored
  for (int guard = 0; guard < 65536; ++guard) {
    unsigned char field[4];
    if (pread(fd, field, 4, linkAt) != 4) return false;
    const off_t next = ReadField(field, 4, bigEndian);
    if (next == 0) return true;
    unsigned char count[2];
    if (next + 2 > size || pread(fd, count, 2, next) != 2) {
      const unsigned char zero[4] = {0, 0, 0, 0};
      return pwrite(fd, zero, 4, linkAt) == 4;
    }
    linkAt = next + 2 + 12 * off_t(ReadField(count, 2, bigEndian));
  }
  return false;
}

// Drops what the stream still buffers of a failed page, truncates the file to its complete
// pages and leaves the stream at the end, ready for the next page.
void CutBackMergedFile(std::FILE* file, off_t completeBytes) {
  __fpurge(file);
  std::clearerr(file);
  const int fd = fileno(file);
  if (ftruncate(fd, completeBytes) == 0 && completeBytes > 0) EndDirectoryChainWithin(fd, completeBytes);
  fseeko(file, completeBytes, SEEK_SET);
}

TiffStream* StreamOf(thandle_t h) { return static_cast<TiffStream*>(h); }
tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) { return StreamOf(h)->Read(buffer, size); }
tmsize_t WriteProc(thandle_t h, void* buffer, tmsize_t size) { return StreamOf(h)->Write(buffer, size); }
toff_t SeekProc(thandle_t h, toff_t offset, int whence) { return StreamOf(h)->Seek(offset, whence); }
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return StreamOf(h)->Size(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

// One libtiff writer with its stream; libtiff's errors and warnings land in message.
struct TiffImage::Writer {
  std::unique_ptr<TiffStream> stream;
  TIFF* tif = nullptr;
  std::string message;

  ~Writer() { Close(); }

  // Closes the handle (writing any directory still pending); false when a write failed.
  bool Close() {
    if (tif != nullptr) {
      TIFFClose(tif);
      tif = nullptr;
    }
    return stream && stream->Flush();
  }

  static int OnMessage(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* self = static_cast<Writer*>(user);
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    self->message = std::string(module ? module : "libtiff") + ": " + text;
    return 1;  // handled: nothing reaches the process-wide handlers
  }
  static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

  static std::unique_ptr<Writer> Open(std::unique_ptr<TiffStream> stream, const char* mode = "w") {
    auto writer = std::make_unique<Writer>();
    writer->stream = std::move(stream);
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, &Writer::OnMessage, writer.get());
    TIFFOpenOptionsSetWarningHandlerExtR(options, &Writer::OnWarning, writer.get());
    writer->tif = TIFFClientOpenExt("page", mode, writer->stream.get(), ReadProc, WriteProc, SeekProc,
                                    CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (writer->tif == nullptr) return nullptr;
    return writer;
  }
};

TiffImage::TiffImage() = default;

TiffImage::~TiffImage() { CloseMerged(); }

void TiffImage::CloseMerged() { mergedWriter_.reset(); }

bool TiffImage::SaveSinglePage(int fd) {
  // Outlives the stream. libtiff hands over a strip (about 8 KiB) at a time; with
  // stdio's own 4 KiB buffer nearly every row would be a write call of its own.
  std::vector<char> buffer(kFileBufferBytes);
  std::FILE* file = platform::OpenStream(fd, "w+b");
  if (file == nullptr) {
    image_.SetLastError(kSaveError);
    return false;
  }
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  bool ok = false;
  if (auto writer = Writer::Open(std::make_unique<FileStream>(file))) {
    ok = EncodeTiffPage(writer->tif, image_, coding_, false, 1, 1) && TIFFWriteDirectory(writer->tif) == 1;
    ok = writer->Close() && ok;
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok) image_.SetLastError(kSaveError);
  return ok;
}

bool TiffImage::Append(std::FILE* merged, const std::function<bool()>& keep) {
  if (mergedWriter_ == nullptr) {
    // After a failed page the file holds only complete pages again; the next page is
    // appended to them ("a" reads their directories from the header on) or starts the
    // file afresh.
    const bool append = mergedPages_ > 0;
    if (append) fseeko(merged, 0, SEEK_SET);
    mergedWriter_ = Writer::Open(std::make_unique<FileStream>(merged), append ? "a" : "w");
    if (mergedWriter_ == nullptr) {
      image_.SetLastError(kSaveError);
      return false;
    }
  }
  TIFF* tif = mergedWriter_->tif;
  const int page = mergedPages_ + 1;
  bool ok = EncodeTiffPage(tif, image_, coding_, true, page, page) && TIFFWriteDirectory(tif) == 1;
  ok = mergedWriter_->stream->Flush() && ok;
  struct stat status {};
  ok = ok && fstat(fileno(merged), &status) == 0;
  if (ok && (!keep || keep())) {
    ++mergedPages_;
    mergedBytes_ = status.st_size;
    return true;
  }
  // Leave the page out: its writer goes without writing anything more, and the file is cut
  // back to its earlier pages, so that the next page finds room again.
  mergedWriter_->stream->discard = true;
  mergedWriter_.reset();
  CutBackMergedFile(merged, mergedBytes_);
  if (!ok) image_.SetLastError(kSaveError);
  return false;
}

bool TiffImage::EncodeToMemory(uint8_t** buffer, size_t* size) {
  if (buffer == nullptr || size == nullptr || *buffer != nullptr) {
    image_.SetLastError("the buffer must be empty");
    return false;
  }
  auto stream = std::make_unique<MemoryStream>();
  MemoryStream* memory = stream.get();
  auto writer = Writer::Open(std::move(stream));
  bool ok = writer != nullptr && EncodeTiffPage(writer->tif, image_, coding_, false, 1, 1) &&
            TIFFWriteDirectory(writer->tif) == 1;
  ok = writer != nullptr && writer->Close() && ok;
  if (!ok || memory->data.empty()) {
    image_.SetLastError(kSaveError);
    return false;
  }
  auto* out = static_cast<uint8_t*>(std::malloc(memory->data.size()));
  if (out == nullptr) return false;
  std::memcpy(out, memory->data.data(), memory->data.size());
  *buffer = out;
  *size = memory->data.size();
  return true;
}

}  // namespace engine
