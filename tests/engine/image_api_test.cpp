#include "engine/image_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "page_image.h"
#include "platform/utf8_text.h"
#include "small_pdf.h"
#include "support/silent_step_stop.h"
#include "support/stop_during_call.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using engine::test::SmallPage;
using engine::test::WriteSmallPdf;
using fenwolde::test::CorpusPath;
using fenwolde::test::FixturePath;
using fenwolde::test::StopButton;
using fenwolde::test::StopInASilentStep;
using fenwolde::test::TempDir;

class ImageApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSmallPdf(dir_.File("doc.pdf"), {SmallPage{}, SmallPage{}});
    handle_ = ImgLoadDocument(dir_.File("doc.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(handle_, 0);
  }
  void TearDown() override {
    if (handle_ > 0) {
      EXPECT_EQ(ImgCloseDocument(handle_), IMG_OK);
    }
  }

  TempDir dir_;
  ImgHandle handle_ = 0;
};

TEST(ImageApi, EveryFunctionRefusesHandleZero) {
  EXPECT_EQ(ImgConvertPage(0, 1, nullptr), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgCloseDocument(0), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgSetOption(0, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgSetOption(0, 17, nullptr, 0, nullptr), IMG_ERR_HANDLE);  // before the id is looked at
  EXPECT_EQ(ImgGetPageCount(0), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgSetTextStamp(0, "x", "Arial", 16, 255, 400, 0, 0, 1, 0, 0, 0, 0), IMG_ERR_HANDLE);
}

TEST_F(ImageApiTest, AClosedHandleIsRefusedLikeNone) {
  ASSERT_EQ(ImgCloseDocument(handle_), IMG_OK);
  const ImgHandle closed = handle_;
  handle_ = 0;
  EXPECT_EQ(ImgCloseDocument(closed), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgGetPageCount(closed), IMG_ERR_HANDLE);
  EXPECT_EQ(ImgConvertPage(closed, 1, nullptr), IMG_ERR_HANDLE);
}

TEST_F(ImageApiTest, UnknownOptionIdsChangeNothing) {
  ASSERT_EQ(ImgConvertPage(handle_, 1, nullptr), IMG_OK);
  const std::vector<uint8_t> before = engine::test::ReadBytes(dir_.File("doc_001.jpg"));
  for (int id : {0, 17, 31, 41, 90, 95, -1}) {
    EXPECT_EQ(ImgSetOption(handle_, id, "text", 5, &handle_), IMG_ERR_OPTION) << id;
  }
  ASSERT_EQ(ImgConvertPage(handle_, 2, nullptr), IMG_OK);
  EXPECT_EQ(engine::test::ReadBytes(dir_.File("doc_002.jpg")), before)
      << "same folder, name, format and size";
}

// What the number options do to the page file (the 200 x 100 point page): clamps, the
// fallback format, saturation of wide values, switches and the output size.
TEST_F(ImageApiTest, NumberOptionsReachTheFileAsTabled) {
  struct Case {
    std::vector<std::pair<int, ImgOptionValue>> options;
    std::string file;      // the page file, named "p"
    std::string identify;  // what ImageMagick says of it
    std::string expected;
  };
  const ImgOptionValue wide = (ImgOptionValue(1) << 32) + 50;
  const Case cases[] = {
      {{}, "p.jpg", "%w %h", "200 100"},
      {{{IMG_OPT_ZOOM, 5}}, "p.jpg", "%w %h", "20 10"},
      {{{IMG_OPT_ZOOM, 500}}, "p.jpg", "%w %h", "400 200"},
      {{{IMG_OPT_ZOOM, wide}}, "p.jpg", "%w %h", "400 200"},  // saturates, no wrap to 50
      {{{IMG_OPT_DPI_X, 50}, {IMG_OPT_DPI_Y, 1200}}, "p.jpg", "%w %h", "200 833"},
      {{{IMG_OPT_DPI_X, 1200}, {IMG_OPT_DPI_Y, 50}}, "p.jpg", "%w %h", "1667 100"},
      {{{IMG_OPT_FORMAT, 0}}, "p.bmp", "%m", "BMP3"},
      {{{IMG_OPT_FORMAT, 13}}, "p.bmp", "%m", "BMP3"},
      {{{IMG_OPT_FORMAT, -1}}, "p.bmp", "%m", "BMP3"},
      {{{IMG_OPT_FORMAT, IMG_FMT_PNG}}, "p.png", "%m", "PNG"},
      {{{IMG_OPT_GRAYSCALE, -3}}, "p.jpg", "%[channels]", "gray"},
      {{{IMG_OPT_GRAYSCALE, wide}}, "p.jpg", "%[channels]", "gray"},
      {{{IMG_OPT_GRAYSCALE, 0}}, "p.jpg", "%[channels]", "srgb"},
      {{{IMG_OPT_FORMAT, IMG_FMT_TIF}, {IMG_OPT_MULTIPAGE_TIFF, wide}}, "doc.tif", "%m", "TIFF"},
      {{{IMG_OPT_WIDTH, 64}, {IMG_OPT_HEIGHT, 48}}, "p.jpg", "%w %h", "64 48"},
      {{{IMG_OPT_WIDTH, 64}, {IMG_OPT_HEIGHT, 48}, {IMG_OPT_WIDTH, 0}, {IMG_OPT_HEIGHT, -5}},
       "p.jpg",
       "%w %h",
       "64 48"},
      {{{IMG_OPT_WIDTH, 64}}, "p.jpg", "%w %h", "200 100"},  // a width alone is never applied
      {{{IMG_OPT_ROTATION, -90}}, "p.jpg", "%w %h", "100 200"},
  };
  for (const Case& c : cases) {
    TempDir out;
    const ImgHandle h = ImgLoadDocument(dir_.File("doc.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0);
    std::string what = c.file;
    EXPECT_EQ(ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, out.path().c_str(), 0, nullptr), IMG_OK);
    for (const auto& [id, value] : c.options) {
      EXPECT_EQ(ImgSetOption(h, id, nullptr, value, nullptr), IMG_OK) << id;
      what += " " + std::to_string(id) + "=" + std::to_string(value);
    }
    EXPECT_EQ(ImgConvertPage(h, 1, "p"), IMG_OK) << what;
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
    EXPECT_EQ(engine::test::Identify(out.File(c.file), c.identify), c.expected) << what;
  }
}

int notified = 0;
void CountNotify(int) { ++notified; }
int AskToStop() { return 2; }

// Options 40, 91 and 92 keep only non-zero values: a cancel query and notify set once stay
// set when 0 comes later, and cancel after the page.
TEST_F(ImageApiTest, PointerOptionsKeepOnlyNonZeroValues) {
  int data = 0;
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_RESERVED_40, nullptr, 0, &data), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_RESERVED_40, nullptr, 4, &data), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_CANCEL_NOTIFY, nullptr,
                         reinterpret_cast<ImgOptionValue>(&CountNotify), nullptr),
            IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&AskToStop),
                         nullptr),
            IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_CANCEL_NOTIFY, nullptr, 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_CANCEL_QUERY, nullptr, 0, nullptr), IMG_OK);
  notified = 0;
  EXPECT_EQ(ImgConvertPage(handle_, 1, nullptr), IMG_ERR_CANCELLED);
  EXPECT_EQ(notified, 1);
}

