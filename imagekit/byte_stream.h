// Byte-level output for the encoders that lay out their file formats themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace imagekit {

// Writes fixed-width integers in either byte order onto a borrowed C stream and
// remembers whether every write went through. Borrows out for its own lifetime; never
// closes it. One thread at a time.
class ByteStream {
 public:
  explicit ByteStream(std::FILE* out) : out_(out) {}

  void Byte(uint8_t value);
  void Le16(uint32_t value);
  void Le32(uint32_t value);
  void Be32(uint32_t value);
  void Bytes(const void* data, size_t size);
  void Zeros(size_t count);

  bool Ok() const { return ok_; }

 private:
  std::FILE* out_;
  bool ok_ = true;
};

// Flushes out; true when nothing written to it so far has failed. Every encoder ends
// with this, so a full disk is reported by the encoder and not only at fclose.
bool FinishStream(std::FILE* out);

}  // namespace imagekit
