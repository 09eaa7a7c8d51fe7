/*
 * Splits each integer into bytes in the requested order and sends every byte through Bytes, the
 * one place that calls fwrite and records the first failure.
 */
#include "imagekit/byte_stream.h"

namespace imagekit {

void ByteStream::Byte(uint8_t value) { Bytes(&value, 1); }

void ByteStream::Le16(uint32_t value) {
  // Only the low 16 bits go out: 0x12345 is written as 45 23.
  const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
  Bytes(b, 2);
}

void ByteStream::Le32(uint32_t value) {
  const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  Bytes(b, 4);
}

void ByteStream::Be32(uint32_t value) {
  const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  Bytes(b, 4);
}

void ByteStream::Bytes(const void* data, size_t size) {
  // After the first short write nothing more is written, and an empty write makes no call.
  if (ok_ && size > 0 && std::fwrite(data, 1, size, out_) != size) ok_ = false;
}

void ByteStream::Zeros(size_t count) {
  static const uint8_t kZeros[64] = {};
  while (count > 0) {
    const size_t n = count < sizeof kZeros ? count : sizeof kZeros;
    Bytes(kZeros, n);
    count -= n;
  }
}

bool FinishStream(std::FILE* out) { return std::fflush(out) == 0 && !std::ferror(out); }

}  // namespace imagekit