// The folder and base name as the files show them: empty texts keep the earlier value, a
// folder or name too long for a path is refused and changes nothing.
TEST_F(ImageApiTest, TextOptionsIgnoreEmptyAndRefuseTooLong) {
  auto converted = [&](const std::string& file) {
    std::filesystem::remove(file);
    return ImgConvertPage(handle_, 1, nullptr) == IMG_OK && std::filesystem::exists(file);
  };
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, nullptr, 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, "", 0, nullptr), IMG_OK);
  EXPECT_TRUE(converted(dir_.File("doc_001.jpg"))) << "the PDF's folder";
  const std::string folder = dir_.File("a/b");
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr), IMG_OK);

  const std::string longFolder = "/" + std::string(259, 'f');  // 261 with its '/'
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, longFolder.c_str(), 0, nullptr), IMG_ERR_OPTION);
  const std::string fullFolder = "/" + std::string(258, 'f');  // 259, but 260 with its '/'
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, fullFolder.c_str(), 0, nullptr), IMG_ERR_OPTION);
  EXPECT_TRUE(converted(folder + "/doc_001.jpg")) << "created level by level";

  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, "", 0, nullptr), IMG_OK);
  EXPECT_TRUE(converted(folder + "/doc_001.jpg"));
  const std::string name255(255, 'n');
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, name255.c_str(), 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgConvertPage(handle_, 1, nullptr), IMG_ERR_WRITE) << "taken: the path grows beyond 259";
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, "given", 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, (name255 + "x").c_str(), 0, nullptr), IMG_ERR_OPTION);
  EXPECT_TRUE(converted(folder + "/given_001.jpg"));
}

