// The kit's TIFF image: a kit image plus its TIFF coding, written as a one-page file,
// appended page by page to an open multi-page file, or encoded into memory.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "engine/tiff_page_encoder.h"
#include "imagekit/image.h"

namespace engine {

// Owns its image and, once Append has been called, the libtiff writer on the merged
// file (the file stream itself stays the caller's). One thread at a time. libtiff's
// messages go to this object's LastError(), never to the process's streams.
class TiffImage {
 public:
  TiffImage();
  ~TiffImage();  // ends the merged writer (each page's directory is already written)
  TiffImage(const TiffImage&) = delete;
  TiffImage& operator=(const TiffImage&) = delete;

  imagekit::Image& image() { return image_; }
  const imagekit::Image& image() const { return image_; }
  TiffCoding& coding() { return coding_; }

  // Writes the image as a one-page file into the open file fd (borrowed: read and
  // written through a stream of its own, at its start: the header is at fixed offsets).
  // False when it was not written completely; whoever made the file removes it then.
  bool SaveSinglePage(int fd);

  // Appends the image as the next page of the multi-page file open in merged (created
  // empty with "w+b"; borrowed, must outlive this object or CloseMerged). The page's
  // directory is written before it returns, so the file is complete after every
  // append. False when the page was not written completely, or when `keep` (asked once
  // the page is written, when given) answers false; the file is then cut back to its
  // earlier pages and the next append tries again.
  bool Append(std::FILE* merged, const std::function<bool()>& keep = {});
  // Ends the merged writer without touching the file's contents any more.
  void CloseMerged();

  // Encodes a one-page file into a new buffer (released by the caller with free).
  // *buffer must be null on entry ("the buffer must be empty" otherwise).
  bool EncodeToMemory(uint8_t** buffer, size_t* size);

  const std::string& LastError() const { return image_.LastError(); }

 private:
  struct Writer;  // libtiff handle with its stream and message sink

  imagekit::Image image_;
  TiffCoding coding_;
  std::unique_ptr<Writer> mergedWriter_;
  int mergedPages_ = 0;
  off_t mergedBytes_ = 0;  // size of the merged file with its complete pages
};

}  // namespace engine
