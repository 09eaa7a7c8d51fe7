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

TEST(SaveImageFile, AFullDiskFailsTheEncoderAndLeavesNoFile) {
  fenwolde::test::TempDir dir;
  // The output path leads to /dev/full, where every write fails as on a full disk;
  // removing the path removes only the link.
  const std::string path = dir.File("page.out");
  fs::create_symlink("/dev/full", path);
  const Image small = MakeImage(Kind::Colour256);
  const Image large = MakeLargeImage();
  for (const Encoder& encoder : kEncoders) {
    for (const Image* image : {&small, &large}) {
      SCOPED_TRACE(std::string(encoder.name) + " " + std::to_string(image->Width()));
      std::FILE* full = std::fopen("/dev/full", "wb");
      ASSERT_NE(full, nullptr);
      EXPECT_FALSE(encoder.write(*image, full));
      std::fclose(full);

      if (!fs::is_symlink(path)) fs::create_symlink("/dev/full", path);
      EXPECT_FALSE(SaveImageFile(path, [&](std::FILE* f) { return encoder.write(*image, f); }));
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
  }
}

TEST(SaveImageFile, RemovesTheFileWhenTheEncoderFails) {
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("page.bmp");
  EXPECT_FALSE(SaveImageFile(path, [](std::FILE* f) {
    std::fputs("partial", f);
    return false;
  }));
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(SaveImageFile(path, [](std::FILE*) -> bool { throw std::bad_alloc(); }));
  EXPECT_FALSE(fs::exists(path));
}

TEST(SaveImageFile, FailsWithoutAFolderAndKeepsAWrittenFile) {
  fenwolde::test::TempDir dir;
  const Image image = MakeImage(Kind::Bw);
  EXPECT_FALSE(SaveImageFile(dir.File("missing/page.bmp"), [&](std::FILE* f) { return WriteBmp(image, f); }));
  EXPECT_FALSE(fs::exists(dir.File("missing")));
  EXPECT_TRUE(SaveImageFile(dir.File("page.bmp"), [&](std::FILE* f) { return WriteBmp(image, f); }));
  EXPECT_EQ(fs::file_size(dir.File("page.bmp")), 14u + 40 + 2 * 4 + 13 * 8);  // headers, palette, rows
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