// The watermark as the user gets it, in the pixels of the page file: off until
// ImgSetTextStamp, then drawn in its colour; an empty or null text keeps the earlier one
// (none by default) and an empty face draws in the default face; a text or face longer than
// its field is refused and changes nothing; a text of many-byte characters within the
// limit is drawn whole.
TEST_F(ImageApiTest, WatermarkReachesThePixels) {
  ASSERT_EQ(ImgSetOption(handle_, IMG_OPT_FORMAT, nullptr, IMG_FMT_BMP, nullptr), IMG_OK);
  int files = 0;
  auto convert = [&] {
    const std::string name = "stamp" + std::to_string(++files);
    EXPECT_EQ(ImgConvertPage(handle_, 1, name.c_str()), IMG_OK);
    return engine::test::ReadBytes(dir_.File(name + ".bmp"));
  };
  // Pure red is the stamp's colour (Windows colour value 0x0000FF); the page has none.
  auto redPixels = [&](const std::vector<uint8_t>&) {
    const std::vector<uint8_t> rgb =
        engine::test::DecodeRgb(dir_.File("stamp" + std::to_string(files) + ".bmp"));
    size_t red = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) red += rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    return red;
  };
  const std::vector<uint8_t> plain = convert();
  EXPECT_EQ(redPixels(plain), 0u);

  EXPECT_EQ(ImgSetTextStamp(handle_, "", nullptr, 20, 0x0000FF, 700, 0, 0, IMG_STAMP_TOP_LEFT, 0, 0, 60, 30),
            IMG_OK);
  EXPECT_EQ(convert(), plain) << "on, with the default empty text";

  EXPECT_EQ(ImgSetTextStamp(handle_, "Draft", "", 20, 0x0000FF, 700, 0, 0, 77, 0, 0, 60, 30), IMG_OK);
  const std::vector<uint8_t> draft = convert();
  EXPECT_GT(redPixels(draft), 50u);
  EXPECT_EQ(ImgSetTextStamp(handle_, nullptr, nullptr, 20, 0x0000FF, 700, 0, 0, 77, 0, 0, 60, 30), IMG_OK);
  EXPECT_EQ(convert(), draft) << "a null text keeps the earlier one";
  EXPECT_EQ(
      ImgSetTextStamp(handle_, "Draft", "Arial", 20, 0x0000FF, 700, 0, 0, IMG_STAMP_TOP_LEFT, 0, 0, 60, 30),
      IMG_OK);
  EXPECT_EQ(convert(), draft) << "an empty face is the default face, an unknown position the first";

  const std::string text256(IMG_MAX_STAMP_TEXT + 1, 't');
  const std::string face32(IMG_MAX_FONT_FACE + 1, 'f');
  EXPECT_EQ(ImgSetTextStamp(handle_, text256.c_str(), "Arial", 5, 1, 400, 0, 0, 1, 0, 0, 0, 0),
            IMG_ERR_OPTION);
  EXPECT_EQ(ImgSetTextStamp(handle_, "x", face32.c_str(), 5, 1, 400, 0, 0, 1, 0, 0, 0, 0), IMG_ERR_OPTION);
  EXPECT_EQ(convert(), draft) << "a refused stamp changes nothing";

  // 131 characters in 258 bytes: the second line lies beyond byte 255.
  std::string accents;
  for (int i = 0; i < 127; ++i) accents += "\u00e9";
  const std::string twoLines = accents + "\nWWW";
  EXPECT_EQ(ImgSetTextStamp(handle_, twoLines.c_str(), nullptr, 20, 0x0000FF, 700, 0, 0, 1, 0, 0, 60, 60),
            IMG_OK);
  const std::vector<uint8_t> whole = convert();
  const std::string firstLine = accents + "\n";
  EXPECT_EQ(ImgSetTextStamp(handle_, firstLine.c_str(), nullptr, 20, 0x0000FF, 700, 0, 0, 1, 0, 0, 60, 60),
            IMG_OK);
  EXPECT_NE(convert(), whole) << "the second line is drawn";
}

