#include <unistd.h>

#include <filesystem>
#include <map>

#include "encoder_checks.h"

namespace imagekit::test {
namespace {

namespace fs = std::filesystem;

struct Encoder {
  const char* name;
  std::function<bool(const Image&, std::FILE*)> write;
};

const Encoder kEncoders[] = {
    {"bmp", [](const Image& i, std::FILE* f) { return WriteBmp(i, f); }},
    {"png", [](const Image& i, std::FILE* f) { return WritePng(i, f); }},
    {"jpg", [](const Image& i, std::FILE* f) { return WriteJpeg(i, f, {}); }},
    {"gif lzw", [](const Image& i, std::FILE* f) { return WriteGif(i, f, GifCoding::Lzw); }},
    {"gif uncompressed",
     [](const Image& i, std::FILE* f) { return WriteGif(i, f, GifCoding::Uncompressed); }},
    {"gif run-length", [](const Image& i, std::FILE* f) { return WriteGif(i, f, GifCoding::RunLength); }},
    {"pcx", [](const Image& i, std::FILE* f) { return WritePcx(i, f); }},
    {"tga", [](const Image& i, std::FILE* f) { return WriteTga(i, f); }},
    {"ras", [](const Image& i, std::FILE* f) { return WriteRas(i, f); }},
    {"jp2", [](const Image& i, std::FILE* f) { return WriteJpeg2000(i, f, Jpeg2000Kind::Jp2File, 0.75); }},
    {"jpc", [](const Image& i, std::FILE* f) { return WriteJpeg2000(i, f, Jpeg2000Kind::CodeStream, 1.0); }},
};

// A page large enough that the codec itself meets the failing write, not only the
// final flush.
// 8 bits, which every format takes (GIF refuses true colour).
Image MakeLargeImage() {
  Image image;
  image.Create(700, 500, 8);
  for (size_t i = 0; i < image.Palette().size(); ++i)
    image.Palette()[i] = PaletteEntry{uint8_t(i), 40, uint8_t(~i), 0};
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.RowBytes(); ++x) image.Row(y)[x] = uint8_t(x * 13 + y * 7);
  return image;
}

TEST(SaveImageFile, AFullDiskFailsTheEncoderAndTheSave) {
  // Every write to /dev/full fails as on a full disk.
  const fenwolde::test::OpenFile full("/dev/full");
  ASSERT_GE(full.fd(), 0);
  const Image small = MakeImage(Kind::Colour256);
  const Image large = MakeLargeImage();
  for (const Encoder& encoder : kEncoders) {
    for (const Image* image : {&small, &large}) {
      SCOPED_TRACE(std::string(encoder.name) + " " + std::to_string(image->Width()));
      std::FILE* stream = std::fopen("/dev/full", "wb");
      ASSERT_NE(stream, nullptr);
      EXPECT_FALSE(encoder.write(*image, stream));
      std::fclose(stream);
      EXPECT_FALSE(SaveImageFile(full.fd(), [&](std::FILE* f) { return encoder.write(*image, f); }));
    }
  }
}

// A failing or throwing encoder fails the save; a file that is not open fails it before
// any encoding. The file stays open for its owner, who wrote it complete.
TEST(SaveImageFile, ReportsEachFailureAndLeavesTheFileOpen) {
  fenwolde::test::TempDir dir;
  const fenwolde::test::OpenFile file(dir.File("page.bmp"));
  EXPECT_FALSE(SaveImageFile(file.fd(), [](std::FILE* f) {
    std::fputs("partial", f);
    return false;
  }));
  EXPECT_FALSE(SaveImageFile(file.fd(), [](std::FILE*) -> bool { throw std::bad_alloc(); }));
  bool encoded = false;
  EXPECT_FALSE(SaveImageFile(-1, [&](std::FILE*) { return encoded = true; }));
  EXPECT_FALSE(encoded);

  const Image image = MakeImage(Kind::Bw);
  const fenwolde::test::OpenFile fresh(dir.File("fresh.bmp"));
  EXPECT_TRUE(SaveImageFile(fresh.fd(), [&](std::FILE* f) { return WriteBmp(image, f); }));
  EXPECT_EQ(fs::file_size(dir.File("fresh.bmp")), 14u + 40 + 2 * 4 + 13 * 8);  // headers, palette, rows
  EXPECT_EQ(::write(fresh.fd(), "", 0), 0) << "the file's own descriptor is still open";
}

TEST(Encoders, RefuseAnEmptyImage) {
  const Image empty;
  for (const Encoder& encoder : kEncoders) {
    SCOPED_TRACE(encoder.name);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(encoder.write(empty, sink));
    std::fclose(sink);
  }
}

}  // namespace
}  // namespace imagekit::test
