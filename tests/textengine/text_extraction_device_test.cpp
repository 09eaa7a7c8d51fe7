/*
 * Tests the text extraction device on its own. Drawing a page stores that page's number through
 * pageNumberOut while the pointer is set, and stores nothing once it is cleared. A text file whose
 * folder does not exist leaves the device not ok.
 */
#include "textengine/text_extraction_device.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/pdfkit/pdf_document.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/kit_globals_scope.h"

namespace textengine {
namespace {

TEST(TextExtractionDevice, ReportsEachPageAsItStarts) {
  fenwolde::test::TempDir dir;
  test::TestPdf pdf;
  pdf.pages = {{"one"}, {"two"}, {"three"}, {"four"}, {"five"}, {"six"}};
  test::WriteTestPdf(dir.File("doc.pdf"), pdf);

  KitGlobalsScope globals;
  pdfkit::CPdfDocument document(std::make_unique<GooString>(dir.File("doc.pdf")), nullptr, nullptr);
  ASSERT_TRUE(document.IsOk());
  TextExtractionDevice device(dir.File("doc.txt").c_str(), false, 0, false, false);
  ASSERT_TRUE(device.isOk());
  EXPECT_EQ(device.renderText, 1);

  int page = 0;
  device.pageNumberOut = &page;
  // Starting at page 3 shows that the stored value is the drawn page's own number, not a count of
  // pages drawn, which would give 1, 2, 3.
  for (int p : {3, 4, 5}) {
    ASSERT_TRUE(document.DrawPage(&device, p, 72, 72, 0, false, true, false));
    EXPECT_EQ(page, p);
  }
  // Without a target nothing is stored.
  device.pageNumberOut = nullptr;
  ASSERT_TRUE(document.DrawPage(&device, 6, 72, 72, 0, false, true, false));
  EXPECT_EQ(page, 5);
}

TEST(TextExtractionDevice, IsNotOkWhenTheFileDoesNotOpen) {
  KitGlobalsScope globals;
  fenwolde::test::TempDir dir;
  // The temporary folder never gets a "missing" subfolder, so the text file cannot be opened.
  TextExtractionDevice device(dir.File("missing/doc.txt").c_str(), true, 0, false, false);
  EXPECT_FALSE(device.isOk());
}

}  // namespace
}  // namespace textengine