TEST_F(ImageApiTest, PagesOutsideTheDocumentFail) {
  ASSERT_EQ(ImgGetPageCount(handle_), 2);
  ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, (dir_.path() + "/out").c_str(), 0, nullptr);
  EXPECT_EQ(ImgConvertPage(handle_, 0, nullptr), IMG_ERR_PAGE);
  EXPECT_EQ(ImgConvertPage(handle_, 3, nullptr), IMG_ERR_PAGE);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/out"));
  EXPECT_EQ(ImgConvertPage(handle_, 2, nullptr), IMG_OK);  // the handle stays usable
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/out/doc_002.jpg"));
}

// A document whose own name the output would take: each such page fails with the write error
// and writes nothing, whatever the spelling of the folder or a link to the document, and the
// document stays as it was; other pages of the same handle are written.
TEST(ImageApi, OutputNeverReplacesTheDocument) {
  struct Case {
    const char* document;  // the PDF's file name, in the scratch folder
    int format;
    bool merged;
    const char* folder;    // output folder below the scratch folder, "" for the PDF's own
    const char* name;      // ImgConvertPage's name
    const char* baseName;  // null: the PDF's name without extension
  };
  const Case cases[] = {
      {"scan.tif", IMG_FMT_TIF, true, "", nullptr, nullptr},  // merged TIFF named after the PDF
      {"scan.tif", IMG_FMT_TIF, false, "", "scan", nullptr},  // one page named like the PDF
      {"x.png", IMG_FMT_PNG, false, "", "x", nullptr},
      {"x.png", IMG_FMT_PNG, false, "same/", "x", nullptr},     // a link to the PDF's folder
      {"x.png", IMG_FMT_PNG, false, "sub/../", "x", nullptr},   // another spelling of it
      {"x.png", IMG_FMT_PNG, false, "links/", "x", nullptr},    // a link to the PDF itself
      {"x.png", IMG_FMT_PNG, false, "hard/", "x", nullptr},     // a hard link to it
      {"doc_001.jpg", IMG_FMT_JPG, false, "", nullptr, "doc"},  // the numbered name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " into '" + c.folder + "'");
    TempDir dir;
    WriteSmallPdf(dir.File(c.document), {SmallPage{}, SmallPage{}});
    const std::vector<uint8_t> original = engine::test::ReadBytes(dir.File(c.document));
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory_symlink(dir.path(), dir.File("same"));
    std::filesystem::create_directory(dir.File("links"));
    std::filesystem::create_symlink(dir.File(c.document), dir.File("links/x.png"));
    std::filesystem::create_directory(dir.File("hard"));
    std::filesystem::create_hard_link(dir.File(c.document), dir.File("hard/x.png"));
    auto listing = [&dir] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        names.push_back(entry.path().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> before = listing();

    const ImgHandle h = ImgLoadDocument(dir.File(c.document).c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0);
    if (*c.folder != '\0') ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.File(c.folder).c_str(), 0, nullptr);
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, c.format, nullptr);
    ImgSetOption(h, IMG_OPT_MULTIPAGE_TIFF, nullptr, c.merged, nullptr);
    ImgSetOption(h, IMG_OPT_OUTPUT_NAME, c.baseName, 0, nullptr);
    EXPECT_EQ(ImgConvertPage(h, 1, c.name), IMG_ERR_WRITE);
    if (c.merged) {
      EXPECT_EQ(ImgConvertPage(h, 2, c.name), IMG_ERR_WRITE);
    }
    EXPECT_EQ(listing(), before) << "nothing written";
    EXPECT_EQ(engine::test::ReadBytes(dir.File(c.document)), original);
    ImgSetOption(h, IMG_OPT_MULTIPAGE_TIFF, nullptr, 0, nullptr);
    EXPECT_EQ(ImgConvertPage(h, 2, "other"), IMG_OK) << "the handle stays usable";
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
    EXPECT_EQ(engine::test::ReadBytes(dir.File(c.document)), original);
  }
}

