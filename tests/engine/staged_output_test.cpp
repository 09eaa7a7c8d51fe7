// Every writer of a page file writes only the file it made: a link put at the temporary
// name is never written through and never takes the page file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/image_api.h"
#include "small_pdf.h"
#include "support/staged_name_link.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using fenwolde::test::ReadFileBytes;
using fenwolde::test::TempDir;
using fenwolde::test::WriteFileBytes;

// For each format the test plants an earlier page file and an outside file, then converts page 1
// while a LinkAtStagedNames object is alive, and expects a write error with both files left
// exactly as they were.
TEST(ImageApi, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  TempDir dir;
  const std::string pdf = dir.File("doc.pdf");
  engine::test::WriteSmallPdf(pdf, {engine::test::SmallPage{}});
  const std::string outside = dir.File("outside.txt");
  // Each case pairs a format with the page file's name; the merged TIFF case names the file after
  // the document alone, with no page number.
  const struct {
    int format;
    bool merged;
    const char* file;
  } cases[] = {
      {IMG_FMT_BMP, false, "doc_001.bmp"}, {IMG_FMT_EMF, false, "doc_001.emf"},
      {IMG_FMT_WMF, false, "doc_001.wmf"}, {IMG_FMT_JPG, false, "doc_001.jpg"},
      {IMG_FMT_PNG, false, "doc_001.png"}, {IMG_FMT_GIF, false, "doc_001.gif"},
      {IMG_FMT_TIF, false, "doc_001.tif"}, {IMG_FMT_PCX, false, "doc_001.pcx"},
      {IMG_FMT_TGA, false, "doc_001.tga"}, {IMG_FMT_JP2, false, "doc_001.jp2"},
      {IMG_FMT_RAS, false, "doc_001.ras"}, {IMG_FMT_JPC, false, "doc_001.jpc"},
      {IMG_FMT_TIF, true, "doc.tif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir out;
    // This earlier content is how the test tells afterwards whether the page file was replaced.
    WriteFileBytes(out.File(c.file), "earlier image\n");
    WriteFileBytes(outside, "outside\n");
    {
      // The block ends both the document handle and the links object before any file is inspected.
      const fenwolde::test::LinkAtStagedNames links(outside);
      const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
      ASSERT_GT(h, 0);
      ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, out.path().c_str(), 0, nullptr);
      ImgSetOption(h, IMG_OPT_FORMAT, nullptr, c.format, nullptr);
      ImgSetOption(h, IMG_OPT_MULTIPAGE_TIFF, nullptr, c.merged ? 1 : 0, nullptr);
      // The conversion must fail with IMG_ERR_WRITE, yet closing the document still returns
      // IMG_OK.
      EXPECT_EQ(ImgConvertPage(h, 1, nullptr), IMG_ERR_WRITE);
      EXPECT_EQ(ImgCloseDocument(h), IMG_OK);
      // A count of 1 shows that a link really was in place during the conversion.
      EXPECT_EQ(links.links(), 1);
    }
    EXPECT_TRUE(ReadFileBytes(outside) == "outside\n") << "the link's file was written";
    EXPECT_FALSE(std::filesystem::is_symlink(out.File(c.file)));
    EXPECT_TRUE(ReadFileBytes(out.File(c.file)) == "earlier image\n") << "the page file was replaced";
    // The output folder must hold only the page file, with no temporary file left beside it.
    EXPECT_EQ(fenwolde::test::NamesIn(out.path()), std::vector<std::string>{c.file});
  }
}

}  // namespace
