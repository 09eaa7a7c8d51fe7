// End to end through the image interface on real documents: every page to every format,
// each file read back by an independent decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image_api.h"
#include "engine/output_path.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::RunCommand;
using fenwolde::test::TempDir;

// Low resolution keeps the run short: 96 DPI at zoom 50 renders at 48 DPI.
constexpr int kDpi = 96;
// kDpi and kZoom are passed to the engine and also used in ExpectedSizes, so rendered and expected
// sizes only agree while both use these constants.
constexpr int kZoom = 50;

// A page size in whole pixels. Defaulted equality lets EXPECT_EQ compare two sizes, and the
// default 0x0 stands for a file that no decoder could read.
struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Lets gtest print a failing size as, for example, 397x561.
std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
  return out << size.width << "x" << size.height;
}

// The pixel size every page should have, from pdfinfo's crop boxes and rotations.
std::vector<PixelSize> ExpectedSizes(const std::string& pdf, const std::string& password) {
  // pdfinfo lists pages 1 to 9999, so every page of a corpus document is covered. The user
  // password is quoted in only when one is given. Errors are discarded, so a file pdfinfo cannot
  // read yields no lines and an empty result.
  const std::string output =
      RunCommand("pdfinfo -box -f 1 -l 9999 " + (password.empty() ? "" : "-upw '" + password + "' ") + "'" +
                 pdf + "' 2>/dev/null");
  std::vector<PixelSize> sizes;
  std::vector<int> rotations;
  const std::regex box(R"(Page\s+\d+ CropBox:\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+))");
  const std::regex rot(R"(Page\s+\d+ rot:\s+(\d+))");
  // Converts points to pixels: 50 * 0.01 * 96 / 72 is about 0.667, so a crop box of 595 by 842
  // points becomes int(396.7 + 0.5) = 397 by int(561.3 + 0.5) = 561.
  const double scale = kZoom * 0.01 * kDpi / 72.0;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, box)) {
      // Width and height are the differences between the box corners, so a crop box that does not
      // start at 0,0 still gives its true size.
      const double w = std::stod(m[3]) - std::stod(m[1]);
      const double h = std::stod(m[4]) - std::stod(m[2]);
      sizes.push_back({int(w * scale + 0.5), int(h * scale + 0.5)});
    } else if (std::regex_search(line, m, rot)) {
      rotations.push_back(std::stoi(m[1]));
    }
  }
  // Crop boxes and rotations arrive in page order in two separate lists and are paired by index. A
  // page turned 90 or 270 degrees (rotation % 180 == 90) is drawn on its side, so its width and
  // height swap.
  for (size_t i = 0; i < sizes.size() && i < rotations.size(); ++i) {
    if (rotations[i] % 180 == 90) std::swap(sizes[i].width, sizes[i].height);
  }
  return sizes;
}