// An output size whose image the kit cannot hold (2^28 bytes; 3 bytes a pixel, rows padded to
// 4) fails the page with the page error and writes nothing, as the sheet's largest 9,999 x
// 9,999 does at 24 bits; the largest square that fits is written. Other pages go on.
TEST(ImageApi, OutputSizeBeyondTheImageLimitFailsThePage) {
  struct Case {
    int format;
    bool merged;
    int width, height;
    int result;
    const char* size;  // of the written file, "" for none
  };
  const Case cases[] = {
      {IMG_FMT_JPG, false, 9458, 9458, IMG_OK, "9458 9458"},  // 268,380,208 bytes
      {IMG_FMT_JPG, false, 9459, 9459, IMG_ERR_PAGE, ""},     // 268,446,420 bytes
      {IMG_FMT_JPG, false, 9999, 9999, IMG_ERR_PAGE, ""},
      {IMG_FMT_PNG, false, 70000, 70000, IMG_ERR_PAGE, ""},
      {IMG_FMT_PNG, false, 70000, 1, IMG_ERR_PAGE, ""},  // 70,000 x 35,000 by the page's shape
      {IMG_FMT_PNG, false, 1, 70000, IMG_ERR_PAGE, ""},  // 140,000 x 70,000
      {IMG_FMT_TIF, true, 9999, 9999, IMG_ERR_PAGE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " +
                 std::to_string(c.format));
    TempDir dir;
    WriteSmallPdf(dir.File("doc.pdf"), {SmallPage{}, SmallPage{}});  // 200 x 100 points
    const std::string folder = dir.File("out/");
    const ImgHandle h = ImgLoadDocument(dir.File("doc.pdf").c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0);
    ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, c.format, nullptr);
    ImgSetOption(h, IMG_OPT_MULTIPAGE_TIFF, nullptr, c.merged, nullptr);
    ImgSetOption(h, IMG_OPT_WIDTH, nullptr, c.width, nullptr);
    ImgSetOption(h, IMG_OPT_HEIGHT, nullptr, c.height, nullptr);
    EXPECT_EQ(ImgConvertPage(h, 1, "sized"), c.result);
    ImgSetOption(h, IMG_OPT_WIDTH, nullptr, 300, nullptr);
    ImgSetOption(h, IMG_OPT_HEIGHT, nullptr, 150, nullptr);
    EXPECT_EQ(ImgConvertPage(h, 2, "next"), IMG_OK) << "the handle stays usable";
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    const std::string extension = c.format == IMG_FMT_JPG   ? ".jpg"
                                  : c.format == IMG_FMT_PNG ? ".png"
                                                            : ".tif";
    if (c.merged) {
      EXPECT_EQ(files, std::vector<std::string>{"doc.tif"});
      EXPECT_EQ(fenwolde::test::RunCommand("identify -ping -format '%w %h;' '" + folder + "doc.tif'"),
                "300 150;")
          << "only the page that could be sized";
    } else if (*c.size == '\0') {
      EXPECT_EQ(files, std::vector<std::string>{"next" + extension});
    } else {
      EXPECT_EQ(files, (std::vector<std::string>{"next" + extension, "sized" + extension}));
      EXPECT_EQ(
          fenwolde::test::RunCommand("identify -ping -format '%w %h' '" + folder + "sized" + extension + "'"),
          c.size);
    }
  }
}

TEST(ImageApi, OpenFailuresGiveTheirCodes) {
  TempDir dir;
  std::ofstream(dir.File("not-a-pdf.pdf")) << "oops";
  const std::string longPath = "/" + std::string(259, 'p');
  const std::string longPassword(128, 'w');
  struct Case {
    std::string path;
    const char* owner;
    const char* user;
    ImgHandle result;
  };
  const Case cases[] = {
      {"", nullptr, nullptr, IMG_ERR_FILE_OPEN},
      {dir.File("missing.pdf"), nullptr, nullptr, IMG_ERR_FILE_OPEN},
      {dir.path(), nullptr, nullptr, IMG_ERR_FILE_OPEN},
      {longPath, nullptr, nullptr, IMG_ERR_FILE_OPEN},
      {dir.File("not-a-pdf.pdf"), nullptr, nullptr, IMG_ERR_DAMAGED},
      {dir.File("NOT-A-PDF.PDF"), nullptr, nullptr, IMG_ERR_FILE_OPEN},  // another case is another name
      {CorpusPath("qpdf-bad1.pdf"), nullptr, nullptr, IMG_ERR_DAMAGED},
      {CorpusPath("derived-empty-0-bytes.pdf"), nullptr, nullptr, IMG_ERR_DAMAGED},
      {CorpusPath("qpdf-issue-146.pdf"), nullptr, nullptr, IMG_ERR_DAMAGED},
      {CorpusPath("qpdf-enc-R2-V1-U_view-O_master.pdf"), "wrong", "wrong", IMG_ERR_PASSWORD},
      {CorpusPath("qpdf-enc-R2-V1-U_view-O_master.pdf"), longPassword.c_str(), nullptr, IMG_ERR_PASSWORD},
  };
  EXPECT_EQ(ImgLoadDocument(nullptr, nullptr, nullptr), IMG_ERR_FILE_OPEN);
  for (const Case& c : cases) EXPECT_EQ(ImgLoadDocument(c.path.c_str(), c.owner, c.user), c.result) << c.path;
}

TEST(ImageApi, EncryptedDocumentOpensWithEitherPassword) {
  const std::string path = CorpusPath("qpdf-enc-R2-V1-U_view-O_master.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  struct Case {
    const char* owner;
    const char* user;
  };
  for (Case c : {Case{"master", nullptr}, Case{nullptr, "view"}, Case{"wrong", "view"}}) {
    const ImgHandle h = ImgLoadDocument(path.c_str(), c.owner, c.user);
    ASSERT_GT(h, 0) << (c.owner ? c.owner : "-") << " / " << (c.user ? c.user : "-");
    EXPECT_EQ(ImgGetPageCount(h), 30);
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  }
}

// "中" three bytes in UTF-8: n of them are n characters and 3n bytes.
std::string Chinese(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += "\xe4\xb8\xad";
  return text;
}

TEST_F(ImageApiTest, LimitsCountCharactersNotBytes) {
  // Three levels of 70 characters (a level holds at most 255 bytes here): over 210
  // characters, over 630 bytes.
  const std::string folder = dir_.path() + "/" + Chinese(70) + "/" + Chinese(70) + "/" + Chinese(70);
  ASSERT_LE(platform::Utf8Length(folder) + 11, IMG_MAX_PATH) << "temporary folder too long for this test";
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, "\xe9\xa1\xb5", 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgConvertPage(handle_, 1, nullptr), IMG_OK);
  EXPECT_TRUE(std::filesystem::exists(folder + "/\xe9\xa1\xb5_001.jpg"));
  const std::string tooDeep = folder + "/" + Chinese(IMG_MAX_PATH - platform::Utf8Length(folder));
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_FOLDER, tooDeep.c_str(), 0, nullptr), IMG_ERR_OPTION);

  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, Chinese(IMG_MAX_NAME).c_str(), 0, nullptr), IMG_OK);
  EXPECT_EQ(ImgSetOption(handle_, IMG_OPT_OUTPUT_NAME, Chinese(IMG_MAX_NAME + 1).c_str(), 0, nullptr),
            IMG_ERR_OPTION);
  EXPECT_EQ(ImgSetTextStamp(handle_, Chinese(IMG_MAX_STAMP_TEXT).c_str(), Chinese(IMG_MAX_FONT_FACE).c_str(),
                            12, 1, 400, 0, 0, 1, 0, 0, 0, 0),
            IMG_OK);
  EXPECT_EQ(ImgSetTextStamp(handle_, Chinese(IMG_MAX_STAMP_TEXT + 1).c_str(), nullptr, 12, 1, 400, 0, 0, 1, 0,
                            0, 0, 0),
            IMG_ERR_OPTION);
  EXPECT_EQ(ImgSetTextStamp(handle_, nullptr, Chinese(IMG_MAX_FONT_FACE + 1).c_str(), 12, 1, 400, 0, 0, 1, 0,
                            0, 0, 0),
            IMG_ERR_OPTION);

  // Passwords: 127 characters are taken (the document is not encrypted), 128 refused.
  const std::string pdf = dir_.File("doc.pdf");
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), Chinese(IMG_MAX_PASSWORD).c_str(), nullptr);
  ASSERT_GT(h, 0);
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  EXPECT_EQ(ImgLoadDocument(pdf.c_str(), nullptr, Chinese(IMG_MAX_PASSWORD + 1).c_str()), IMG_ERR_PASSWORD);
}