// Returns 0x0 when the pattern does not match, and 0x0 never equals an expected size. The
// pattern's first two groups must be the width and then the height.
PixelSize Parse(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return {};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

// The pixel size of an output file as a decoder that is not ours reads it; 0x0 when the
// decoder refuses the file. ImageMagick reads the formats it knows in one call (path ->
// size in *identified); the others go to their own tools one file at a time.
PixelSize DecodedSize(const std::string& path, int format,
                      const std::map<std::string, PixelSize>& identified) {
  const std::string quoted = "'" + path + "'";
  switch (format) {
    case IMG_FMT_TIF:
      // Error output is merged into what is parsed, so a file tiffinfo refuses simply fails to
      // match the pattern.
      return Parse(RunCommand("tiffinfo " + quoted + " 2>&1"), R"(Image Width: (\d+) Image Length: (\d+))");
    case IMG_FMT_JP2:
    case IMG_FMT_JPC:
      // For JPEG 2000 the size is the x1, y1 corner of the image extent in opj_dump's listing.
      return Parse(RunCommand("opj_dump -i " + quoted + " 2>&1"), R"(x1=(\d+), y1=(\d+))");
    // The metafiles hold the page as a bitmap stretched over the frame; the converters give
    // the size it is drawn at.
    case IMG_FMT_WMF: {
      const std::string folder = std::filesystem::path(path).parent_path();  // wmf2svg writes its PNGs here
      // The raised size limits keep wmf2svg from scaling the drawing down. The pattern reads the
      // size of the image element it places, which must be a whole number.
      return Parse(RunCommand("cd '" + folder + "' && wmf2svg --maxwidth=100000 --maxheight=100000 " +
                              quoted + " 2>/dev/null"),
                   R"(<image x="[^"]*" y="[^"]*" width="(\d+)\.0+" height="(\d+)\.0+")");
    }
    case IMG_FMT_EMF: {
      const std::string svg = path + ".svg";
      // The SVG is written next to the output file and read back with cat. If the conversion
      // fails, cat prints nothing and Parse gives 0x0.
      RunCommand("emf2svg-conv -i " + quoted + " -o '" + svg + "' 2>&1");
      return Parse(RunCommand("cat '" + svg + "' 2>/dev/null"),
                   R"(<image width="(\d+)\.0+" height="(\d+)\.0+")");
    }
    // Every other format was decoded in one batch by IdentifyAll. A path missing from that map is
    // a file ImageMagick could not read.
    default: {
      const auto found = identified.find(path);
      return found == identified.end() ? PixelSize{} : found->second;
    }
  }
}

// Must agree with the cases that DecodedSize handles itself. A format excluded here but given no
// case there would be looked up in a map that never holds it.
bool ImageMagickReads(int format) {
  return format != IMG_FMT_TIF && format != IMG_FMT_JP2 && format != IMG_FMT_JPC && format != IMG_FMT_WMF &&
         format != IMG_FMT_EMF;
}

std::map<std::string, PixelSize> IdentifyAll(const std::vector<std::string>& paths) {
  // One identify call covers all files, printing each path with its width and height on a line.
  // The loop reads three whitespace-separated fields at a time, and an unreadable file prints no
  // line and so gets no entry.
  std::string command = "identify -format '%i %w %h\\n'";
  for (const std::string& path : paths) command += " '" + path + "'";
  std::map<std::string, PixelSize> sizes;
  std::istringstream lines(RunCommand(command + " 2>/dev/null"));
  std::string path;
  PixelSize size;
  while (lines >> path >> size.width >> size.height) sizes[path] = size;
  return sizes;
}

// A corpus document and its user password; an empty password opens the document without one.
struct CorpusDocument {
  const char* file;
  const char* userPassword;
};

// gtest calls this to print the parameter, so failure messages name the file.
void PrintTo(const CorpusDocument& doc, std::ostream* out) { *out << doc.file; }

class ConvertCorpus : public ::testing::TestWithParam<CorpusDocument> {};

TEST_P(ConvertCorpus, EveryPageToEveryFormatDecodesAtItsSize) {
  const CorpusDocument doc = GetParam();
  const std::string pdf = CorpusPath(doc.file);
  FENWOLDE_REQUIRE_FILE(pdf);
  const std::vector<PixelSize> expected = ExpectedSizes(pdf, doc.userPassword);
  // An empty list means pdfinfo could not read the file, and every comparison below would then be
  // meaningless.
  ASSERT_FALSE(expected.empty());

  TempDir dir;
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, doc.userPassword);
  ASSERT_GT(h, 0);
  // expected is indexed by page below, so the engine's page count must equal the number of crop
  // boxes pdfinfo listed.
  ASSERT_EQ(ImgGetPageCount(h), int(expected.size()));
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
  ImgSetOption(h, IMG_OPT_DPI_X, nullptr, kDpi, nullptr);
  ImgSetOption(h, IMG_OPT_DPI_Y, nullptr, kDpi, nullptr);
  ImgSetOption(h, IMG_OPT_ZOOM, nullptr, kZoom, nullptr);
  struct Output {
    std::string path;
    int format;
    int page;
  };
  std::vector<Output> outputs;
  std::vector<std::string> forImageMagick;
  // Every format is converted before any file is decoded, so all the ImageMagick files can be read
  // back in one call. The format option stays in force for all pages converted after it is set.
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, format, nullptr);
    for (int page = 1; page <= int(expected.size()); ++page) {
      // Names such as p3_5 are unique per page and format. The recorded path appends the engine's
      // own extension for the format, which must match the file the engine actually writes.
      const std::string name = "p" + std::to_string(page) + "_" + std::to_string(format);
      EXPECT_EQ(ImgConvertPage(h, page, name.c_str()), IMG_OK) << name;
      outputs.push_back({dir.path() + "/" + name + "." + engine::GetFormatExtension(format), format, page});
      if (ImageMagickReads(format)) forImageMagick.push_back(outputs.back().path);
    }
  }
  const std::map<std::string, PixelSize> identified = IdentifyAll(forImageMagick);
  for (const Output& output : outputs) {
    // Pages are numbered from 1, so the expected size of page n is at index n - 1.
    EXPECT_EQ(DecodedSize(output.path, output.format, identified), expected[size_t(output.page - 1)])
        << output.path;
  }
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
}

INSTANTIATE_TEST_SUITE_P(Documents, ConvertCorpus,
                         ::testing::Values(CorpusDocument{"pdfjs-sizes.pdf", ""},
                                           CorpusDocument{"pypdf-habibi-rotated.pdf", ""},
                                           CorpusDocument{"ocrmypdf-palette.pdf", ""}),
                         [](const auto& document) { return "Document" + std::to_string(document.index); });