TEST(ImageApi, Utf8PasswordsOpenLatin1EncryptedDocuments) {
  // qpdf stored the passwords in PDFDocEncoding: user "pässwörd", owner "öwner€" (€ is A0).
  const char* utf8User = "p\xc3\xa4ssw\xc3\xb6rd";
  const char* latin1User = "p\xe4ssw\xf6rd";
  const char* utf8Owner = "\xc3\xb6wner\xe2\x82\xac";
  const char* pdfDocOwner = "\xf6wner\xa0";
  struct Case {
    const char* owner;
    const char* user;
    ImgHandle result;
  };
  const Case cases[] = {
      {nullptr, utf8User, 1},
      {nullptr, latin1User, 1},
      {utf8Owner, nullptr, 1},
      {pdfDocOwner, nullptr, 1},
      {"wrong", utf8User, 1},
      {nullptr, "p\xc3\xa4sswort", IMG_ERR_PASSWORD},
      {utf8User, "x", IMG_ERR_PASSWORD},  // the user password is no owner password
  };
  for (const char* name : {"latin1-rc4-r2.pdf", "latin1-rc4-r3.pdf"}) {
    const std::string path = FixturePath(name);
    FENWOLDE_REQUIRE_FILE(path);
    for (const Case& c : cases) {
      const ImgHandle h = ImgLoadDocument(path.c_str(), c.owner, c.user);
      EXPECT_EQ(h > 0 ? 1 : h, c.result)
          << name << " " << (c.owner ? c.owner : "-") << " / " << (c.user ? c.user : "-");
      if (h > 0) {
        EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
      }
    }
  }
}

// A Stop that comes as soon as the page asks: answers 2 from the first ask.
int StopWhenAsked() { return 2; }

// The Stop button, with the asks counted.
std::atomic<int> g_asks{0};
int AskTheStopButton() {
  ++g_asks;
  return StopButton::Query();
}

}  // namespace

// Pages on which one of poppler's drawing steps would run for minutes or hours without
// asking its abort check: the cancel query is still asked inside that step, and a Stop
// pressed once the page has begun to draw ends it cancelled within seconds of its
// processor time, with nothing written. The steps:
// operands without an operator, a fill of a billion tiles, an image and a stencil mask of
// many gigasamples, a stroke of millions of dashes, 9000 annotations of one operator each,
// a thousand million nested forms of two operators each.
TEST(ImageApi, StopEndsPagesWhosePopplerStepNeverChecks) {
  for (const char* fixture :
       {"garbage-content.pdf", "tiny-step-tiling.pdf", "huge-image.pdf", "dense-dash.pdf", "huge-mask.pdf",
        "many-annotations.pdf", "nested-small-forms.pdf"}) {
    const std::string path = FixturePath(fixture);
    FENWOLDE_REQUIRE_FILE(path);
    TempDir dir;
    const ImgHandle h = ImgLoadDocument(path.c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0) << fixture;
    ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
    ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&AskTheStopButton),
                 nullptr);
    g_asks = 0;
    StopButton::Release();
    // Pressed once the page first asks, as it begins to draw; a page that runs on past the
    // ceiling on the wall time ends the test process.
    const fenwolde::test::StoppedCall run = fenwolde::test::StopDuringCall(
        [h] { return ImgConvertPage(h, 1, nullptr); }, &StopButton::Press, [] { return g_asks > 0; });
    ASSERT_EQ(run.failure, "") << fixture;
    EXPECT_EQ(run.result, IMG_ERR_CANCELLED) << fixture;
    EXPECT_LT(run.workAfterStop, std::chrono::seconds(5)) << fixture;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << fixture;
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  }
}

// A stop asked for while the page's last drawing step runs still gives the page up.
TEST(ImageApi, StopDuringTheLastDrawingStepWritesNothing) {
  TempDir dir;
  WriteSmallPdf(dir.File("doc.pdf"), {SmallPage{}});
  const ImgHandle h = ImgLoadDocument(dir.File("doc.pdf").c_str(), nullptr, nullptr);
  ASSERT_GT(h, 0);
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.File("out").c_str(), 0, nullptr);
  // A short page never reaches poppler's own check; the answer after drawing counts.
  ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&StopWhenAsked), nullptr);
  EXPECT_EQ(ImgConvertPage(h, 1, nullptr), IMG_ERR_CANCELLED);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out/doc_001.jpg")));
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
}

namespace {

// Converts `pages` of `pdf` into `folder` as PNG page files or one merged TIFF file, and
// closes the document (the merged file is complete then); the pages' results in order.
std::vector<int> ConvertPages(const std::string& pdf, const std::string& folder, bool merged,
                              const std::vector<int>& pages, int (*cancelQuery)() = nullptr) {
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
  if (h <= 0) return {int(h)};
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
  ImgSetOption(h, IMG_OPT_FORMAT, nullptr, merged ? IMG_FMT_TIF : IMG_FMT_PNG, nullptr);
  ImgSetOption(h, IMG_OPT_MULTIPAGE_TIFF, nullptr, merged ? 1 : 0, nullptr);
  if (cancelQuery != nullptr)
    ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(cancelQuery), nullptr);
  std::vector<int> results;
  for (const int page : pages) results.push_back(ImgConvertPage(h, page, nullptr));
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  return results;
}

}  // namespace