TEST(ConvertCorpusDocument, EncryptedDocumentConvertsWithEitherPassword) {
  const std::string pdf = CorpusPath("qpdf-enc-XI-R6-V5-U_view-O_master.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  const PixelSize expected = ExpectedSizes(pdf, "view").at(0);
  struct Case {
    const char* owner;
    const char* user;
  };
  // Each case opens the same file with only one password: first the owner password alone, then the
  // user password alone.
  for (Case c : {Case{"master", nullptr}, Case{nullptr, "view"}}) {
    TempDir dir;
    const ImgHandle h = ImgLoadDocument(pdf.c_str(), c.owner, c.user);
    ASSERT_GT(h, 0);
    ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
    // With no name passed to ImgConvertPage, this output name is used and the engine adds the page
    // number, which gives enc_001.png for page 1.
    ImgSetOption(h, IMG_OPT_OUTPUT_NAME, "enc", 0, nullptr);
    ImgSetOption(h, IMG_OPT_DPI_X, nullptr, kDpi, nullptr);
    ImgSetOption(h, IMG_OPT_DPI_Y, nullptr, kDpi, nullptr);
    ImgSetOption(h, IMG_OPT_ZOOM, nullptr, kZoom, nullptr);
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
    EXPECT_EQ(ImgConvertPage(h, 1, nullptr), IMG_OK);
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
    const std::string file = dir.path() + "/enc_001.png";
    // If identify cannot read the file, operator[] yields 0x0 and the check fails.
    EXPECT_EQ(IdentifyAll({file})[file], expected);
  }
  // Wrong passwords and missing passwords must both give the password error, not the damaged-file
  // error.
  EXPECT_EQ(ImgLoadDocument(pdf.c_str(), "wrong", "wrong"), IMG_ERR_PASSWORD);
  EXPECT_EQ(ImgLoadDocument(pdf.c_str(), nullptr, nullptr), IMG_ERR_PASSWORD);
}

TEST(ConvertCorpusDocument, UnreadableDocumentsAreRefusedWithoutACrash) {
  for (const char* file : {"qpdf-issue-146.pdf", "derived-html-named-as.pdf", "qpdf-bad1.pdf"}) {
    const std::string pdf = CorpusPath(file);
    // Unlike the tests above, a missing corpus file is skipped silently here instead of failing
    // the test.
    if (!fenwolde::test::FileExists(pdf)) continue;
    EXPECT_EQ(ImgLoadDocument(pdf.c_str(), nullptr, nullptr), IMG_ERR_DAMAGED) << file;
  }
}

// Damaged but repairable documents: what can be drawn is drawn, page after page.
TEST(ConvertCorpusDocument, RepairableDocumentsConvertWhatTheyCan) {
  for (const char* file :
       {"pdfjs-poppler-90-0-fuzzed.pdf", "qpdf-append-xref-loop.pdf", "qpdf-damaged-stream.pdf"}) {
    const std::string pdf = CorpusPath(file);
    if (!fenwolde::test::FileExists(pdf)) continue;
    TempDir dir;
    const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0) << file;
    ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, dir.path().c_str(), 0, nullptr);
    // No DPI is set here, so the engine's defaults apply. Zoom 25 and a limit of four pages keep
    // large damaged files quick to convert.
    ImgSetOption(h, IMG_OPT_ZOOM, nullptr, 25, nullptr);
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_PNG, nullptr);
    const int pages = std::min(ImgGetPageCount(h), 4);
    for (int page = 1; page <= pages; ++page) {
      EXPECT_EQ(ImgConvertPage(h, page, nullptr), IMG_OK) << file << " page " << page;
    }
    EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  }
}

// A full disk is reported and loses nothing: the file an earlier run wrote under the same
// name stays as it was, and no partly written or temporary file is left.
TEST(ConvertCorpusDocument, FullDiskReportsAWriteFailureAndKeepsTheEarlierFile) {
  const std::string pdf = CorpusPath("pdfjs-sizes.pdf");
  FENWOLDE_REQUIRE_FILE(pdf);
  // 16 << 20 bytes gives a 16 MiB file system.
  fenwolde::test::SmallFilesystem disk(16 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no small file system to fill (needs root)";
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
  ASSERT_GT(h, 0);
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, disk.path().c_str(), 0, nullptr);
  std::map<std::string, std::string> earlier;
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, format, nullptr);
    // Page 1 is written once per format under the fixed name "page", and each file's checksum is
    // kept for the comparison at the end.
    ASSERT_EQ(ImgConvertPage(h, 1, "page"), IMG_OK) << format;
    const std::string file = disk.File(std::string("page.") + engine::GetFormatExtension(format));
    earlier[file] = fenwolde::test::RunCommand("md5sum < '" + file + "'");
  }
  disk.Fill();
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, format, nullptr);
    // Page 2 is written to the same names as page 1, so each of these failing writes targets an
    // existing file.
    EXPECT_EQ(ImgConvertPage(h, 2, "page"), IMG_ERR_WRITE) << format;
  }
  disk.Free();
  EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
  for (const auto& [file, digest] : earlier)
    EXPECT_EQ(fenwolde::test::RunCommand("md5sum < '" + file + "'"), digest) << file;
  // One file per format written before the fill must remain, twelve in all. ls -A also counts
  // hidden entries, so a leftover temporary file would raise the count.
  EXPECT_EQ(fenwolde::test::RunCommand("ls -A '" + disk.path() + "' | wc -l"), "12\n")
      << "no temporary file left";
}

}  // namespace