// A form whose content is operands without an operator, begun before the stop: poppler
// reads it to its end without asking the abort check (about two seconds), so a stop
// pressed meanwhile comes while the page runs on, and the page then ends as if never
// stopped.
// It is given up all the same: the page file, or the merged file it would have begun,
// leaves the earlier file of its name as it was, and no temporary file is left.
TEST(ImageApi, StopOnAPageThatRunsOnKeepsTheEarlierFile) {
  const std::string pdf = FixturePath("nested-forms.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  for (const bool merged : {false, true}) {
    TempDir dir;
    const std::string name = merged ? "nested-forms.tif" : "nested-forms_001.png";
    std::ofstream(dir.File(name), std::ios::binary) << "earlier image\n";
    StopInASilentStep::Reset();
    EXPECT_EQ(ConvertPages(pdf, dir.path(), merged, {1}, &StopInASilentStep::Query),
              std::vector<int>{IMG_ERR_CANCELLED})
        << name;
    EXPECT_TRUE(StopInASilentStep::pressed) << name << ": the page never ran on";
    EXPECT_EQ(fenwolde::test::ReadFileBytes(dir.File(name)), "earlier image\n") << name;
    EXPECT_EQ(fenwolde::test::NamesIn(dir.path()), std::vector<std::string>{name})
        << name << ": a temporary file was left";
  }
}

namespace {

// The output folder and the bytes a conversion without a stop leaves in it.
std::string g_watchedFolder;
std::string g_finishedBytes;

// Says stop only once a file in the folder holds the finished page: the page is encoded in
// full and waits to be kept, and this is the last question before it is.
int StopOnceThePageIsFinished() {
  return fenwolde::test::SomeFileHolds(g_watchedFolder, g_finishedBytes) ? 2 : 0;
}

}  // namespace

// A stop asked for while the last page is encoded keeps it out of its file: a page file and
// the merged file's first page leave the earlier file as it was; a later merged page is left
// out of the merged file, which keeps the pages before it.
TEST(ImageApi, StopAtTheLastQuestionKeepsThePageOut) {
  TempDir dir;
  const std::string pdf = dir.File("doc.pdf");
  WriteSmallPdf(pdf, {SmallPage{}, SmallPage{.width = 120, .height = 90}});
  const struct {
    bool merged;
    std::vector<int> pages;
    const char* file;
  } cases[] = {
      {false, {1}, "doc_001.png"},
      {true, {1}, "doc.tif"},
      {true, {1, 2}, "doc.tif"},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.file) + " of " + std::to_string(c.pages.size()) + " page(s)";
    TempDir finished;
    ASSERT_EQ(ConvertPages(pdf, finished.path(), c.merged, c.pages),
              std::vector<int>(c.pages.size(), IMG_OK));
    g_finishedBytes = fenwolde::test::ReadFileBytes(finished.File(c.file));
    ASSERT_FALSE(g_finishedBytes.empty()) << label;
    // What the file holds after the stop: the earlier file, or the merged pages before.
    std::string kept = "earlier image\n";
    if (c.pages.size() > 1) {
      TempDir before;
      const std::vector<int> pagesBefore(c.pages.begin(), c.pages.end() - 1);
      ASSERT_EQ(ConvertPages(pdf, before.path(), c.merged, pagesBefore),
                std::vector<int>(pagesBefore.size(), IMG_OK));
      kept = fenwolde::test::ReadFileBytes(before.File(c.file));
    }

    TempDir out;
    std::ofstream(out.File(c.file), std::ios::binary) << "earlier image\n";
    g_watchedFolder = out.path();
    std::vector<int> expected(c.pages.size(), IMG_OK);
    expected.back() = IMG_ERR_CANCELLED;
    EXPECT_EQ(ConvertPages(pdf, out.path(), c.merged, c.pages, &StopOnceThePageIsFinished), expected)
        << label;
    EXPECT_TRUE(fenwolde::test::ReadFileBytes(out.File(c.file)) == kept) << label << ": not the file kept";
    EXPECT_EQ(fenwolde::test::NamesIn(out.path()), std::vector<std::string>{c.file})
        << label << ": a temporary file was left";
  }
}
